// Bitwise operations on exact integers as two's complement bit strings of
// unbounded length: fixnums in the dialect, where a result past the fixnum
// range is the overflow error, and integers of any size in R7RS mode.
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"

static Obj check_integer(Obj x, int code, const char* name) {
    if (!(r7rs_mode ? is_exact_integer(x) : is_fixnum(x))) signal_error(x, code, name);
    return x;
}

// One step of the fold: (op) is the identity, (op x) is x.
static Obj log_step(LogOp op, Obj x, Obj y, const char* name) {
    if (x == IMM_UNDEFINED) return make_fixnum(op == LOG_AND ? -1 : 0);
    check_integer(x, ERR_ARG1, name);
    if (y == IMM_UNDEFINED) return x;
    check_integer(y, ERR_ARG2, name);
    return exact_logop(op, x, y, name);
}

static Obj bitwise_and(Obj x, Obj y) { return log_step(LOG_AND, x, y, "bitwise-and"); }
static Obj bitwise_ior(Obj x, Obj y) { return log_step(LOG_IOR, x, y, "bitwise-ior"); }
static Obj bitwise_xor(Obj x, Obj y) { return log_step(LOG_XOR, x, y, "bitwise-xor"); }
static Obj logand(Obj x, Obj y) { return log_step(LOG_AND, x, y, "logand"); }
static Obj logior(Obj x, Obj y) { return log_step(LOG_IOR, x, y, "logior"); }
static Obj logxor(Obj x, Obj y) { return log_step(LOG_XOR, x, y, "logxor"); }

static Obj bitwise_not(Obj x) { return exact_lognot(check_integer(x, ERR_ARG1, "bitwise-not"), "bitwise-not"); }
static Obj lognot(Obj x) { return exact_lognot(check_integer(x, ERR_ARG1, "lognot"), "lognot"); }

// A shift count past the fixnums: 0 or -1 to the right, and to the left
// too large to make, but for a zero.
static Obj shift(Obj x, Obj n, const char* name) {
    check_integer(x, ERR_ARG1, name);
    check_integer(n, ERR_ARG2, name);
    if (is_bignum(n)) {
        if (x == make_fixnum(0)) return x;
        if (bignum_negative(n)) return make_fixnum(exact_sign(x) < 0 ? -1 : 0);
        refuse_size(EXACT_BITS_LIMIT / 8, name);
    }
    long k = fixnum_value(n);
    if (!r7rs_mode && is_fixnum(x) && k > 0 && x != make_fixnum(0)) {
        // In the dialect the result must stay a fixnum; the argument is reported.
        long v = fixnum_value(x);
        if (k > 30 || !fixnum_fits(v * (1L << k))) signal_error(x, ERR_OVERFLOW, name);
    }
    return exact_shift(x, k, name);
}

static Obj arithmetic_shift(Obj x, Obj n) { return shift(x, n, "arithmetic-shift"); }
static Obj ash(Obj x, Obj n) { return shift(x, n, "ash"); }

static Obj bit_count(Obj x) { return make_fixnum(exact_bit_count(check_integer(x, ERR_ARG1, "bit-count"))); }

static Obj integer_length(Obj x) {
    return make_fixnum(exact_integer_length(check_integer(x, ERR_ARG1, "integer-length")));
}

static Obj first_set_bit(Obj x) {
    return make_fixnum(exact_first_set_bit(check_integer(x, ERR_ARG1, "first-set-bit")));
}

// An index past every bit of i is its sign.
static Obj bit_set_p(Obj index, Obj i) {
    check_integer(index, ERR_ARG1, "bit-set?");
    check_integer(i, ERR_ARG2, "bit-set?");
    if (exact_sign(index) < 0) signal_error(index, ERR_OUT_OF_RANGE, "bit-set?");
    if (is_bignum(index)) return make_bool(exact_sign(i) < 0);
    return make_bool(exact_bit_set(i, static_cast<unsigned long>(fixnum_value(index))));
}

static Obj any_bit_set(Obj test, Obj i, const char* name) {
    check_integer(test, ERR_ARG1, name);
    check_integer(i, ERR_ARG2, name);
    return make_bool(exact_logop(LOG_AND, test, i, name) != make_fixnum(0));
}

static Obj any_bit_set_p(Obj test, Obj i) { return any_bit_set(test, i, "any-bit-set?"); }
static Obj any_bits_set_p(Obj test, Obj i) { return any_bit_set(test, i, "any-bits-set?"); }

static Obj every_bit_set_p(Obj test, Obj i) {
    check_integer(test, ERR_ARG1, "every-bit-set?");
    check_integer(i, ERR_ARG2, "every-bit-set?");
    return make_bool(num_equal(exact_logop(LOG_AND, test, i, "every-bit-set?"), test));
}

static const PrimEntry<PK_ASSOC> bitwise_assoc[] = {
    {"bitwise-and", bitwise_and},
    {"bitwise-ior", bitwise_ior},
    {"bitwise-xor", bitwise_xor},
    {"logand", logand},
    {"logior", logior},
    {"logxor", logxor},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> bitwise_args1[] = {
    {"bitwise-not", bitwise_not},
    {"lognot", lognot},
    {"bit-count", bit_count},
    {"integer-length", integer_length},
    {"first-set-bit", first_set_bit},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> bitwise_args2[] = {
    {"arithmetic-shift", arithmetic_shift},
    {"ash", ash},
    {"bit-set?", bit_set_p},
    {"any-bit-set?", any_bit_set_p},
    {"any-bits-set?", any_bits_set_p},
    {"every-bit-set?", every_bit_set_p},
    {nullptr, nullptr},
};

void register_bitwise_primitives() {
    register_primitives(bitwise_assoc);
    register_primitives(bitwise_args1);
    register_primitives(bitwise_args2);
}
