// Shared by the files of the numbers folder only; other folders use numbers.h.
#pragma once
#include <cmath>

#include "../storage/signal.h"
#include "numbers.h"

// ---- floating-point faults ----
// Arithmetic runs with every trap masked, and an invalid operation, a
// division by zero or an overflow is found from the result of each
// operation on two reals: rounding to nearest, each gives an infinity from
// finite operands or a NaN from operands that are no NaN, and nothing else
// gives either. So the verdict is the exception flags' for every operand.
inline bool is_real_fault(double r, double a, double c) {
    return std::isnan(r) ? !std::isnan(a) && !std::isnan(c) : std::isinf(r) && std::isfinite(a) && std::isfinite(c);
}
// r = a op c, setting *fault when it is such a result.
inline double judged(double r, double a, double c, bool* fault) {
    if (__builtin_expect(!std::isfinite(r), 0) && is_real_fault(r, a, c)) *fault = true;
    return r;
}
// Signals ERR_ARITHMETIC when an operation faulted, outside R7RS mode,
// where the infinities and NaN are values. May signal.
inline void check_faults(bool fault) {
    if (__builtin_expect(fault, 0) && !r7rs_mode) signal_error(IMM_UNDEFINED, ERR_ARITHMETIC, "");
}
// real_fault and real_result (numbers.h) judge one operation so.

// ---- math library with diagnostics ----
// Each calls the library function, whose own faults it reads from the
// exception flags, cleared before the call. A domain error, a singularity or an overflow writes one line such as "sqrt:
// DOMAIN error" on standard error; the library's value (NaN or an
// infinity) is returned either way.
double m_exp(double x);
double m_log(double x);
double m_sqrt(double x);
double m_sin(double x);
double m_cos(double x);
double m_tan(double x);
double m_asin(double x);
double m_acos(double x);
double m_atan(double x);
double m_atan2(double y, double x);
double m_pow(double x, double y);
double m_floor(double x);
double m_ceil(double x);

// ---- exact numbers past the fixnums (exact.cpp) ----
// Operands are exact numbers unless said otherwise; results are fixnums
// whenever they fit. Each may allocate and may signal, refusing a result
// past EXACT_BITS_LIMIT with ERR_NO_MEMORY under name.
void init_exact();
// v as an exact integer.
Obj make_exact_long(long v);
// The exact value of a finite double.
Obj exact_from_double(double d);
// ln x for x > 0.
double exact_log(Obj x);
Obj exact_add(Obj x, Obj y, const char* name);
Obj exact_sub(Obj x, Obj y, const char* name);
Obj exact_mul(Obj x, Obj y, const char* name);
// y not zero.
Obj exact_div(Obj x, Obj y, const char* name);
Obj exact_neg(Obj x, const char* name);
int exact_sign(Obj x);
int exact_cmp(Obj x, Obj y);
// d not NaN; infinities order beyond every exact number.
int exact_cmp_double(Obj x, double d);
// Exact integers only, from here to the bits.
bool exact_odd(Obj x);
// d not zero; q or r may be null.
void exact_int_divide(Obj n, Obj d, bool floored, Obj* q, Obj* r, const char* name);
Obj exact_gcd(Obj x, Obj y);
Obj exact_lcm(Obj x, Obj y);
// k >= 0: the root, and k less its square in *rest.
Obj exact_isqrt(Obj k, Obj* rest);
// The exact root of a rational x >= 0, or 0 when it has none.
Obj exact_sqrt(Obj x);
// base^e for an exact base and an exact integer e.
Obj exact_expt(Obj base, Obj e, const char* name);
Obj exact_numerator(Obj x);
Obj exact_denominator(Obj x);
enum RoundMode { ROUND_FLOOR, ROUND_CEILING, ROUND_TRUNCATE, ROUND_NEAREST };
Obj exact_round(Obj x, RoundMode mode, const char* name);
enum LogOp { LOG_AND, LOG_IOR, LOG_XOR };
Obj exact_logop(LogOp op, Obj x, Obj y, const char* name);
Obj exact_lognot(Obj x, const char* name);
Obj exact_shift(Obj x, long n, const char* name);
long exact_bit_count(Obj x);
long exact_integer_length(Obj x);
bool exact_bit_set(Obj x, unsigned long i);
long exact_first_set_bit(Obj x);
// Texts: an integer of any size in radix, n/d, and the exact value of a
// decimal; IMM_FALSE when the text is not one.
Obj parse_exact_integer(const char* s, long len, int radix);
Obj parse_exact_ratio(const char* s, long len, int radix);
Obj parse_exact_decimal(const char* s, long len);

