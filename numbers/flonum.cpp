// Inexact numbers: the flonum cell, the numeric type predicates, the
// inexact cases of the generic arithmetic, complex numbers, the classes of
// flonums and the conversions between exact and inexact.
//
// An exact value is a fixnum: there are no bignums and no exact fractions.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"

// ---- the cell ----

// A real value exactly representable in single precision lives in the cell
// itself; the same value is therefore always held in the same kind.
Obj make_flonum(double re, double im) {
    if (im == 0.0) return make_real(re);
    bool outer = defer_interrupts();  // until the cell owns its block
    double* block = static_cast<double*>(must_malloc(16, 16, "complex"));
    block[0] = re;
    block[1] = im;
    Cell* c = new_cell();
    fill_owner_cell(c, (Obj(FLO_COMPLEX) << 16) | TC_FLONUM, reinterpret_cast<Obj>(block));
    allow_interrupts(outer);
    return make_obj(c);
}

double flonum_value(Obj x) {
    if (flonum_kind(x) == FLO_SINGLE) {
        std::uint32_t bits = std::uint32_t(cdr(x));
        float f;
        std::memcpy(&f, &bits, 4);
        return double(f);
    }
    return reinterpret_cast<const double*>(cdr(x))[0];
}

double flonum_imag(Obj x) {
    return flonum_kind(x) == FLO_COMPLEX ? reinterpret_cast<const double*>(cdr(x))[1] : 0.0;
}

// A real and a complex flonum are never equal.
static bool flo_equal(Obj x, Obj y) {
    bool cx = is_complex_flonum(x);
    if (cx != is_complex_flonum(y)) return false;
    return flonum_value(x) == flonum_value(y) && (!cx || flonum_imag(x) == flonum_imag(y));
}

bool num_equal(Obj a, Obj b) {
    if (is_fixnum(a) || is_fixnum(b)) return a == b;
    if (is_exact_number(a) || is_exact_number(b)) return is_exact_number(a) && is_exact_number(b) && exact_cmp(a, b) == 0;
    return is_flonum(a) && is_flonum(b) && flo_equal(a, b);
}

// ---- type predicates ----

static bool real_p_test(Obj x) { return is_real_number(x); }

static Obj number_p(Obj x) { return make_bool(is_number(x)); }
static Obj real_p(Obj x) { return make_bool(real_p_test(x)); }
static Obj inexact_p(Obj x) { return make_bool(is_flonum(x)); }

// In R7RS mode the infinities are neither integers nor rationals.
static Obj integer_p(Obj x) {
    if (is_exact_integer(x)) return IMM_TRUE;
    if (!is_real_flonum(x)) return IMM_FALSE;
    double v = flonum_value(x);
    if (r7rs_mode && !std::isfinite(v)) return IMM_FALSE;
    return make_bool(v == std::floor(v));
}

static Obj rational_p(Obj x) {
    if (r7rs_mode && is_real_flonum(x)) return make_bool(std::isfinite(flonum_value(x)));
    return make_bool(real_p_test(x));
}

// ---- arithmetic ----
// Every operation on two reals is judged by its result (is_real_fault), so
// an invalid operation, a division by zero or an overflow anywhere in a
// computation becomes an arithmetic error, as the flags would tell.

Obj flo_add(Obj x, Obj y) {
    double a = num_re(x), b = num_im(x), c = num_re(y), d = num_im(y);
    if (!is_complex_flonum(x) && !is_complex_flonum(y)) return real_result(a + c, a, c);
    bool fault = false;
    double re = judged(a + c, a, c, &fault), im = judged(b + d, b, d, &fault);
    check_faults(fault);
    return make_flonum(re, im);
}

Obj flo_sub(Obj x, Obj y) {
    double a = num_re(x), b = num_im(x), c = num_re(y), d = num_im(y);
    if (!is_complex_flonum(x) && !is_complex_flonum(y)) return real_result(a - c, a, c);
    bool fault = false;
    double re = judged(a - c, a, c, &fault), im = judged(b - d, b, d, &fault);
    check_faults(fault);
    return make_flonum(re, im);
}

