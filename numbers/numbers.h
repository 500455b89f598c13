// Numbers: fixnums, flonums and complex numbers, transcendental and
// rounding functions, and number syntax.
#pragma once
#include "../storage/object.h"


// Shared work buffer of the writers.
extern char number_buffer[NUMBER_BUFFER_SIZE];

// A flonum of the kind the value needs (single, double or complex). May allocate, may signal.
Obj make_flonum(double re, double im);
// The real part of a flonum as a double.
double flonum_value(Obj x);
// The imaginary part (0.0 for a real flonum).
double flonum_imag(Obj x);
// The evaluator's fast operations, in its order.
enum FastNumOp { FNUM_ADD, FNUM_SUB, FNUM_MUL, FNUM_LT, FNUM_GT, FNUM_EQ, FNUM_LE, FNUM_GE };
// The value of + - * < > = <= >= on x and y (not two fixnums) as the
// primitive gives it, where that needs no more than a double operation:
// the sum, difference and product of real flonums or a fixnum and a real
// flonum, and the comparison of two real flonums outside R7RS mode; 0 for
// any other operands, which the primitive's routine takes. May allocate,
// may signal.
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
