// What several files of data/ share: optional arguments and the ranges
// they give, the copy from one block of elements into another, and the
// chain of the n-ary comparisons.
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// ---- optional arguments and ranges ----

Range check_range(long len, Obj start, Obj end, int code, const char* name) {
    long i = 0, j = len;
    if (start != IMM_UNDEFINED) {
        i = check_fixnum(start, code, name);
        if (i < 0 || i > len) signal_error(start, ERR_OUT_OF_RANGE, name);
    }
    if (end != IMM_UNDEFINED) {
        j = check_fixnum(end, code + 1, name);
        if (j < i || j > len) signal_error(end, ERR_OUT_OF_RANGE, name);
    }
    return Range{i, j};
}

Range check_rest_range(Obj args, Obj rest, long len, int code, const char* name) {
    Obj start = IMM_UNDEFINED, end = IMM_UNDEFINED;
    if (is_pair(rest)) start = car(rest), rest = cdr(rest);
    if (is_pair(rest)) end = car(rest), rest = cdr(rest);
    Range r = check_range(len, start, end, code, name);
    if (rest != IMM_EMPTY_LIST) signal_error(args, ERR_WRONG_NUM_ARGS, name);
    return r;
}

long take_args(Obj args, Obj* out, long min, long max, const char* name, Obj prim) {
    long n = 0;
    Obj l = args;
    for (; is_pair(l) && n < max; l = cdr(l)) out[n++] = car(l);
    if (l != IMM_EMPTY_LIST || n < min) {
        if (prim) wrong_count(prim);
        signal_error(args, ERR_WRONG_NUM_ARGS, name);
    }
    for (long k = n; k < max; ++k) out[k] = IMM_UNDEFINED;
    return n;
}

void wrong_count(Obj prim) { signal_eval_error(IMM_EMPTY_LIST, IMM_EMPTY_LIST, prim, ERR_WRONG_NUM_ARGS, ""); }

Obj registered_value(const char* name) { return symbol_value(intern(name, long(std::strlen(name)))); }

// ---- copying between blocks ----

void copy_into(Obj to, Obj at, Obj from, Obj start, Obj end, const BlockKind& kind, const char* name) {
    long k = check_fixnum(at, ERR_ARG2, name);
    long from_len = kind.length(from, ERR_ARG3, name);
    long to_len = kind.length(to, ERR_ARG1, name);
    if (k < 0 || k > to_len) signal_error(at, ERR_OUT_OF_RANGE, name);
    Range r = check_range(from_len, start, end, ERR_ARG4, name);
    long n = r.end - r.start;
    if (k + n > to_len) signal_error(at, ERR_OUT_OF_RANGE, name);
    if (n == 0) return;  // the empty vector has no element block
    std::memmove(kind.for_stores(to) + std::size_t(k) * kind.size, kind.elements(from) + std::size_t(r.start) * kind.size,
                 std::size_t(n) * kind.size);
}

// ---- comparisons of more than two ----

Obj compare_chain(Obj (*pair)(Obj, Obj), bool swapped, Obj a, Obj b, Obj rest) {
    for (;;) {
        Obj r = swapped ? pair(b, a) : pair(a, b);
        if (r == IMM_FALSE || !is_pair(rest)) return r;
        a = b;
        b = car(rest);
        rest = cdr(rest);
    }
}
