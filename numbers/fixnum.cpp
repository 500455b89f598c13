// Exact integers and the dispatch of the generic arithmetic: fixnum cases
// are computed here on the words and allocate nothing; a flonum operand
// hands the step to the inexact cases (flonum.cpp).
#include <cstdint>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"

// An overflowing result is reported as the fixnum of its low 30 bits; in
// R7RS mode it is the exact integer v.
static Obj overflow(long v, const char* name) {
    if (r7rs_mode) return make_exact_long(v);
    signal_error(make_fixnum(v), ERR_OVERFLOW, name);
}

static Obj fit(long v, const char* name) {
    if (!fixnum_fits(v)) return overflow(v, name);
    return make_fixnum(v);
}


// ---- one-argument procedures ----

static Obj exact_p(Obj x) { return make_bool(is_exact_number(x)); }

static Obj odd_p(Obj x) {
    if (!is_fixnum(x) && r7rs_mode) return tower_odd(x, "odd?");
    return make_bool(check_fixnum(x, ERR_ARG1, "odd?") & 1);
}

static Obj even_p(Obj x) {
    if (!is_fixnum(x) && r7rs_mode) return make_bool(tower_odd(x, "even?") == IMM_FALSE);
    return make_bool(!(check_fixnum(x, ERR_ARG1, "even?") & 1));
}

Obj fixnum_abs(Obj n, const char* name) {
    if (!is_fixnum(n) && r7rs_mode) return tower_abs(n, name);
    long v = check_fixnum(n, ERR_ARG1, name);
    return v < 0 ? fit(-v, name) : n;
}

static Obj num_abs(Obj n) { return fixnum_abs(n, "abs"); }

static Obj zero_p(Obj x) {
    if (is_fixnum(x)) return make_bool(x == make_fixnum(0));
    if (is_exact_number(x)) return IMM_FALSE;
    if (!is_flonum(x)) signal_error(x, ERR_ARG1, "zero?");
    return make_bool(!is_complex_flonum(x) && flonum_value(x) == 0.0);
}

static Obj positive_p(Obj x) {
    if (is_fixnum(x)) return make_bool(fixnum_value(x) > 0);
    if (is_exact_number(x)) return make_bool(exact_sign(x) > 0);
    if (!is_real_flonum(x)) signal_error(x, ERR_ARG1, "positive?");
    return make_bool(flonum_value(x) > 0.0);
}

static Obj negative_p(Obj x) {
    if (is_fixnum(x)) return make_bool(fixnum_value(x) < 0);
    if (is_exact_number(x)) return make_bool(exact_sign(x) < 0);
    if (!is_real_flonum(x)) signal_error(x, ERR_ARG1, "negative?");
    return make_bool(flonum_value(x) < 0.0);
}

// ---- integer division ----

// The checks shared by quotient, remainder and modulo; a zero divisor is
// reported as an overflow with the divisor.
static void division_operands(Obj x, Obj y, const char* name, long* a, long* b) {
    *a = check_fixnum(x, ERR_ARG1, name);
    *b = check_fixnum(y, ERR_ARG2, name);
    if (*b == 0) signal_error(y, ERR_OVERFLOW, name);
}

// Whether the division needs the tower: R7RS mode, and operands other than
// two fixnums with a divisor that is not zero.
static bool tower_division(Obj x, Obj y) { return !(is_fixnum(x) && is_fixnum(y) && y != make_fixnum(0)) && r7rs_mode; }

static Obj quotient(Obj x, Obj y) {
    if (tower_division(x, y)) {
        tower_int_divide(x, y, false, &x, nullptr, "quotient");
        return x;
    }
    long a, b;
    division_operands(x, y, "quotient", &a, &b);
    return fit(a / b, "quotient");
}

static Obj remainder(Obj x, Obj y) {
    if (tower_division(x, y)) {
        tower_int_divide(x, y, false, nullptr, &x, "remainder");
        return x;
    }
    long a, b;
    division_operands(x, y, "remainder", &a, &b);
    return make_fixnum(a % b);
}

static Obj modulo(Obj x, Obj y) {
    if (tower_division(x, y)) {
        tower_int_divide(x, y, true, nullptr, &x, "modulo");
        return x;
    }
    long a, b;
    division_operands(x, y, "modulo", &a, &b);
    long r = a % b;
    if ((b < 0 && r > 0) || (b > 0 && r < 0)) r += b;
    return make_fixnum(r);
}

