// Numbers: fixnums, flonums and complex numbers, transcendental and
// rounding functions, and number syntax.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstring>

#include "../storage/storage.h"


// Shared work buffer of the writers.
extern char number_buffer[NUMBER_BUFFER_SIZE];

// A flonum of the kind the value needs (single, double or complex). May allocate, may signal.
Obj make_flonum(double re, double im);
// The real part of a flonum as a double.
double flonum_value(Obj x);
// The imaginary part (0.0 for a real flonum).
double flonum_imag(Obj x);
// ---- the evaluator's fast operations on reals ----
// In the evaluator's order.
enum FastNumOp { FNUM_ADD, FNUM_SUB, FNUM_MUL, FNUM_LT, FNUM_GT, FNUM_EQ, FNUM_LE, FNUM_GE };
// Signals ERR_ARITHMETIC, outside R7RS mode, when r = a op c on two reals
// is the result of a fault (an invalid operation, a division by zero or an
// overflow). May signal.
void real_fault(double r, double a, double c);

// A real flonum of value r, of the kind make_flonum gives it. May allocate,
// may signal.
inline Obj make_real(double r) {
    if (r > -FLT_MAX && r < FLT_MAX) {
        float f = float(r);
        if (double(f) == r) {
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Cell* c = new_cell();
            fill_typed_cell(c, (Obj(FLO_SINGLE) << 16) | TC_FLONUM, Obj(bits));
            return make_obj(c);
        }
    }
    return new_block8_cell((Obj(FLO_DOUBLE) << 16) | TC_FLONUM, &r, "real");
}

// r = a op c as a flonum, checked by real_fault. May allocate, may signal.
inline Obj real_result(double r, double a, double c) {
    if (__builtin_expect(!std::isfinite(r), 0)) real_fault(r, a, c);
    return make_real(r);
}

// The value of a fixnum or a real flonum in *v; false for anything else.
inline bool real_operand(Obj x, double* v) {
    if (is_fixnum(x)) {
        *v = double(fixnum_value(x));
        return true;
    }
    if (!is_cell_pointer(x)) return false;
    Obj first = car(x);
    if (first == ((Obj(FLO_SINGLE) << 16) | TC_FLONUM)) {
        std::uint32_t bits = std::uint32_t(cdr(x));
        float f;
        std::memcpy(&f, &bits, 4);
        *v = double(f);
        return true;
    }
    if (first != ((Obj(FLO_DOUBLE) << 16) | TC_FLONUM)) return false;
    std::memcpy(v, reinterpret_cast<const void*>(cdr(x)), 8);
    return true;
}

// The value of + - * < > = <= >= on x and y (not two fixnums) as the
// primitive gives it, where that needs no more than a double operation:
// the sum, difference and product of real flonums or a fixnum and a real
// flonum, and the comparison of two real flonums outside R7RS mode; 0 for
// any other operands, which the primitive's routine takes. May allocate,
// may signal.
template <FastNumOp OP>
inline Obj inexact_op(Obj x, Obj y) {
    double a, c, r;
    if (is_fixnum(x & y) || !real_operand(x, &a) || !real_operand(y, &c)) return 0;
    if constexpr (OP == FNUM_ADD) r = a + c;
    else if constexpr (OP == FNUM_SUB) r = a - c;
    else if constexpr (OP == FNUM_MUL) r = a * c;
    else {
        // A comparison takes two flonums, and in R7RS mode compares exactly.
        if (is_fixnum(x) || is_fixnum(y) || r7rs_mode) return 0;
        if constexpr (OP == FNUM_LT) return make_bool(a < c);
        else if constexpr (OP == FNUM_GT) return make_bool(a > c);
        else if constexpr (OP == FNUM_EQ) return make_bool(a == c);
        else if constexpr (OP == FNUM_LE) return make_bool(a <= c);
        else return make_bool(a >= c);
    }
    return real_result(r, a, c);
}
// The same for an operation known only when called. May allocate, may signal.
Obj inexact_fast(FastNumOp op, Obj x, Obj y);
// The value of = on two numbers (used by eqv? and equal?). May signal.
bool num_equal(Obj a, Obj b);

// Writes value in radix into buf; returns the number of characters.
int format_integer(long value, int radix, char* buf);
// Writes x in engineering notation with the fewest digits that read back
// as x, the exponent after letter; returns the number of characters (NUL
// added after them).
int format_real(double x, char letter, char* buf);
// Writes x in fixed notation with places digits after the point (fewest
// that read back when places is negative), rounding the shortest digits
// half away from zero; buf holds FORMAT_FIXED_SIZE bytes. Returns the
// number of characters (NUL added).
int format_fixed(double x, int places, char* buf);
// Writes x as d.ddde±n with places digits after the point (fewest that
// read back when negative), rounded as format_fixed does; buf holds
// FORMAT_FIXED_SIZE bytes. Returns the number of characters.
int format_scientific(double x, int places, char* buf);
// Writes x in R7RS's notation with the fewest digits that read back as x;
// returns the number of characters (NUL added after them).
int format_real_r7rs(double x, char* buf);
// Writes a flonum into buf, in R7RS's notation in R7RS mode; returns the
// number of characters.
int format_flonum(Obj x, char* buf);
// A number from len bytes in radix, or IMM_FALSE. May allocate, may signal.
Obj parse_number(const char* bytes, long len, int radix);

// A double function of the math kind applied in R7RS mode to v, which may
// be any number; errors name the procedure. May allocate, may signal.
Obj r7rs_math(double (*f)(double), Obj v, const char* name);
// The text of an exact number past the fixnums in radix, valid until the
// next call; *len is its length. May allocate, may signal.
const char* exact_text(Obj x, int radix, long* len);
// The nearest double to an exact number past the fixnums (ties to even),
// infinite past the doubles.
double exact_to_double(Obj x);
// A hash of an exact number past the fixnums by its value.
std::uint64_t exact_hash(Obj x);

// Registers the primitives of this folder.
void register_numbers_primitives();
// Arms the floating-point layer after start-up and each return to the top level.
void init_fpu();
