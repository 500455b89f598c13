// Shared by the files of the numbers folder only; other folders use numbers.h.
#pragma once
#include "../storage/signal.h"
#include "numbers.h"

// ---- floating-point faults ----
// Arithmetic runs with every trap masked; a fault is found from the
// exception flags afterwards. The pattern around each operation:
//   fp_clear(); fp_operand(a); fp_operand(b); r = a op b; fp_check(r, 0.0);
// fp_operand keeps the compiler from computing with a before the flags are
// cleared; fp_check takes the results so they are computed before the test.

// Clears the invalid, division-by-zero and overflow flags.
void fp_clear();
// Signals ERR_ARITHMETIC when one of those flags is set. May signal.
void fp_check(double re, double im);
inline void fp_operand(double& d) { asm volatile("" : "+m"(d) : : "memory"); }

// ---- math library with diagnostics ----
// Each calls the library function with the flags of the caller saved. A
// domain error, a singularity or an overflow writes one line such as
// "sqrt: DOMAIN error" on standard error; the library's value (NaN or an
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

// ---- parts of a number ----
// Real part of a fixnum or flonum as a double.
inline double num_re(Obj x) { return is_fixnum(x) ? double(fixnum_value(x)) : flonum_value(x); }
// Imaginary part of a fixnum or flonum (0.0 for reals).
inline double num_im(Obj x) { return is_fixnum(x) ? 0.0 : flonum_imag(x); }
inline bool is_complex_flonum(Obj x) { return is_flonum(x) && flonum_kind(x) == FLO_COMPLEX; }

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

// t (cos u + i sin u) as a flonum, the products checked for faults.
Obj from_polar(double t, double u);
