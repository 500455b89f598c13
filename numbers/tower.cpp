// The numbers in R7RS mode: one generic operation for every pair of
// numbers, exact integers of any size, fractions and flonums mixed. Exact
// operands give an exact result; an inexact one makes the result inexact,
// the exact operand taking part as its nearest double. Comparisons are
// exact whatever the kinds. The dialect's routines keep their fixnum paths
// and hand over to these only where they would refuse an argument or a
// result, so the mode costs nothing on those paths.
#include <cmath>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"

static void check_numbers(Obj x, Obj y, const char* name) {
    if (!is_number(x)) signal_error(x, ERR_ARG1, name);
    if (!is_number(y)) signal_error(y, ERR_ARG2, name);
}

static bool is_exact_zero(Obj x) { return x == make_fixnum(0); }

Obj tower_add(Obj x, Obj y, const char* name) {
    check_numbers(x, y, name);
    if (is_exact_number(x) && is_exact_number(y)) return exact_add(x, y, name);
    return flo_add(x, y);
}

Obj tower_sub(Obj x, Obj y, const char* name) {
    check_numbers(x, y, name);
    if (is_exact_number(x) && is_exact_number(y)) return exact_sub(x, y, name);
    return flo_sub(x, y);
}

Obj tower_mul(Obj x, Obj y, const char* name) {
    check_numbers(x, y, name);
    if (is_exact_number(x) && is_exact_number(y)) return exact_mul(x, y, name);
    return flo_mul(x, y);
}

// An exact zero divisor is refused as quotient refuses it; an inexact
// one gives an infinity or NaN.
Obj tower_div(Obj x, Obj y, const char* name) {
    check_numbers(x, y, name);
    if (is_exact_zero(y)) signal_error(y, ERR_OVERFLOW, name);
    if (is_exact_number(x) && is_exact_number(y)) return exact_div(x, y, name);
    return flo_div(x, y);
}

Obj tower_neg(Obj x, const char* name) {
    if (!is_number(x)) signal_error(x, ERR_ARG1, name);
    if (is_exact_number(x)) return exact_neg(x, name);
    return flo_neg(x);
}

Obj tower_recip(Obj x, const char* name) {
    if (!is_number(x)) signal_error(x, ERR_ARG1, name);
    if (is_exact_zero(x)) signal_error(x, ERR_OVERFLOW, name);
    if (is_exact_number(x)) return exact_div(make_fixnum(1), x, name);
    return flo_recip(x);
}

// ---- comparisons ----

// The order of two reals: -1, 0 or 1, or 2 when one is NaN.
static int real_cmp(Obj x, Obj y) {
    bool ex = is_exact_number(x), ey = is_exact_number(y);
    if (ex && ey) return exact_cmp(x, y);
    if (!ex && !ey) {
        double a = flonum_value(x), b = flonum_value(y);
        return a < b ? -1 : a > b ? 1 : a == b ? 0 : 2;
    }
    double d = flonum_value(ex ? y : x);
    if (std::isnan(d)) return 2;
    int c = exact_cmp_double(ex ? x : y, d);
    return ex ? c : -c;
}

// = also takes complex numbers: both parts equal.
static bool num_same(Obj x, Obj y) {
    if (is_complex_flonum(x) || is_complex_flonum(y)) {
        if (!is_complex_flonum(x) || !is_complex_flonum(y)) return false;
        return flonum_value(x) == flonum_value(y) && flonum_imag(x) == flonum_imag(y);
    }
    return real_cmp(x, y) == 0;
}

// Each argument is checked just before its comparison, and the first
// comparison that fails ends the call.
Obj tower_compare(CmpOp op, Obj x, Obj y, Obj rest, const char* name) {
    bool (*ok)(Obj) = op == CMP_EQ ? is_number : is_real_number;
    if (!ok(x)) signal_error(x, ERR_ARG1, name);
    Obj prev = x;
    for (;;) {
        if (!ok(y)) signal_error(y, ERR_ARG2, name);
        if (op == CMP_EQ) {
            if (!num_same(x, y)) return IMM_FALSE;
        } else {
            int c = real_cmp(prev, y);
            if (c == 2 || !compare_holds(op, c, 0)) return IMM_FALSE;
            prev = y;
        }
        if (!is_pair(rest)) return IMM_TRUE;
        y = car(rest);
        rest = cdr(rest);
    }
}

