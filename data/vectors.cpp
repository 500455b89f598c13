// Vectors: fixed-length arrays of words, made by the allocator's
// alloc_vector; the empty vector is always the shared one. A vector keeps
// its length, so indices checked once stay good whatever a procedure
// argument does to the elements.
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// vector->list refuses a wrong argument count as the evaluator refuses a
// fixed-count primitive's.
static Obj vector_to_list_prim = 0;

// A fresh vector of n elements, the shared empty one for none.
static Obj new_vector(long n, const char* name) {
    return n == 0 ? empty_vector : alloc_vector(n, IMM_UNSPECIFIED, name);
}

// The index k of v, checked to be a fixnum (argument 2) within the vector.
static long check_index(Obj v, Obj k, const char* name) { return check_index_in(vector_length(v), k, ERR_ARG2, name); }

// ---- construction and access ----

static Obj vector_p(Obj x) { return make_bool(is_vector(x)); }

Obj list_to_vector(Obj list) {
    long n = check_list(list, ERR_ARG1, "vector");
    if (n == 0) return empty_vector;
    Obj v = alloc_vector(n, IMM_UNSPECIFIED, "vector");
    for (long i = 0; i < n; ++i, list = cdr(list)) vector_store(v, i, car(list));
    return v;
}

// (make-vector k [fill]): a request past the vector limit reports the bytes
// it would take, as the allocator does; a negative one reports k itself,
// since no byte count belongs to it.
static Obj make_vector(Obj k, Obj fill) {
    long n = check_fixnum(k, ERR_ARG1, "make-vector");
    if (n == 0) return empty_vector;
    if (n < 0) signal_error(k, ERR_NO_MEMORY, "vector");
    if (n > VECTOR_LIMIT) refuse_size(4 * n, "vector");
    return alloc_vector(n, fill, "vector");
}

static Obj vec_vector_length(Obj v) {
    check_vector(v, ERR_ARG1, "vector-length");
    return make_fixnum(vector_length(v));
}

static Obj vector_ref(Obj v, Obj k) {
    check_vector(v, ERR_ARG1, "vector-ref");
    return vector_elements(v)[check_index(v, k, "vector-ref")];
}

static Obj vector_set_x(Obj v, Obj k, Obj x) {
    check_vector(v, ERR_ARG1, "vector-set!");
    vector_store(v, check_index(v, k, "vector-set!"), x);
    return IMM_UNSPECIFIED;
}

// ---- ranges ----

// The vector form of string_range_args: v checked as a vector.
static Range vector_range_args(Obj args, Obj* a, const char* name, Obj prim = 0) {
    take_args(args, a, 1, 3, name, prim);
    check_vector(a[0], ERR_ARG1, name);
    return check_range(vector_length(a[0]), a[1], a[2], ERR_ARG2, name);
}

// (vector->list v [start [end]])
static Obj vector_to_list(Obj args) {
    Obj a[3];
    Range r = vector_range_args(args, a, "vector->list", vector_to_list_prim);
    Obj l = IMM_EMPTY_LIST;
    for (long i = r.end - 1; i >= r.start; --i) l = cons(vector_elements(a[0])[i], l);
    return l;
}