Obj flo_neg(Obj x) { return make_flonum(-num_re(x), -num_im(x)); }

Obj flo_mul(Obj x, Obj y) {
    double a = num_re(x), b = num_im(x), c = num_re(y), d = num_im(y);
    bool x_complex = is_complex_flonum(x), y_complex = is_complex_flonum(y);
    if (!x_complex && !y_complex) return real_result(a * c, a, c);  // no 0 * inf from a missing imaginary part
    bool fault = false;
    double re, im;
    if (x_complex && y_complex) {
        double ac = judged(a * c, a, c, &fault), bd = judged(b * d, b, d, &fault);
        double ad = judged(a * d, a, d, &fault), bc = judged(b * c, b, c, &fault);
        re = judged(ac - bd, ac, bd, &fault);
        im = judged(ad + bc, ad, bc, &fault);
    } else if (x_complex) {
        re = judged(a * c, a, c, &fault);
        im = judged(b * c, b, c, &fault);
    } else {
        re = judged(c * a, c, a, &fault);
        im = judged(d * a, d, a, &fault);
    }
    check_faults(fault);
    return make_flonum(re, im);
}

Obj flo_div(Obj x, Obj y) {
    double a = num_re(x), b = num_im(x), c = num_re(y), d = num_im(y);
    bool y_complex = is_complex_flonum(y), x_complex = is_complex_flonum(x);
    if (!x_complex && !y_complex) return real_result(a / c, a, c);  // a real over 0.0 stays real
    bool fault = false;
    double re, im;
    if (!y_complex) {
        re = judged(a / c, a, c, &fault);
        im = judged(b / c, b, c, &fault);
    } else {
        double cc = judged(c * c, c, c, &fault), dd = judged(d * d, d, d, &fault);
        double den = judged(cc + dd, cc, dd, &fault);
        if (x_complex) {
            double ac = judged(a * c, a, c, &fault), bd = judged(b * d, b, d, &fault);
            double bc = judged(b * c, b, c, &fault), ad = judged(a * d, a, d, &fault);
            double n = judged(ac + bd, ac, bd, &fault), m = judged(bc - ad, bc, ad, &fault);
            re = judged(n / den, n, den, &fault);
            im = judged(m / den, m, den, &fault);
        } else {
            double ac = judged(a * c, a, c, &fault), nad = judged(-a * d, -a, d, &fault);
            re = judged(ac / den, ac, den, &fault);
            im = judged(nad / den, nad, den, &fault);
        }
    }
    check_faults(fault);
    return make_flonum(re, im);
}

Obj inexact_fast(FastNumOp op, Obj x, Obj y) {
    switch (op) {
    case FNUM_ADD: return inexact_op<FNUM_ADD>(x, y);
    case FNUM_SUB: return inexact_op<FNUM_SUB>(x, y);
    case FNUM_MUL: return inexact_op<FNUM_MUL>(x, y);
    case FNUM_LT: return inexact_op<FNUM_LT>(x, y);
    case FNUM_GT: return inexact_op<FNUM_GT>(x, y);
    case FNUM_EQ: return inexact_op<FNUM_EQ>(x, y);
    case FNUM_LE: return inexact_op<FNUM_LE>(x, y);
    default: return inexact_op<FNUM_GE>(x, y);
    }
}

Obj flo_recip(Obj x) {
    double a = num_re(x), b = num_im(x);
    if (b == 0.0) return real_result(1.0 / a, 1.0, a);
    bool fault = false;
    double aa = judged(a * a, a, a, &fault), bb = judged(b * b, b, b, &fault);
    double den = judged(aa + bb, aa, bb, &fault);
    double re = judged(a / den, a, den, &fault), im = judged(-b / den, -b, den, &fault);
    check_faults(fault);
    return make_flonum(re, im);
}

// ---- comparisons ----