// A tie keeps the running result; an inexact operand makes the result
// inexact, and NaN wins.
Obj tower_max_min(bool is_max, Obj x, Obj y, const char* name) {
    if (!is_real_number(y)) signal_error(y, ERR_ARG2, name);
    if (!is_real_number(x)) signal_error(x, ERR_ARG1, name);
    int c = real_cmp(x, y);
    Obj r = c == 2 ? (is_flonum(x) && std::isnan(flonum_value(x)) ? x : y) : (is_max ? c >= 0 : c <= 0) ? x : y;
    if (is_exact_number(r) && !(is_exact_number(x) && is_exact_number(y))) return make_flonum(exact_to_double(r), 0.0);
    return r;
}

// ---- integers ----

Obj tower_abs(Obj x, const char* name) {
    if (is_exact_number(x)) return exact_sign(x) < 0 ? exact_neg(x, name) : x;
    if (!is_real_flonum(x)) signal_error(x, ERR_ARG1, name);
    double v = flonum_value(x);
    return std::signbit(v) ? make_flonum(-v, 0.0) : x;
}

static bool integral_flonum(Obj x) {
    if (!is_real_flonum(x)) return false;
    double d = flonum_value(x);
    return std::isfinite(d) && d == std::floor(d);
}

static bool is_integer_value(Obj x) { return is_exact_integer(x) || integral_flonum(x); }

Obj tower_odd(Obj x, const char* name) {
    if (is_exact_integer(x)) return make_bool(exact_odd(x));
    if (!integral_flonum(x)) signal_error(x, ERR_ARG1, name);
    return make_bool(std::fmod(flonum_value(x), 2.0) != 0.0);
}

void tower_int_divide(Obj n, Obj d, bool floored, Obj* q, Obj* r, const char* name) {
    if (!is_integer_value(n)) signal_error(n, ERR_ARG1, name);
    if (!is_integer_value(d)) signal_error(d, ERR_ARG2, name);
    if (is_exact_integer(d) ? is_exact_zero(d) : flonum_value(d) == 0.0) signal_error(d, ERR_OVERFLOW, name);
    if (is_exact_integer(n) && is_exact_integer(d)) {
        exact_int_divide(n, d, floored, q, r, name);
        return;
    }
    double a = num_re(n), b = num_re(d);
    double rv = std::fmod(a, b);  // exact, with the sign of the dividend
    if (floored && rv != 0.0 && (rv < 0.0) != (b < 0.0)) rv += b;
    if (q) *q = make_flonum(std::round((a - rv) / b), 0.0);
    if (r) *r = make_flonum(rv, 0.0);
}

// The operands of gcd and lcm as exact integers, and whether one was inexact.
static bool exact_operands(Obj* x, Obj* y, const char* name) {
    if (!is_integer_value(*x)) signal_error(*x, ERR_ARG1, name);
    if (!is_integer_value(*y)) signal_error(*y, ERR_ARG2, name);
    bool inexact = is_flonum(*x) || is_flonum(*y);
    if (is_flonum(*x)) *x = exact_from_double(flonum_value(*x));
    if (is_flonum(*y)) *y = exact_from_double(flonum_value(*y));
    return inexact;
}

static Obj as_inexact_if(bool inexact, Obj r) { return inexact ? make_flonum(exact_to_double(r), 0.0) : r; }

Obj tower_gcd(Obj x, Obj y) {
    if (x == IMM_UNDEFINED) return make_fixnum(0);
    if (y == IMM_UNDEFINED) y = make_fixnum(0);
    bool inexact = exact_operands(&x, &y, "gcd");
    return as_inexact_if(inexact, exact_gcd(x, y));
}

