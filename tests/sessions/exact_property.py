"""Exact arithmetic in R7RS mode against Python's integers and fractions:
random expressions over small, boundary and big integers and fractions
(a fixed seed), each written by kav on a line of its own and compared
with the value Python computes. Conversions to inexact are checked against
Python's correctly rounded float of the same fraction."""
import math, random
from fractions import Fraction

from sessionlib import run, check, finish

rng = random.Random(20270104)
FIX_MAX = 2**29 - 1


def integer():
    kind = rng.randrange(5)
    if kind == 0:
        return rng.randint(-20, 20)
    if kind == 1:  # the fixnum boundaries
        return rng.choice([FIX_MAX, -FIX_MAX - 1]) + rng.randint(-2, 2)
    if kind == 2:
        return rng.randint(-2**62, 2**62)
    return rng.randint(-2**200, 2**200) >> rng.randrange(190)


def rational():
    if rng.randrange(3) == 0:
        return Fraction(integer())
    d = 0
    while d == 0:
        d = integer()
    return Fraction(integer(), d)


def text(q):
    q = Fraction(q)
    return str(q.numerator) if q.denominator == 1 else "%d/%d" % (q.numerator, q.denominator)


def radix_text(n, radix):
    digits = {2: "b", 8: "o", 16: "x"}[radix]
    return ("-" if n < 0 else "") + format(abs(n), digits)


def truncated(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def boolean(b):
    return "#t" if b else "#f"


cases = []  # (scheme expression, expected text)
for _ in range(1500):
    op = rng.choice(["+", "-", "*", "/", "<", "=", "quotient", "remainder", "modulo", "gcd", "lcm", "expt",
                     "isqrt", "and", "ior", "xor", "shift", "radix", "round", "inexact", "exact", "compare-float"])
    if op in ("+", "-", "*", "/", "<", "="):
        a, b = rational(), rational()
        if op == "/" and b == 0:
            b = Fraction(7)
        value = {"+": a + b, "-": a - b, "*": a * b, "/": a / b if b else None, "<": a < b, "=": a == b}[op]
        expected = boolean(value) if isinstance(value, bool) else text(value)
        cases.append(("(%s %s %s)" % (op, text(a), text(b)), expected))
    elif op in ("quotient", "remainder", "modulo"):
        a, b = integer(), integer() or 3
        q = truncated(a, b)
        value = {"quotient": q, "remainder": a - b * q, "modulo": a % b}[op]
        cases.append(("(%s %d %d)" % (op, a, b), str(value)))
    elif op in ("gcd", "lcm"):
        a, b = integer(), integer()
        value = math.gcd(a, b) if op == "gcd" else math.lcm(a, b)
        cases.append(("(%s %d %d)" % (op, a, b), str(value)))
    elif op == "expt":
        a, e = rational(), rng.randint(-12, 12)
        if a == 0 and e < 0:
            e = -e
        cases.append(("(expt %s %d)" % (text(a), e), text(a ** e)))
    elif op == "isqrt":
        a = abs(integer())
        s = math.isqrt(a)
        cases.append(("(call-with-values (lambda () (exact-integer-sqrt %d)) list)" % a, "(%d %d)" % (s, a - s * s)))
    elif op in ("and", "ior", "xor"):
        a, b = integer(), integer()
        value = {"and": a & b, "ior": a | b, "xor": a ^ b}[op]
        cases.append(("(bitwise-%s %d %d)" % (op, a, b), str(value)))
    elif op == "shift":
        a, n = integer(), rng.randint(-150, 150)
        cases.append(("(arithmetic-shift %d %d)" % (a, n), str(a << n if n >= 0 else a >> -n)))
    elif op == "radix":
        a, r = integer(), rng.choice([2, 8, 16])
        t = radix_text(a, r)
        cases.append(("(number->string %d %d)" % (a, r), '"%s"' % t))
        cases.append(("(string->number \"%s\" %d)" % (t, r), str(a)))
    elif op == "round":
        q, fn = rational(), rng.choice(["floor", "ceiling", "truncate", "round"])
        value = {"floor": math.floor, "ceiling": math.ceil, "truncate": math.trunc, "round": round}[fn](q)
        cases.append(("(%s %s)" % (fn, text(q)), str(value)))
    elif op == "inexact":
        q = rational()
        try:
            f = float(q)
        except OverflowError:
            continue
        cases.append(("(= (inexact %s) %r)" % (text(q), f), "#t"))
    elif op == "exact":
        f = rng.uniform(-1e6, 1e6) * 2.0 ** rng.randint(-60, 60)
        cases.append(("(exact %r)" % f, text(Fraction(f))))
    else:  # exact against inexact, compared exactly
        q, f = rational(), float(rng.randint(-2**60, 2**60)) * 2.0 ** rng.randint(-70, 10)
        cases.append(("(list (< %s %r) (= %s %r))" % (text(q), f, text(q), f),
                      "(%s %s)" % (boolean(q < Fraction(f)), boolean(q == Fraction(f)))))

program = "".join("(write %s) (newline)\n" % e for e, _ in cases)
status, out, err = run(["--r7rs", "-"], stdin=program)
check("the program runs to its end", status == 0, err[-500:])
lines = out.split("\n")
for i, (expr, want) in enumerate(cases):
    got = lines[i] if i < len(lines) else "(no line)"
    check(expr, got == want, "want %s got %s" % (want, got))
finish()