// (vector-copy v [start [end]])
static Obj vector_copy(Obj args) {
    Obj a[3];
    Range r = vector_range_args(args, a, "vector-copy");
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

static long checked_vector_length(Obj v, int code, const char* name) { return vector_length(check_vector(v, code, name)); }
static unsigned char* vector_bytes_for_stores(Obj v) { return reinterpret_cast<unsigned char*>(vector_elements_for_stores(v)); }
static const unsigned char* vector_bytes(Obj v) { return reinterpret_cast<const unsigned char*>(vector_elements(v)); }
static const BlockKind vector_block = {checked_vector_length, vector_bytes_for_stores, vector_bytes, sizeof(Obj)};

// (vector-copy! to at from [start [end]]): overlapping ranges copy as
// through a buffer.
static Obj vector_copy_x(Obj to, Obj at, Obj rest) {
    Obj a[3];
    take_args(rest, a, 1, 3, "vector-copy!");
    check_vector(to, ERR_ARG1, "vector-copy!");
    copy_into(to, at, a[0], a[1], a[2], vector_block, "vector-copy!");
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

// (proc v1[i] v2[i] ...)
static Obj call_at(Obj proc, Obj v1, Obj vectors, long i) {
    if (vectors == IMM_EMPTY_LIST) return apply1(proc, vector_elements(v1)[i]);
    ListBuilder args;
    add_elem(args, vector_elements(v1)[i]);
    for (Obj l = vectors; is_pair(l); l = cdr(l)) add_elem(args, vector_elements(car(l))[i]);
    return apply_list(proc, args.head);
}

// The results fill a fresh vector made before the first call. Once a
// continuation has been made during a call, a later return may come back
// to it: from then on the results pile up in a ResultList (the
// vector's first ones copied, which no return writes again), and go into a
// vector of their own at the end, so no return changes another's.
static Obj vector_map(Obj proc, Obj v1, Obj vectors) {
    check_procedure(proc, ERR_ARG1, "vector-map");
    long n = shortest_block(v1, vectors, vector_block, "vector-map");
    Obj r = new_vector(n, "vector-map");
    unsigned long made = continuations_made;
    bool listing = false;
    ResultList b = start_results();
    for (long i = 0; i < n; ++i) {
        Obj x = call_at(proc, v1, vectors, i);
        if (!listing && continuations_made != made) {
            listing = true;
            for (long j = 0; j < i; ++j) add_result(b, vector_elements(r)[j]);
        }
        if (listing) add_result(b, x);
        else vector_store(r, i, x);
    }
    if (!listing) return r;
    Obj v = new_vector(n, "vector-map");
    long i = n;
    for (Obj p = b.reversed; p != IMM_EMPTY_LIST; p = cdr(p)) vector_store(v, --i, car(p));
    return v;
}

static Obj vector_for_each(Obj proc, Obj v1, Obj vectors) {
    check_procedure(proc, ERR_ARG1, "vector-for-each");
    long n = shortest_block(v1, vectors, vector_block, "vector-for-each");
    for (long i = 0; i < n; ++i) call_at(proc, v1, vectors, i);
    return IMM_UNSPECIFIED;
}

// ---- conversion to and from strings ----

static Obj string_to_vector(Obj args) {
    Obj a[3];
    Range r = string_range_args(args, a, "string->vector");
    long n = r.end - r.start;
    if (n == 0) return empty_vector;
    Obj v = alloc_vector(n, IMM_UNSPECIFIED, "string->vector");
    for (long i = 0; i < n; ++i) vector_store(v, i, make_char(string_bytes(a[0])[r.start + i]));
    return v;
}

// Every element of the range must be a character; the vector is reported.
static Obj vector_to_string(Obj args) {
    Obj a[3];
    Range r = vector_range_args(args, a, "vector->string");
    for (long i = r.start; i < r.end; ++i)
        if (!is_char(vector_elements(a[0])[i])) signal_error(a[0], ERR_ARG1, "vector->string");
    long n = r.end - r.start;
    if (n == 0) return empty_string;
    Obj s = make_string(n);
    for (long i = 0; i < n; ++i)
        string_bytes(s)[i] = static_cast<unsigned char>(char_code(vector_elements(a[0])[r.start + i]));
    return s;
}

static const PrimEntry<PK_ARGS1> vector_args1[] = {
    {"vector?", vector_p},
    {"vector-length", vec_vector_length},
    {"list->vector", list_to_vector},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> vector_args2[] = {
    {"vector-ref", vector_ref},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> vector_args2_opt[] = {
    {"make-vector", make_vector},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> vector_args3[] = {
    {"vector-set!", vector_set_x},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_REST> vector_args2_rest[] = {
    {"vector-fill!", vector_fill_x},
    {"vector-copy!", vector_copy_x},
    {"vector-map", vector_map},
    {"vector-for-each", vector_for_each},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> vector_list[] = {
    {"vector", list_to_vector},  // also list->vector
    {"vector->list", vector_to_list},
    {"vector-copy", vector_copy},
    {"vector-append", vector_append},
    {"string->vector", string_to_vector},
    {"vector->string", vector_to_string},
    {nullptr, nullptr},
};

void register_vector_primitives() {
    register_primitives(vector_args1);
    register_primitives(vector_args2);
    register_primitives(vector_args2_opt);
    register_primitives(vector_args3);
    register_primitives(vector_args2_rest);
    register_primitives(vector_list);
    vector_to_list_prim = registered_value("vector->list");
}