// = takes flonums of any kind and compares each with the first; the order
// tests take real flonums and compare each with the one before.
Obj flo_compare(CmpOp op, Obj x, Obj y, Obj rest, const char* name) {
    if (op != CMP_EQ && !is_real_flonum(x)) signal_error(x, ERR_ARG1, name);
    Obj prev = x;
    for (;;) {
        if (op == CMP_EQ) {
            if (!is_flonum(y)) signal_error(y, ERR_ARG2, name);
            if (!flo_equal(x, y)) return IMM_FALSE;
        } else {
            if (!is_real_flonum(y)) signal_error(y, ERR_ARG2, name);
            if (!compare_holds(op, flonum_value(prev), flonum_value(y))) return IMM_FALSE;
            prev = y;
        }
        if (!is_pair(rest)) return IMM_TRUE;
        y = car(rest);
        rest = cdr(rest);
    }
}

// ---- max and min ----

// A tie keeps the running result x; a fixnum that wins is made inexact.
Obj flo_max_min(bool is_max, Obj x, Obj y, const char* name) {
    if (is_complex_flonum(x)) signal_error(x, ERR_ARG1, name);
    if (is_complex_flonum(y)) signal_error(y, ERR_ARG2, name);
    double a = num_re(x), b = num_re(y);
    bool keep_x = is_max ? b <= a : b >= a;
    Obj r = keep_x ? x : y;
    return is_fixnum(r) ? make_flonum(double(fixnum_value(r)), 0.0) : r;
}

// ---- complex numbers ----

static Obj real_part(Obj z) {
    if (is_real_number(z)) return z;
    if (!is_flonum(z)) signal_error(z, ERR_ARG1, "real-part");
    return make_flonum(flonum_value(z), 0.0);
}

static Obj imag_part(Obj z) {
    if (is_exact_number(z)) return make_fixnum(0);
    if (!is_flonum(z)) signal_error(z, ERR_ARG1, "imag-part");
    return make_flonum(flonum_imag(z), 0.0);
}

static Obj magnitude(Obj z) {
    if (is_exact_number(z)) return fixnum_abs(z, "magnitude");
    if (!is_flonum(z)) signal_error(z, ERR_ARG1, "magnitude");
    double a = flonum_value(z), b = flonum_imag(z);
    if (!is_complex_flonum(z)) return make_flonum(std::fabs(a), 0.0);
    bool fault = false;
    double aa = judged(a * a, a, a, &fault), bb = judged(b * b, b, b, &fault);
    double sq = judged(aa + bb, aa, bb, &fault);
    check_faults(fault);
    return make_flonum(m_sqrt(sq), 0.0);
}

// A real has the angle of x + 0i: 0 when not negative, pi when negative.
static Obj angle(Obj z) {
    if (!is_number(z)) signal_error(z, ERR_ARG1, "angle");
    double a = num_re(z), b = num_im(z);
    if (is_complex_flonum(z)) return make_flonum(m_atan2(b, a), 0.0);
    return make_flonum(a < 0.0 ? M_PI : a >= 0.0 ? 0.0 : a, 0.0);
}

// R7RS mode takes any reals; an exact zero imaginary part leaves x alone.
static Obj make_rectangular(Obj x, Obj y) {
    if (r7rs_mode && is_real_number(x) && is_real_number(y))
        return y == make_fixnum(0) ? x : make_flonum(num_re(x), num_re(y));
    if (!is_real_flonum(x)) signal_error(x, ERR_ARG1, "make-rectangular");
    if (!is_real_flonum(y)) signal_error(y, ERR_ARG2, "make-rectangular");
    return make_flonum(flonum_value(x), flonum_value(y));
}

// t (cos u + i sin u) as a flonum, the products checked for faults.
Obj from_polar(double t, double u) {
    double c = m_cos(u), s = m_sin(u);
    bool fault = false;
    double re = judged(t * c, t, c, &fault), im = judged(t * s, t, s, &fault);
    check_faults(fault);
    return make_flonum(re, im);
}

static Obj make_polar(Obj m, Obj t) {
    if (r7rs_mode && is_real_number(m) && is_real_number(t)) return from_polar(num_re(m), num_re(t));
    if (!is_real_flonum(m)) signal_error(m, ERR_ARG1, "make-polar");
    if (!is_real_flonum(t)) signal_error(t, ERR_ARG2, "make-polar");
    return from_polar(flonum_value(m), flonum_value(t));
}

