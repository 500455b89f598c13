// The integer divisions of the standard set, floored and truncated, with
// numerator, denominator and the integer square root.
//
// In the dialect an exact result is a fixnum or the overflow error; in R7RS
// mode the tower divides integers of any size. Integer arguments may be
// integral flonums, and a result is inexact when an argument is.
#include <cmath>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"

// ---- integer division ----

// The operands of a division: integers, the divisor not zero (reported as
// an overflow with the divisor, as quotient does).
struct Division {
    bool exact;
    long a, b;      // when exact
    double x, y;    // otherwise
};

static bool integral(Obj v) {
    if (!is_real_flonum(v)) return false;
    double d = flonum_value(v);
    return std::isfinite(d) && d == std::floor(d);
}

static Division division_args(Obj n, Obj d, const char* name) {
    if (!is_fixnum(n) && !integral(n)) signal_error(n, ERR_ARG1, name);
    if (!is_fixnum(d) && !integral(d)) signal_error(d, ERR_ARG2, name);
    if (is_fixnum(d) ? d == make_fixnum(0) : flonum_value(d) == 0.0) signal_error(d, ERR_OVERFLOW, name);
    if (is_fixnum(n) && is_fixnum(d)) return Division{true, fixnum_value(n), fixnum_value(d), 0.0, 0.0};
    return Division{false, 0, 0, num_re(n), num_re(d)};
}

// The quotient and remainder of one division, floored or truncated.
struct QuotRem {
    Obj q, r;
};

// Only a quotient that is wanted can overflow (FIXNUM_MIN by -1).
static QuotRem divide_ints(Obj n, Obj d, bool floored, bool want_q, const char* name) {
    if (r7rs_mode) {
        QuotRem qr{make_fixnum(0), make_fixnum(0)};
        tower_int_divide(n, d, floored, want_q ? &qr.q : nullptr, &qr.r, name);
        return qr;
    }
    Division v = division_args(n, d, name);
    if (v.exact) {
        long q = v.a / v.b, r = v.a % v.b;
        if (floored && r != 0 && (r < 0) != (v.b < 0)) {
            r += v.b;
            --q;
        }
        if (want_q && !fixnum_fits(q)) signal_error(make_fixnum(q), ERR_OVERFLOW, name);
        return QuotRem{make_fixnum(q), make_fixnum(r)};
    }
    double r = std::fmod(v.x, v.y);  // exact, with the sign of the dividend
    if (floored && r != 0.0 && (r < 0.0) != (v.y < 0.0)) r += v.y;
    double q = (v.x - r) / v.y;
    return QuotRem{make_flonum(q, 0.0), make_flonum(r, 0.0)};
}

static Obj floor_div(Obj n, Obj d) {
    QuotRem qr = divide_ints(n, d, true, true, "floor/");
    return make_values(cons2(qr.q, qr.r, IMM_EMPTY_LIST));
}

static Obj truncate_div(Obj n, Obj d) {
    QuotRem qr = divide_ints(n, d, false, true, "truncate/");
    return make_values(cons2(qr.q, qr.r, IMM_EMPTY_LIST));
}

static Obj floor_quotient(Obj n, Obj d) { return divide_ints(n, d, true, true, "floor-quotient").q; }
static Obj floor_remainder(Obj n, Obj d) { return divide_ints(n, d, true, false, "floor-remainder").r; }
static Obj truncate_quotient(Obj n, Obj d) { return divide_ints(n, d, false, true, "truncate-quotient").q; }
static Obj truncate_remainder(Obj n, Obj d) { return divide_ints(n, d, false, false, "truncate-remainder").r; }

// ---- numerator and denominator ----

// A finite real flonum as m * 2^e with m an odd integer (or 0).
static void binary_fraction(Obj x, const char* name, double* m, int* e) {
    if (!is_real_flonum(x)) signal_error(x, ERR_ARG1, name);
    double v = flonum_value(x);
    if (!std::isfinite(v)) signal_error(x, ERR_OUT_OF_RANGE, name);
    int exp;
    double f = std::frexp(v, &exp);
    *m = std::ldexp(f, 53);
    *e = exp - 53;
    if (*m == 0.0) *e = 0;
    while (*m != 0.0 && std::fmod(*m, 2.0) == 0.0) {
        *m /= 2.0;
        ++*e;
    }
}

static Obj numerator(Obj x) {
    if (is_exact_number(x)) return exact_numerator(x);
    double m;
    int e;
    binary_fraction(x, "numerator", &m, &e);
    return e >= 0 ? x : make_flonum(m, 0.0);
}

// 2^-e for a fraction; the denominator of the smallest subnormals is past
// the largest double.
static Obj denominator(Obj x) {
    if (is_exact_number(x)) return exact_denominator(x);
    double m;
    int e;
    binary_fraction(x, "denominator", &m, &e);
    if (e >= 0) return make_flonum(1.0, 0.0);
    if (-e > 1023) signal_error(x, ERR_OVERFLOW, "denominator");
    return make_flonum(std::ldexp(1.0, -e), 0.0);
}

// ---- the integer square root ----

// s and k - s*s, s the largest integer whose square is at most k.
static Obj exact_integer_sqrt(Obj k) {
    if (is_bignum(k)) {
        if (bignum_negative(k)) signal_error(k, ERR_OUT_OF_RANGE, "exact-integer-sqrt");
        Obj rest;
        Obj root = exact_isqrt(k, &rest);
        return make_values(cons2(root, rest, IMM_EMPTY_LIST));
    }
    long n = check_fixnum(k, ERR_ARG1, "exact-integer-sqrt");
    if (n < 0) signal_error(k, ERR_OUT_OF_RANGE, "exact-integer-sqrt");
    long s = long(std::sqrt(double(n)));
    while (s * s > n) --s;
    while ((s + 1) * (s + 1) <= n) ++s;
    return make_values(cons2(make_fixnum(s), make_fixnum(n - s * s), IMM_EMPTY_LIST));
}

static const PrimEntry<PK_ARGS1> division_args1[] = {
    {"exact-integer-sqrt", exact_integer_sqrt},
    {"numerator", numerator},
    {"denominator", denominator},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> division_args2[] = {
    {"floor/", floor_div},
    {"floor-quotient", floor_quotient},
    {"floor-remainder", floor_remainder},
    {"truncate/", truncate_div},
    {"truncate-quotient", truncate_quotient},
    {"truncate-remainder", truncate_remainder},
    {nullptr, nullptr},
};

void register_division_primitives() {
    register_primitives(division_args1);
    register_primitives(division_args2);
}