Obj tower_lcm(Obj x, Obj y) {
    if (x == IMM_UNDEFINED) return make_fixnum(1);
    if (y == IMM_UNDEFINED) y = make_fixnum(1);
    bool inexact = exact_operands(&x, &y, "lcm");
    return as_inexact_if(inexact, exact_lcm(x, y));
}

// ---- rationalize ----

// The simplest rational in [lo, hi], 0 < lo <= hi: the one with the least
// denominator, found along the continued fractions of the two ends.
static Obj simplest_positive(Obj lo, Obj hi) {
    Obj fl = exact_round(lo, ROUND_FLOOR, "rationalize");
    if (exact_cmp(fl, lo) == 0) return fl;
    if (exact_cmp(fl, exact_round(hi, ROUND_FLOOR, "rationalize")) < 0) return exact_add(fl, make_fixnum(1), "rationalize");
    Obj one = make_fixnum(1);
    Obj inner = simplest_positive(exact_div(one, exact_sub(hi, fl, "rationalize"), "rationalize"),
                                  exact_div(one, exact_sub(lo, fl, "rationalize"), "rationalize"));
    return exact_add(fl, exact_div(one, inner, "rationalize"), "rationalize");
}

static Obj simplest_between(Obj lo, Obj hi) {
    if (exact_sign(lo) > 0) return simplest_positive(lo, hi);
    if (exact_sign(hi) < 0)
        return exact_neg(simplest_positive(exact_neg(hi, "rationalize"), exact_neg(lo, "rationalize")), "rationalize");
    return make_fixnum(0);
}

// The simplest rational within y of x; inexact when either is.
static Obj rationalize(Obj x, Obj y) {
    if (!is_real_number(x)) signal_error(x, ERR_ARG1, "rationalize");
    if (!is_real_number(y)) signal_error(y, ERR_ARG2, "rationalize");
    bool inexact = is_flonum(x) || is_flonum(y);
    if (inexact) {
        double a = num_re(x), b = num_re(y);
        if (std::isnan(a) || std::isnan(b)) return make_flonum(NAN, 0.0);
        if (std::isinf(b)) return make_flonum(std::isinf(a) ? NAN : 0.0, 0.0);
        if (std::isinf(a)) return make_flonum(a, 0.0);
        x = exact_from_double(a);
        y = exact_from_double(b);
    }
    if (exact_sign(y) < 0) y = exact_neg(y, "rationalize");
    Obj r = simplest_between(exact_sub(x, y, "rationalize"), exact_add(x, y, "rationalize"));
    return inexact ? make_flonum(exact_to_double(r), 0.0) : r;
}

// ---- exactness ----

// Every finite flonum is the exact rational it holds.
Obj tower_exact(Obj x, const char* name) {
    if (is_exact_number(x)) return x;
    if (!is_real_flonum(x)) signal_error(x, ERR_ARG1, name);
    double v = flonum_value(x);
    if (!std::isfinite(v)) signal_error(x, ERR_OUT_OF_RANGE, name);
    return exact_from_double(v);
}

Obj tower_inexact(Obj x) { return is_flonum(x) ? x : make_flonum(exact_to_double(x), 0.0); }

// Exact when the root is; a negative real has an imaginary root. An
// integer past the doubles has a root within them: its integer root,
// made inexact, is as near as a double can be.
Obj tower_sqrt(Obj x) {
    if (is_exact_number(x) && exact_sign(x) >= 0) {
        if (Obj r = exact_sqrt(x)) return r;
        if (is_bignum(x) && bignum_limb_count(x) > 1024 / 64) {
            Obj rest;
            return make_flonum(exact_to_double(exact_isqrt(x, &rest)), 0.0);
        }
    }
    double v = num_re(x);
    if (v < 0.0) return make_flonum(0.0, m_sqrt(-v));
    return make_flonum(m_sqrt(v), 0.0);
}

static const PrimEntry<PK_ARGS2> tower_args2[] = {
    {"rationalize", rationalize},
    {nullptr, nullptr},
};

void register_tower_primitives() { register_primitives(tower_args2); }
