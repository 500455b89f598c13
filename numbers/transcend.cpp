// Transcendental and rounding functions: exp, log and expt on complex
// numbers, and the double functions called through the math wrapper of the
// evaluator, which converts the argument and makes the inexact result.
#include <cmath>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"

static Obj num_exp(Obj z) {
    if (is_real_number(z)) return make_flonum(m_exp(num_re(z)), 0.0);
    if (!is_flonum(z)) signal_error(z, ERR_ARG1, "exp");
    double e = m_exp(flonum_value(z)), b = flonum_imag(z);
    return from_polar(e, b);
}

// The principal value: a negative real gives ln|x| + pi i.
static Obj natural_log(Obj z) {
    if (is_exact_number(z) && !is_fixnum(z)) {
        bool negative = exact_sign(z) < 0;
        double l = exact_log(negative ? exact_neg(z, "log") : z);
        return make_flonum(l, negative ? M_PI : 0.0);
    }
    if (is_fixnum(z) || is_real_flonum(z)) {
        double x = num_re(z);
        if (x > 0.0 || (r7rs_mode && x == 0.0 && !std::signbit(x))) return make_flonum(m_log(x), 0.0);
        return make_flonum(m_log(-x), M_PI);
    }
    if (!is_flonum(z)) signal_error(z, ERR_ARG1, "log");
    double a = flonum_value(z), b = flonum_imag(z);
    bool fault = false;
    double aa = judged(a * a, a, a, &fault), bb = judged(b * b, b, b, &fault);
    double sq = judged(aa + bb, aa, bb, &fault);
    check_faults(fault);
    return make_flonum(m_log(m_sqrt(sq)), m_atan2(b, a));
}

// (log z b) is the logarithm of z to the base b.
static Obj num_log(Obj z, Obj base) {
    if (base == IMM_UNDEFINED) return natural_log(z);
    if (!is_number(z)) signal_error(z, ERR_ARG1, "log");
    if (!is_number(base)) signal_error(base, ERR_ARG2, "log");
    Obj num = natural_log(z);
    return flo_div(num, natural_log(base));
}

// Repeated squaring with the multiplication of *, so an exact base stays
// exact (and overflows as * does) and an inexact one gives an inexact power.
// A base that is no number is refused as the first argument whatever the
// exponent's parity; the power 0 is 1 without a look at the base.
static Obj exact_power(Obj x, unsigned long y) {
    Obj result = make_fixnum(1);
    if (y != 0 && !is_number(x)) signal_error(x, ERR_ARG1, "expt");
    for (;;) {
        if (y == 0) return result;
        if (y == 1) return num_mul(result, x, "expt");
        if (y & 1) result = num_mul(result, x, "expt");
        x = num_mul(x, x, "expt");
        y /= 2;
    }
}

// x to a real or complex power from a base that is real and not negative.
static Obj real_power(double xv, Obj y) {
    if (!is_complex_flonum(y)) return make_flonum(m_pow(xv, flonum_value(y)), 0.0);
    double t = m_pow(xv, flonum_value(y)), l = m_log(xv), b = flonum_imag(y);
    bool fault = false;
    double u = judged(l * b, l, b, &fault);
    check_faults(fault);
    return from_polar(t, u);
}

// A negative or complex base takes the principal value e^(y log x).
// In R7RS mode an exact base to an exact integer power is exact whatever
// the sign, and any other exact exponent takes part as its double.
static Obj expt(Obj x, Obj y) {
    if (r7rs_mode && is_exact_number(y)) {
        if (is_exact_number(x) && is_exact_integer(y)) return exact_expt(x, y, "expt");
        if (!is_fixnum(y)) y = make_flonum(exact_to_double(y), 0.0);
    }
    if (is_fixnum(y)) {
        long n = fixnum_value(y);
        if (n >= 0) return exact_power(x, static_cast<unsigned long>(n));
        return exact_power(num_recip(x, "expt"), static_cast<unsigned long>(-n));
    }
    if (!is_flonum(y)) signal_error(y, ERR_ARG2, "expt");
    if (is_immediate(x) && !is_fixnum(x)) signal_error(x, ERR_ARG1, "expt");
    if (is_real_number(x) && num_re(x) >= 0.0) return real_power(num_re(x), y);
    return num_exp(num_mul(y, natural_log(x), "expt"));
}

// (atan y) as the one-argument functions take it; (atan y x) is the angle
// of the point (x, y).
static Obj num_atan(Obj y, Obj x) {
    if (!is_real_number(y)) signal_error(y, ERR_ARG1, "atan");
    if (x == IMM_UNDEFINED) return make_flonum(m_atan(num_re(y)), 0.0);
    if (!is_real_number(x)) signal_error(x, ERR_ARG2, "atan");
    return make_flonum(m_atan2(num_re(y), num_re(x)), 0.0);
}

// Toward zero.
static double num_truncate(double x) { return x >= 0.0 ? m_floor(x) : -m_floor(-x); }

// Halves go up: 2.5 gives 3.0 and -2.5 gives -2.0. The fraction x - floor(x)
// is exact, so a value just below a half is not pushed over it as x + 0.5
// would be.
static double num_round(double x) {
    double f = m_floor(x);
    return x - f >= 0.5 ? f + 1.0 : f;
}

// The double functions in R7RS mode: the roundings of an exact number are
// exact, round takes halves to even, and a square root is exact when the
// argument is an exact square.
Obj r7rs_math(double (*f)(double), Obj v, const char* name) {
    if (!is_real_number(v)) signal_error(v, ERR_ARG1, name);
    RoundMode mode = f == m_floor ? ROUND_FLOOR : f == m_ceil ? ROUND_CEILING : f == num_truncate ? ROUND_TRUNCATE : ROUND_NEAREST;
    if (f == m_floor || f == m_ceil || f == num_truncate || f == num_round) {
        if (is_exact_number(v)) return exact_round(v, mode, name);
        double d = flonum_value(v);
        return make_flonum(f == num_round ? std::nearbyint(d) : f(d), 0.0);
    }
    if (f == exact_to_inexact) return tower_inexact(v);
    if (f == m_sqrt) return tower_sqrt(v);
    return make_flonum(f(num_re(v)), 0.0);
}

static const PrimEntry<PK_ARGS1> transcend_args1[] = {
    {"exp", num_exp},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> transcend_args2[] = {
    {"expt", expt},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> transcend_args2_opt[] = {
    {"log", num_log},
    {"atan", num_atan},
    {nullptr, nullptr},
};

static const PrimEntry<PK_CXR_OR_MATH> transcend_math[] = {
    {"floor", m_floor},
    {"ceiling", m_ceil},
    {"truncate", num_truncate},
    {"round", num_round},
    {"sin", m_sin},
    {"cos", m_cos},
    {"tan", m_tan},
    {"asin", m_asin},
    {"acos", m_acos},
    {"sqrt", m_sqrt},
    {nullptr, nullptr},
};

void register_transcend_primitives() {
    register_primitives(transcend_args1);
    register_primitives(transcend_args2);
    register_primitives(transcend_args2_opt);
    register_primitives(transcend_math);
}
