// Temporary stand-ins until the numbers land; the numbers work replaces this file.
#include <cstdio>

#include "../toplevel/toplevel.h"
#include "numbers.h"

int double_mantissa_bits = 53;
int single_mantissa_bits = 24;
char number_buffer[NUMBER_BUFFER_SIZE];
// There is no return statement, so this relies on signal_error not coming back to its caller.
Obj make_flonum(double, double) { signal_error(IMM_UNDEFINED, "no flonums yet", "make_flonum"); }
double flonum_value(Obj) { return 0.0; }
double flonum_imag(Obj) { return 0.0; }
bool num_equal(Obj a, Obj b) { return a == b; }
int format_integer(long value, int radix, char* buf) {
    return radix == 16 ? std::sprintf(buf, "%lx", value) : std::sprintf(buf, "%ld", value);
}
// The flonum is ignored; the count returned is 3, without the terminating NUL.
int format_flonum(Obj, char* buf) { return std::sprintf(buf, "#.#"); }
Obj parse_number(const char* bytes, long len, int radix) {
    long v = 0;
    long i = 0;
    bool neg = false;
    if (len > 0 && (bytes[0] == '-' || bytes[0] == '+')) { neg = bytes[0] == '-'; i = 1; }
    // Empty text and a lone sign have no digit left here, so they give IMM_FALSE instead of 0.
    if (i >= len) return IMM_FALSE;
    for (; i < len; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') return IMM_FALSE;
        // In radix 10, "-12" takes v through 1 and 12; the sign is applied only at the end.
        v = v * radix + (bytes[i] - '0');
    }
    return make_fixnum(neg ? -v : v);
}
void register_numbers_primitives() {}
void init_fpu() {}