// ---- gcd and lcm ----

// Stein's binary algorithm on the magnitudes; the result is not negative.
static long binary_gcd(long a, long b) {
    if (b == 0) return a;
    if (a == 0) return b;
    long k = 1;
    while (!(a & 1) && !(b & 1)) {
        k *= 2;
        a /= 2;
        b /= 2;
    }
    long t = (a & 1) ? -b : a;
    do {
        while (!(t & 1)) t /= 2;
        if (t > 0) a = t;
        else b = -t;
        t = a - b;
    } while (t != 0);
    return a * k;
}

// The gcd of two fixnums, checked as arguments 1 and 2; it may be 2^29.
static long gcd_of(Obj x, Obj y, const char* name) {
    long a = check_fixnum(x, ERR_ARG1, name);
    long b = check_fixnum(y, ERR_ARG2, name);
    return binary_gcd(a < 0 ? -a : a, b < 0 ? -b : b);
}

static Obj gcd(Obj x, Obj y) {
    if (x == IMM_UNDEFINED) return make_fixnum(0);
    if (!(is_fixnum(x) && (is_fixnum(y) || y == IMM_UNDEFINED)) && r7rs_mode) return tower_gcd(x, y);
    return fit(gcd_of(x, y == IMM_UNDEFINED ? make_fixnum(0) : y, "gcd"), "gcd");
}

// The gcd is only a divisor here, so 2^29 need not fit: only the result must.
static Obj lcm(Obj x, Obj y) {
    if (x == IMM_UNDEFINED) return make_fixnum(1);
    if (y == IMM_UNDEFINED) y = make_fixnum(1);
    if (!(is_fixnum(x) && is_fixnum(y)) && r7rs_mode) return tower_lcm(x, y);
    long g = gcd_of(x, y, "lcm");
    long a = fixnum_value(x), b = fixnum_value(y);
    if (a == 0 || b == 0) return make_fixnum(0);
    std::int32_t q = std::int32_t(b / g);
    std::int32_t p = std::int32_t(std::uint32_t(a) * std::uint32_t(q));  // the product in 32 bits
    if (p / q != a) {
        if (r7rs_mode) return tower_lcm(x, y);
        signal_error(x, ERR_OVERFLOW, "lcm");
    }
    long r = p < 0 ? -long(p) : long(p);
    return fit(r, "lcm");
}

// ---- + and * ----

Obj num_add(Obj x, Obj y, const char* name) {
    if (is_fixnum(x) && is_fixnum(y)) return fit(fixnum_value(x) + fixnum_value(y), name);
    if (r7rs_mode && y != IMM_UNDEFINED) return tower_add(x, y, name);
    if (y == IMM_UNDEFINED) {
        if (x == IMM_UNDEFINED) return make_fixnum(0);
        if (!is_number(x)) signal_error(x, ERR_ARG1, name);
        return x;
    }
    if (is_fixnum(x)) {
        if (is_fixnum(y)) return fit(fixnum_value(x) + fixnum_value(y), name);
        if (!is_flonum(y)) signal_error(y, ERR_ARG2, name);
        return flo_add(x, y);
    }
    if (!is_flonum(x)) signal_error(x, ERR_ARG1, name);
    if (!is_number(y)) signal_error(y, ERR_ARG2, name);
    return flo_add(x, y);
}

// The whole product of two 30-bit values fits 64 bits; an overflow is
// reported with its low 30 bits.
static Obj fixnum_mul(Obj x, Obj y, const char* name) { return fit(fixnum_value(x) * fixnum_value(y), name); }

Obj num_mul(Obj x, Obj y, const char* name) {
    if (is_fixnum(x) && is_fixnum(y)) return fixnum_mul(x, y, name);
    if (r7rs_mode && y != IMM_UNDEFINED) return tower_mul(x, y, name);
    if (y == IMM_UNDEFINED) {
        if (x == IMM_UNDEFINED) return make_fixnum(1);
        if (!is_number(x)) signal_error(x, ERR_ARG1, name);
        return x;
    }
    if (is_fixnum(x)) {
        if (is_fixnum(y)) return fixnum_mul(x, y, name);
        if (!is_flonum(y)) signal_error(y, ERR_ARG2, name);
        return flo_mul(x, y);
    }
    if (!is_flonum(x)) signal_error(x, ERR_ARG1, name);
    if (!is_number(y)) signal_error(y, ERR_ARG2, name);
    return flo_mul(x, y);
}

