// Vectors beyond the core: vector-map and vector-for-each over several
// vectors, ranges for copying, filling and converting, and vector-append.
// A vector keeps its length, so indices checked once stay good whatever a
// procedure argument does to the elements.
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// The primitive that took one argument before it took a range, to refuse a
// wrong count with the report the evaluator gave.
static Obj vector_to_list_prim = 0;

// A fresh vector of n elements, the shared empty one for none.
static Obj new_vector(long n, const char* name) {
    return n == 0 ? empty_vector : alloc_vector(n, IMM_UNSPECIFIED, name);
}

// ---- ranges ----

// (vector->list v [start [end]])
static Obj vector_to_list(Obj args) {
    Obj a[3];
    take_args(args, a, 1, 3, "vector->list", vector_to_list_prim);
    check_vector(a[0], ERR_ARG1, "vector->list");
    Range r = check_range(vector_length(a[0]), a[1], a[2], ERR_ARG2, "vector->list");
    Obj l = IMM_EMPTY_LIST;
    for (long i = r.end - 1; i >= r.start; --i) l = cons(vector_elements(a[0])[i], l);
    return l;
}

// (vector-copy v [start [end]])
static Obj vector_copy(Obj args) {
    Obj a[3];
    take_args(args, a, 1, 3, "vector-copy");
    check_vector(a[0], ERR_ARG1, "vector-copy");
    Range r = check_range(vector_length(a[0]), a[1], a[2], ERR_ARG2, "vector-copy");
    Obj v = new_vector(r.end - r.start, "vector-copy");
    if (v != empty_vector)
        std::memcpy(vector_elements_for_stores(v), vector_elements(a[0]) + r.start, std::size_t(r.end - r.start) * sizeof(Obj));
    return v;
}

// (vector-fill! v x [start [end]])
static Obj vector_fill_x(Obj v, Obj x, Obj rest) {
    Obj a[2];
    take_args(rest, a, 0, 2, "vector-fill!");
    check_vector(v, ERR_ARG1, "vector-fill!");
    Range r = check_range(vector_length(v), a[0], a[1], ERR_ARG3, "vector-fill!");
    for (long i = r.start; i < r.end; ++i) vector_store(v, i, x);
    return IMM_UNSPECIFIED;
}

// (vector-copy! to at from [start [end]]): overlapping ranges copy as
// through a buffer.
static Obj vector_copy_x(Obj to, Obj at, Obj rest) {
    Obj a[3];
    take_args(rest, a, 1, 3, "vector-copy!");
    check_vector(to, ERR_ARG1, "vector-copy!");
    long k = check_fixnum(at, ERR_ARG2, "vector-copy!");
    check_vector(a[0], ERR_ARG3, "vector-copy!");
    if (k < 0 || k > vector_length(to)) signal_error(at, ERR_OUT_OF_RANGE, "vector-copy!");
    Range r = check_range(vector_length(a[0]), a[1], a[2], ERR_ARG4, "vector-copy!");
    if (k + (r.end - r.start) > vector_length(to)) signal_error(at, ERR_OUT_OF_RANGE, "vector-copy!");
    if (r.end == r.start) return IMM_UNSPECIFIED;  // the empty vector has no element block
    std::memmove(vector_elements_for_stores(to) + k, vector_elements(a[0]) + r.start, std::size_t(r.end - r.start) * sizeof(Obj));
    return IMM_UNSPECIFIED;
}

// Every argument checked and the lengths summed before the copy.
static Obj vector_append(Obj args) {
    long total = 0;
    int code = ERR_ARG1;
    for (Obj l = args; is_pair(l); l = cdr(l), code = ERR_ARG2)
        total += vector_length(check_vector(car(l), code, "vector-append"));
    Obj v = new_vector(total, "vector-append");
    long k = 0;
    for (Obj l = args; is_pair(l); l = cdr(l)) {
        long n = vector_length(car(l));
        if (n == 0) continue;  // the empty vector has no element block
        std::memcpy(vector_elements_for_stores(v) + k, vector_elements(car(l)), std::size_t(n) * sizeof(Obj));
        k += n;
    }
    return v;
}

// ---- vector-map and vector-for-each ----

// The vectors after the procedure: checked, and the length of the shortest.
static long shortest_vector(Obj v1, Obj vectors, const char* name) {
    long n = vector_length(check_vector(v1, ERR_ARG2, name));
    for (Obj l = vectors; is_pair(l); l = cdr(l)) {
        long k = vector_length(check_vector(car(l), ERR_ARG3, name));
        if (k < n) n = k;
    }
    return n;
}

// (proc v1[i] v2[i] ...)
static Obj call_at(Obj proc, Obj v1, Obj vectors, long i) {
    if (vectors == IMM_EMPTY_LIST) return apply1(proc, vector_elements(v1)[i]);
    Obj args = cons(vector_elements(v1)[i], IMM_EMPTY_LIST);
    Obj last = args;
    for (Obj l = vectors; is_pair(l); l = cdr(l)) {
        Obj p = cons(vector_elements(car(l))[i], IMM_EMPTY_LIST);
        cdr(last) = p;
        last = p;
    }
    return apply(proc, args, IMM_EMPTY_LIST);
}

// The results fill a fresh vector made before the first call.
static Obj vector_map(Obj proc, Obj v1, Obj vectors) {
    if (!procedure_p_test(proc)) signal_error(proc, ERR_ARG1, "vector-map");
    long n = shortest_vector(v1, vectors, "vector-map");
    Obj r = new_vector(n, "vector-map");
    for (long i = 0; i < n; ++i) {
        Obj x = call_at(proc, v1, vectors, i);
        vector_store(r, i, x);
    }
    return r;
}

static Obj vector_for_each(Obj proc, Obj v1, Obj vectors) {
    if (!procedure_p_test(proc)) signal_error(proc, ERR_ARG1, "vector-for-each");
    long n = shortest_vector(v1, vectors, "vector-for-each");
    for (long i = 0; i < n; ++i) call_at(proc, v1, vectors, i);
    return IMM_UNSPECIFIED;
}

static const PrimEntry<PK_ARGS2_REST> vecops_rest[] = {
    {"vector-fill!", vector_fill_x},
    {"vector-copy!", vector_copy_x},
    {"vector-map", vector_map},
    {"vector-for-each", vector_for_each},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> vecops_list[] = {
    {"vector->list", vector_to_list},
    {"vector-copy", vector_copy},
    {"vector-append", vector_append},
    {nullptr, nullptr},
};

void register_vecops_primitives() {
    register_primitives(vecops_rest);
    register_primitives(vecops_list);
    vector_to_list_prim = registered_value("vector->list");
}
