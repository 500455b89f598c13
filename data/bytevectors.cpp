// Bytevectors: blocks of bytes beside a cell, like strings but holding
// small integers. Strings hold bytes too, so utf8->string and string->utf8
// copy the bytes unchanged: text read from a UTF-8 file is already UTF-8.
// Every check runs before anything is allocated or written.
#include <cstdio>
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// Wrong type in argument n, for the variadic procedures whose arguments
// run past the five numbered codes.
[[noreturn]] void wrong_type_in_arg(Obj x, long n, const char* name) {
    // Codes up to ERR_ARG5 equal the argument's position, so n itself serves as the code; later
    // positions need a message built here.
    if (n <= ERR_ARG5) signal_error(x, int(n), name);
    // Static because signal_error does not return here and the text may be read after this frame
    // is gone. The fixed words take 17 characters and a long at most 20, so 48 bytes are enough.
    // The next call overwrites the text.
    static char message[48];
    std::snprintf(message, sizeof message, "Wrong type in arg%ld", n);
    signal_error(x, message, name);
}

// The value of a byte argument, a fixnum in 0..255.
static unsigned check_byte(Obj x, long n, const char* name) {
    // The type test must come before fixnum_value. A non-fixnum is reported with its position n,
    // while a fixnum such as 256 or -1 is reported as out of range without it.
    if (!is_fixnum(x)) wrong_type_in_arg(x, n, name);
    long b = fixnum_value(x);
    if (b < 0 || b > 255) signal_error(x, ERR_OUT_OF_RANGE, name);
    return unsigned(b);
}


// The first n arguments of a PK_LIST routine must be there.
static void check_count(Obj args, long n, const char* name) {
    // args stays at the head so that the error shows the whole list. Extra arguments pass this
    // check.
    Obj a = args;
    for (long i = 0; i < n; ++i, a = cdr(a))
        if (!is_pair(a)) signal_error(args, ERR_WRONG_NUM_ARGS, name);
}

// bytes may point into another cell, so the caller must keep that cell alive across the allocation
// made here.
static Obj bytevector_from(const unsigned char* bytes, long len, const char* name) {
    Obj b = make_bytevector(len, name);
    if (len) std::memcpy(bytevector_bytes(b), bytes, std::size_t(len));
    return b;
}

// ---- construction and access ----

static Obj bytevector_p(Obj x) { return make_bool(is_bytevector(x)); }

// The routine of bytevector; the reader's #u8( hands its elements here too.
Obj list_to_bytevector(Obj list) {
    long n = check_list(list, ERR_ARG1, "bytevector");
    long k = 1;
    for (Obj l = list; l != IMM_EMPTY_LIST; l = cdr(l), ++k) check_byte(car(l), k, "bytevector");
    Obj b = make_bytevector(n, "bytevector");
    unsigned char* bytes = bytevector_bytes(b);
    for (long i = 0; i < n; ++i, list = cdr(list)) bytes[i] = static_cast<unsigned char>(fixnum_value(car(list)));
    return b;
}

static Obj make_bytevector_proc(Obj k, Obj fill) {
    long n = check_fixnum(k, ERR_ARG1, "make-bytevector");
    // Must precede the cast to size_t below, which would turn a negative length into a huge one.
    if (n < 0) signal_error(k, ERR_OUT_OF_RANGE, "make-bytevector");
    // IMM_UNDEFINED stands for an omitted fill, which gives zero bytes.
    unsigned byte = fill == IMM_UNDEFINED ? 0 : check_byte(fill, 2, "make-bytevector");
    Obj b = make_bytevector(n, "make-bytevector");
    std::memset(bytevector_bytes(b), int(byte), std::size_t(n));
    return b;
}

static Obj bytevector_length_proc(Obj b) {
    check_bytevector(b, ERR_ARG1, "bytevector-length");
    return make_fixnum(bytevector_length(b));
}

static Obj bytevector_u8_ref(Obj b, Obj k) {
    check_bytevector(b, ERR_ARG1, "bytevector-u8-ref");
    long i = check_index_in(bytevector_length(b), k, ERR_ARG2, "bytevector-u8-ref");
    return make_fixnum(bytevector_bytes(b)[i]);
}

static Obj bytevector_u8_set_x(Obj b, Obj k, Obj x) {
    check_bytevector(b, ERR_ARG1, "bytevector-u8-set!");
    long i = check_index_in(bytevector_length(b), k, ERR_ARG2, "bytevector-u8-set!");
    // check_byte does not return on a bad value, so the old byte then stays in place.
    bytevector_bytes(b)[i] = static_cast<unsigned char>(check_byte(x, 3, "bytevector-u8-set!"));
    return IMM_UNSPECIFIED;
}

// ---- copies ----