static Obj plus(Obj x, Obj y) { return num_add(x, y, "+"); }
static Obj times(Obj x, Obj y) { return num_mul(x, y, "*"); }
static Obj square(Obj x) { return num_mul(x, x, "square"); }
static Obj one_plus(Obj x) { return num_add(x, make_fixnum(1), "1+"); }
static Obj one_minus(Obj x) { return num_add(x, make_fixnum(-1), "1-"); }

// ---- - and / ----
// Folded from the left like + and *, so (- a b c) is (- (- a b) c). Called
// with no argument at all they refuse the call as the evaluator refuses a
// wrong count at the top level.

static Obj minus_prim = 0;
static Obj divide_prim = 0;

static Obj minus(Obj x, Obj y) {
    if (x == IMM_UNDEFINED) signal_eval_error(IMM_EMPTY_LIST, IMM_EMPTY_LIST, minus_prim, ERR_WRONG_NUM_ARGS, "");
    if (y == IMM_UNDEFINED) {
        if (is_fixnum(x)) return fit(-fixnum_value(x), "-");
        if (r7rs_mode) return tower_neg(x, "-");
        if (!is_flonum(x)) signal_error(x, ERR_ARG1, "-");
        return flo_neg(x);
    }
    if (is_fixnum(x) && is_fixnum(y)) return fit(fixnum_value(x) - fixnum_value(y), "-");
    if (r7rs_mode) return tower_sub(x, y, "-");
    if (is_fixnum(x)) {
        if (is_fixnum(y)) return fit(fixnum_value(x) - fixnum_value(y), "-");
        if (!is_flonum(y)) signal_error(y, ERR_ARG2, "-");
        return flo_sub(x, y);
    }
    if (is_immediate(x)) signal_error(x, ERR_ARG1, "-");
    if (!is_number(y)) signal_error(y, ERR_ARG2, "-");
    if (!is_flonum(x)) signal_error(x, ERR_ARG1, "-");
    return flo_sub(x, y);
}

// The double division of two fixnums; a zero divisor is an arithmetic error.
static Obj fixnum_divide_inexact(long a, long b) {
    double n = double(a), d = double(b);
    return real_result(n / d, n, d);
}

Obj num_recip(Obj x, const char* name) {
    if (r7rs_mode) return tower_recip(x, name);
    if (is_fixnum(x)) return fixnum_divide_inexact(1, fixnum_value(x));
    if (!is_flonum(x)) signal_error(x, ERR_ARG1, name);
    return flo_recip(x);
}

// Exact when the quotient is a whole fixnum, otherwise inexact.
static Obj divide(Obj x, Obj y) {
    if (x == IMM_UNDEFINED) signal_eval_error(IMM_EMPTY_LIST, IMM_EMPTY_LIST, divide_prim, ERR_WRONG_NUM_ARGS, "");
    if (y == IMM_UNDEFINED) return num_recip(x, "/");
    if (is_fixnum(x)) {
        if (is_fixnum(y)) {
            long a = fixnum_value(x), b = fixnum_value(y);
            if (b != 0 && a % b == 0 && fixnum_fits(a / b)) return make_fixnum(a / b);
            if (r7rs_mode) return tower_div(x, y, "/");
            return fixnum_divide_inexact(a, b);
        }
        if (r7rs_mode) return tower_div(x, y, "/");
        if (!is_flonum(y)) signal_error(y, ERR_ARG2, "/");
        return flo_div(x, y);
    }
    if (r7rs_mode) return tower_div(x, y, "/");
    if (!is_flonum(x)) signal_error(x, ERR_ARG1, "/");
    if (!is_number(y)) signal_error(y, ERR_ARG2, "/");
    return flo_div(x, y);
}

// ---- comparisons ----