// The routine of exact->inexact, for the math wrapper (flonum.cpp).
double exact_to_inexact(double x);

// The value of a digit character in radixes up to 16; 99 for any other
// character (syntax.cpp).
int digit_value(char c);

// ---- parts of a number ----
// Real part of a real number as a double.
inline double num_re(Obj x) {
    return is_fixnum(x) ? double(fixnum_value(x)) : is_flonum(x) ? flonum_value(x) : exact_to_double(x);
}
// Imaginary part of a number (0.0 for reals).
inline double num_im(Obj x) { return is_flonum(x) ? flonum_imag(x) : 0.0; }
inline bool is_complex_flonum(Obj x) { return is_flonum(x) && flonum_kind(x) == FLO_COMPLEX; }
inline bool is_real_number(Obj x) { return is_exact_number(x) || is_real_flonum(x); }


// ---- generic arithmetic, errors reported under name ----
// x + y, x * y on numbers with the argument checks of +. May allocate, may signal.
Obj num_add(Obj x, Obj y, const char* name);
Obj num_mul(Obj x, Obj y, const char* name);
// 1 / x, always inexact. May allocate, may signal.
Obj num_recip(Obj x, const char* name);
// |n| of a fixnum; ERR_OVERFLOW for FIXNUM_MIN. May signal.
Obj fixnum_abs(Obj n, const char* name);

// ---- inexact cases (operands are numbers, one at least a flonum) ----
Obj flo_add(Obj x, Obj y);
Obj flo_sub(Obj x, Obj y);
Obj flo_mul(Obj x, Obj y);
Obj flo_div(Obj x, Obj y);
Obj flo_neg(Obj x);
Obj flo_recip(Obj x);

// Comparison operators shared by the exact and inexact modes.
enum CmpOp { CMP_EQ, CMP_LT, CMP_GT, CMP_LE, CMP_GE };
template <class T>
inline bool compare_holds(CmpOp op, T a, T b) {
    switch (op) {
    case CMP_EQ: return a == b;
    case CMP_LT: return a < b;
    case CMP_GT: return a > b;
    case CMP_LE: return a <= b;
    case CMP_GE: return a >= b;
    }
    return false;
}
// The comparison in inexact mode: x is a flonum. May signal.
Obj flo_compare(CmpOp op, Obj x, Obj y, Obj rest, const char* name);
// One step of max (is_max) or min with a flonum among x and y. May allocate, may signal.
Obj flo_max_min(bool is_max, Obj x, Obj y, const char* name);

// ---- registration by file ----
void register_fixnum_primitives();
void register_flonum_primitives();
void register_transcend_primitives();
void register_syntax_primitives();
void register_random_primitives();
void register_division_primitives();
void register_bitwise_primitives();
void register_tower_primitives();

// t (cos u + i sin u) as a flonum, the products checked for faults.
Obj from_polar(double t, double u);

// ---- the numbers in R7RS mode (tower.cpp) ----
// The generic operations over every kind of number, exact and inexact
// mixed; the dialect's routines hand over to them in R7RS mode wherever
// they would refuse an argument or a result. May allocate, may signal.
Obj tower_add(Obj x, Obj y, const char* name);
Obj tower_sub(Obj x, Obj y, const char* name);
Obj tower_mul(Obj x, Obj y, const char* name);
Obj tower_div(Obj x, Obj y, const char* name);
Obj tower_neg(Obj x, const char* name);
Obj tower_recip(Obj x, const char* name);
// The comparison over x, y and the rest; x is the first argument, or one
// already checked and compared.
Obj tower_compare(CmpOp op, Obj x, Obj y, Obj rest, const char* name);
Obj tower_max_min(bool is_max, Obj x, Obj y, const char* name);
Obj tower_abs(Obj x, const char* name);
Obj tower_odd(Obj x, const char* name);
// Integer division of integers, exact or inexact: the quotient and the
// remainder, truncated or floored; q or r may be null.
void tower_int_divide(Obj n, Obj d, bool floored, Obj* q, Obj* r, const char* name);
Obj tower_gcd(Obj x, Obj y);
Obj tower_lcm(Obj x, Obj y);
Obj tower_exact(Obj x, const char* name);
Obj tower_inexact(Obj x);
Obj tower_sqrt(Obj x);
