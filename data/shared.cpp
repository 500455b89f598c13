// What several files of data/ share: the values of names read at
// registration, the copy from one block of elements into another, the
// shortest of the blocks a map walks, and the chain of the n-ary
// comparisons. The checkers of optional arguments and ranges are
// storage/signal.h's.
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// ---- registration ----

Obj registered_value(const char* name) { return symbol_value(intern(name, long(std::strlen(name)))); }

// ---- arguments ----

Range string_range_args(Obj args, Obj* a, const char* name, Obj prim) {
    take_args(args, a, 1, 3, name, prim);
    check_string(a[0], ERR_ARG1, name);
    return check_range(string_length(a[0]), a[1], a[2], ERR_ARG2, name);
}

// ---- blocks: copying, and the shortest of several ----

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

long shortest_block(Obj first, Obj rest, const BlockKind& kind, const char* name) {
    long n = kind.length(first, ERR_ARG2, name);
    for (Obj l = rest; is_pair(l); l = cdr(l)) {
        long k = kind.length(car(l), ERR_ARG3, name);
        if (k < n) n = k;
    }
    return n;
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