// The first argument decides the mode: after a fixnum every argument must be
// a fixnum, tested just before its comparison; the first failure ends the call.
// In R7RS mode the first argument that is no fixnum hands the rest of the
// call to the tower.
static Obj compare(CmpOp op, Obj x, Obj y, Obj rest, const char* name) {
    if (!is_fixnum(x) && r7rs_mode) return tower_compare(op, x, y, rest, name);
    if (is_flonum(x)) return flo_compare(op, x, y, rest, name);
    check_fixnum(x, ERR_ARG1, name);
    Obj prev = x;
    for (;;) {
        if (!is_fixnum(y)) {
            if (r7rs_mode) return tower_compare(op, op == CMP_EQ ? x : prev, y, rest, name);
            signal_error(y, ERR_ARG2, name);
        }
        // Fixnum words order as their values do.
        if (!compare_holds(op, std::int32_t(op == CMP_EQ ? x : prev), std::int32_t(y))) return IMM_FALSE;
        prev = y;
        if (!is_pair(rest)) return IMM_TRUE;
        y = car(rest);
        rest = cdr(rest);
    }
}

static Obj num_eq(Obj x, Obj y, Obj rest) { return compare(CMP_EQ, x, y, rest, "="); }
static Obj num_lt(Obj x, Obj y, Obj rest) { return compare(CMP_LT, x, y, rest, "<"); }
static Obj num_gt(Obj x, Obj y, Obj rest) { return compare(CMP_GT, x, y, rest, ">"); }
static Obj num_le(Obj x, Obj y, Obj rest) { return compare(CMP_LE, x, y, rest, "<="); }
static Obj num_ge(Obj x, Obj y, Obj rest) { return compare(CMP_GE, x, y, rest, ">="); }

// ---- max and min ----

// A non-fixnum y is tested before x.
static Obj max_min(bool is_max, Obj x, Obj y, const char* name) {
    if (y == IMM_UNDEFINED) {
        if (!is_number(x)) signal_error(x, ERR_ARG1, name);
        return x;
    }
    if (is_fixnum(y) && is_fixnum(x)) {
        std::int32_t a = std::int32_t(x), b = std::int32_t(y);
        return (is_max ? a >= b : a <= b) ? x : y;
    }
    if (r7rs_mode) return tower_max_min(is_max, x, y, name);
    if (is_fixnum(y)) {
        if (!is_flonum(x)) signal_error(x, ERR_ARG1, name);
    } else {
        if (!is_flonum(y)) signal_error(y, ERR_ARG2, name);
        if (!is_number(x)) signal_error(x, ERR_ARG1, name);
    }
    return flo_max_min(is_max, x, y, name);
}

static Obj num_max(Obj x, Obj y) { return max_min(true, x, y, "max"); }
static Obj num_min(Obj x, Obj y) { return max_min(false, x, y, "min"); }

static const PrimEntry<PK_ARGS1> fixnum_args1[] = {
    {"exact?", exact_p},
    {"odd?", odd_p},
    {"even?", even_p},
    {"abs", num_abs},
    {"zero?", zero_p},
    {"positive?", positive_p},
    {"negative?", negative_p},
    {"square", square},
    {"1+", one_plus},
    {"1-", one_minus},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> fixnum_args2[] = {
    {"quotient", quotient},
    {"remainder", remainder},
    {"modulo", modulo},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_REST> fixnum_rest[] = {
    {"=", num_eq},
    {"<", num_lt},
    {">", num_gt},
    {"<=", num_le},
    {">=", num_ge},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ASSOC> fixnum_assoc[] = {
    {"max", num_max},
    {"min", num_min},
    {"+", plus},
    {"*", times},
    {"-", minus},
    {"/", divide},
    {"gcd", gcd},
    {"lcm", lcm},
    {nullptr, nullptr},
};

void register_fixnum_primitives() {
    register_primitives(fixnum_args1);
    register_primitives(fixnum_args2);
    register_primitives(fixnum_rest);
    register_primitives(fixnum_assoc);
    minus_prim = symbol_value(intern("-", 1));
    divide_prim = symbol_value(intern("/", 1));
}

void register_numbers_primitives() {
    init_exact();
    register_fixnum_primitives();
    register_flonum_primitives();
    register_transcend_primitives();
    register_syntax_primitives();
    register_random_primitives();
    register_division_primitives();
    register_bitwise_primitives();
    register_tower_primitives();
}
