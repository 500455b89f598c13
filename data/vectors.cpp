// Vectors: fixed-length arrays of words, made by the allocator's
// alloc_vector; the empty vector is always the shared one.
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// The index k of v, checked to be a fixnum (argument 2) within the vector.
static long check_index(Obj v, Obj k, const char* name) { return check_index_in(vector_length(v), k, ERR_ARG2, name); }

static Obj vector_p(Obj x) { return make_bool(is_vector(x)); }

Obj list_to_vector(Obj list) {
    long n = list_length(list);
    if (n < 0) signal_error(list, ERR_ARG1, "vector");
    if (n == 0) return empty_vector;
    Obj v = alloc_vector(n, IMM_UNSPECIFIED, "vector");
    for (long i = 0; i < n; ++i, list = cdr(list)) vector_store(v, i, car(list));
    return v;
}

// (make-vector k [fill]): a request past the vector limit reports the bytes
// it would take, as the allocator does; a negative one reports k itself,
// since no byte count belongs to it.
static Obj make_vector(Obj k, Obj fill) {
    if (!is_fixnum(k)) signal_error(k, ERR_ARG1, "make-vector");
    long n = fixnum_value(k);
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

static const PrimEntry<PK_LIST> vector_list[] = {
    {"vector", list_to_vector},  // also list->vector
    {nullptr, nullptr},
};

void register_vector_primitives() {
    register_primitives(vector_args1);
    register_primitives(vector_args2);
    register_primitives(vector_args2_opt);
    register_primitives(vector_args3);
    register_primitives(vector_list);
}