// (bytevector-copy b [start [end]])
static Obj bytevector_copy(Obj args) {
    const char* name = "bytevector-copy";
    check_count(args, 1, name);
    Obj b = check_bytevector(car(args), ERR_ARG1, name);
    // The range is half open: start 1 and end 4 copy the three bytes at 1, 2 and 3.
    Range r = check_rest_range(args, cdr(args), bytevector_length(b), ERR_ARG2, name);
    Obj copy = bytevector_from(bytevector_bytes(b) + r.start, r.end - r.start, name);
    keep_alive(b);  // its bytes are read after the allocation
    return copy;
}

static long checked_bytevector_length(Obj b, int code, const char* name) {
    return bytevector_length(check_bytevector(b, code, name));
}
static const unsigned char* bytevector_bytes_to_read(Obj b) { return bytevector_bytes(b); }
static const BlockKind bytevector_block = {checked_bytevector_length, bytevector_bytes, bytevector_bytes_to_read, 1};

// (bytevector-copy! to at from [start [end]]): overlapping ranges copy as
// through a buffer.
static Obj bytevector_copy_x(Obj args) {
    const char* name = "bytevector-copy!";
    Obj a[5];
    take_args(args, a, 3, 5, name);
    check_bytevector(a[0], ERR_ARG1, name);
    copy_into(a[0], a[1], a[2], a[3], a[4], bytevector_block, name);
    return IMM_UNSPECIFIED;
}

static Obj bytevector_append(Obj args) {
    const char* name = "bytevector-append";
    // The first pass checks types and sums lengths, so the result is allocated once at its final
    // size; no arguments give an empty bytevector.
    long total = 0, k = 1;
    for (Obj a = args; a != IMM_EMPTY_LIST; a = cdr(a), ++k) {
        if (!is_bytevector(car(a))) wrong_type_in_arg(car(a), k, name);
        total += bytevector_length(car(a));
    }
    Obj b = make_bytevector(total, name);
    long at = 0;
    // at is the offset of the next piece: lengths 2, 0 and 3 are placed at 0, 2 and 2, and at ends
    // equal to total.
    for (Obj a = args; a != IMM_EMPTY_LIST; a = cdr(a)) {
        long n = bytevector_length(car(a));
        if (n) std::memcpy(bytevector_bytes(b) + at, bytevector_bytes(car(a)), std::size_t(n));
        at += n;
    }
    return b;
}

// ---- strings ----

// (utf8->string b [start [end]])
static Obj utf8_to_string(Obj args) {
    const char* name = "utf8->string";
    check_count(args, 1, name);
    Obj b = check_bytevector(car(args), ERR_ARG1, name);
    Range r = check_rest_range(args, cdr(args), bytevector_length(b), ERR_ARG2, name);
    // An empty range yields the shared empty_string instead of a new string.
    if (r.end == r.start) return empty_string;
    Obj s = make_string_from(reinterpret_cast<const char*>(bytevector_bytes(b)) + r.start, r.end - r.start);
    // make_string_from was given a raw pointer into b, so b must stay reachable until that call is
    // over.
    keep_alive(b);
    return s;
}

// (string->utf8 s [start [end]])
static Obj string_to_utf8(Obj args) {
    const char* name = "string->utf8";
    check_count(args, 1, name);
    Obj s = check_string(car(args), ERR_ARG1, name);
    // Positions count bytes, not characters: a letter stored as two bytes has length 2, and the
    // range 0 to 1 takes only its first byte.
    Range r = check_rest_range(args, cdr(args), string_length(s), ERR_ARG2, name);
    Obj b = bytevector_from(string_bytes(s) + r.start, r.end - r.start, name);
    keep_alive(s);
    return b;
}

static const PrimEntry<PK_ARGS1> bytevector_args1[] = {
    {"bytevector?", bytevector_p},
    {"bytevector-length", bytevector_length_proc},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> bytevector_args2[] = {
    {"bytevector-u8-ref", bytevector_u8_ref},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> bytevector_args2_opt[] = {
    {"make-bytevector", make_bytevector_proc},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> bytevector_args3[] = {
    {"bytevector-u8-set!", bytevector_u8_set_x},
    {nullptr, nullptr},
};

// These routines receive all their arguments as one list, so each checks its own argument count
// where it needs a minimum.
static const PrimEntry<PK_LIST> bytevector_list[] = {
    {"bytevector", list_to_bytevector},
    {"bytevector-copy", bytevector_copy},
    {"bytevector-copy!", bytevector_copy_x},
    {"bytevector-append", bytevector_append},
    {"utf8->string", utf8_to_string},
    {"string->utf8", string_to_utf8},
    {nullptr, nullptr},
};

void register_bytevector_primitives() {
    register_primitives(bytevector_args1);
    register_primitives(bytevector_args2);
    register_primitives(bytevector_args2_opt);
    register_primitives(bytevector_args3);
    register_primitives(bytevector_list);
}