// ---- classes ----

// The real and imaginary parts of a number argument; an exact number is
// finite however large.
static void parts(Obj x, const char* name, double* re, double* im) {
    if (!is_number(x)) signal_error(x, ERR_ARG1, name);
    if (is_exact_number(x)) x = make_fixnum(0);
    *re = num_re(x);
    *im = num_im(x);
}

static Obj nan_p(Obj x) {
    double re, im;
    parts(x, "nan?", &re, &im);
    return make_bool(std::isnan(re) || std::isnan(im));
}

static Obj infinite_p(Obj x) {
    double re, im;
    parts(x, "infinite?", &re, &im);
    return make_bool(std::isinf(re) || std::isinf(im));
}

static Obj finite_p(Obj x) {
    double re, im;
    parts(x, "finite?", &re, &im);
    return make_bool(std::isfinite(re) && std::isfinite(im));
}

// ---- exactness ----

// Rounds to the nearest integer, halves upward; in R7RS mode the exact
// value itself, as exact gives it.
static Obj inexact_to_exact(Obj x) {
    if (is_fixnum(x)) return x;
    if (r7rs_mode) return tower_exact(x, "inexact->exact");
    if (!is_real_flonum(x)) signal_error(x, ERR_ARG1, "inexact->exact");
    double r = std::floor(flonum_value(x) + 0.5);
    if (!(r >= double(FIXNUM_MIN) && r <= double(FIXNUM_MAX))) signal_error(x, ERR_OVERFLOW, "inexact->exact");
    return make_fixnum(long(r));
}

// Called through the math wrapper, which converts the argument.
double exact_to_inexact(double x) { return x; }

// An integral value within the fixnum range; a fraction or NaN has no exact
// counterpart here, and an integer past the range overflows.
static Obj num_exact(Obj x) {
    if (is_fixnum(x)) return x;
    if (r7rs_mode) return tower_exact(x, "exact");
    if (!is_real_flonum(x)) signal_error(x, ERR_ARG1, "exact");
    double v = flonum_value(x);
    if (std::isnan(v) || (std::isfinite(v) && v != std::floor(v))) signal_error(x, ERR_OUT_OF_RANGE, "exact");
    if (!(v >= double(FIXNUM_MIN) && v <= double(FIXNUM_MAX))) signal_error(x, ERR_OVERFLOW, "exact");
    return make_fixnum(long(v));
}

static Obj num_inexact(Obj x) {
    if (is_fixnum(x)) return make_flonum(double(fixnum_value(x)), 0.0);
    if (is_exact_number(x)) return tower_inexact(x);
    if (!is_flonum(x)) signal_error(x, ERR_ARG1, "inexact");
    return x;
}

static Obj exact_integer_p(Obj x) { return make_bool(is_exact_integer(x)); }

static const PrimEntry<PK_ARGS1> flonum_args1[] = {
    {"number?", number_p},
    {"complex?", number_p},  // every number here is complex
    {"inexact?", inexact_p},
    {"real?", real_p},
    {"rational?", rational_p},
    {"integer?", integer_p},
    {"real-part", real_part},
    {"imag-part", imag_part},
    {"magnitude", magnitude},
    {"angle", angle},
    {"inexact->exact", inexact_to_exact},
    {"exact", num_exact},
    {"inexact", num_inexact},
    {"exact-integer?", exact_integer_p},
    {"nan?", nan_p},
    {"infinite?", infinite_p},
    {"finite?", finite_p},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> flonum_args2[] = {
    {"make-rectangular", make_rectangular},
    {"make-polar", make_polar},
    {nullptr, nullptr},
};

static const PrimEntry<PK_CXR_OR_MATH> flonum_math[] = {
    {"exact->inexact", exact_to_inexact},
    {nullptr, nullptr},
};

void register_flonum_primitives() {
    register_primitives(flonum_args1);
    register_primitives(flonum_args2);
    register_primitives(flonum_math);
}
