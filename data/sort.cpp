// Sorting and merging: a stable merge sort that relinks pairs.
//
// Lists are sorted bottom up: sorted runs of 1, 2, 4 ... pairs wait in a
// small array of bins on the C stack (so the collector sees them) and are
// merged like the digits of a binary counter, so the stack stays flat for
// any length. Ties keep the earlier element first. The sorts that change
// their argument sort a copy and write the values back only when it is
// done, so a comparison that fails leaves the argument as it was.
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// A comparison procedure and the routine to call it by, when it is a
// primitive that takes two arguments directly.
struct Less {
    Obj proc;
    unsigned kind;
    void* routine;
};

static Less check_less(Obj proc, int code, const char* name) {
    check_procedure(proc, code, name);
    unsigned kind = is_primitive(proc) ? type_code(proc) : 0;
    return Less{proc, kind, is_primitive(proc) ? primitive_routine(proc) : nullptr};
}

// (less? a b), the argument order kept.
static bool less(const Less& l, Obj a, Obj b) {
    switch (l.kind) {
    case PK_ARGS2:
    case PK_ARGS2_OPT:
    case PK_ASSOC: return is_true(reinterpret_cast<Prim2>(l.routine)(a, b));
    case PK_ARGS2_SWAPPED: return is_true(reinterpret_cast<Prim2>(l.routine)(b, a));
    case PK_ARGS2_REST: return is_true(reinterpret_cast<Prim3>(l.routine)(a, b, IMM_EMPTY_LIST));
    default: return is_true(apply2(l.proc, a, b));
    }
}

static Obj copy_list(Obj l) {
    if (l == IMM_EMPTY_LIST) return l;
    Obj head = cons(car(l), IMM_EMPTY_LIST);
    Obj tail = head;
    for (l = cdr(l); l != IMM_EMPTY_LIST; l = cdr(l)) {
        Obj p = cons(car(l), IMM_EMPTY_LIST);
        cdr(tail) = p;
        tail = p;
    }
    return head;
}

// Merges two sorted chains by relinking their pairs; on ties a's come first.
static Obj merge_pairs(Obj a, Obj b, const Less& l) {
    if (!is_pair(a)) return b;
    if (!is_pair(b)) return a;
    Obj head;
    if (less(l, car(b), car(a))) {
        head = b;
        b = cdr(b);
    } else {
        head = a;
        a = cdr(a);
    }
    Obj tail = head;
    while (is_pair(a) && is_pair(b)) {
        if (less(l, car(b), car(a))) {
            cdr(tail) = b;
            tail = b;
            b = cdr(b);
        } else {
            cdr(tail) = a;
            tail = a;
            a = cdr(a);
        }
    }
    cdr(tail) = is_pair(a) ? a : b;
    return head;
}

// Sorts a proper list of pairs that are the caller's to relink.
static Obj sort_pairs(Obj l, const Less& less_p) {
    constexpr int BINS = 64;  // bin i holds 2^i pairs: more than any heap
    Obj bins[BINS];
    int used = 0;
    while (is_pair(l)) {
        Obj run = l;
        l = cdr(l);
        cdr(run) = IMM_EMPTY_LIST;
        int i = 0;
        for (; i < used && bins[i] != IMM_EMPTY_LIST; ++i) {
            run = merge_pairs(bins[i], run, less_p);
            bins[i] = IMM_EMPTY_LIST;
        }
        if (i == used) ++used;
        bins[i] = run;
    }
    Obj sorted = IMM_EMPTY_LIST;
    for (int i = 0; i < used; ++i) sorted = merge_pairs(bins[i], sorted, less_p);
    return sorted;
}

// A new sorted list of the elements of the proper list l.
static Obj sorted_copy(Obj l, const Less& less_p) { return sort_pairs(copy_list(l), less_p); }

// The elements of v[start, end) as a fresh list.
static Obj vector_range_list(Obj v, long start, long end) {
    Obj l = IMM_EMPTY_LIST;
    for (long i = end - 1; i >= start; --i) l = cons(vector_elements(v)[i], l);
    return l;
}

// Writes the list's elements into v from start on.
static void fill_from_list(Obj v, long start, Obj l) {
    for (long i = start; is_pair(l) && i < vector_length(v); ++i, l = cdr(l)) vector_store(v, i, car(l));
}

// A new vector of v[start, end) sorted.
static Obj sorted_vector(Obj v, long start, long end, const Less& less_p) {
    if (end == start) return empty_vector;
    Obj l = sort_pairs(vector_range_list(v, start, end), less_p);
    Obj r = alloc_vector(end - start, IMM_UNSPECIFIED, "vector");
    fill_from_list(r, 0, l);
    return r;
}

// ---- sort and sort! ----

static Obj sort(Obj seq, Obj proc) {
    if (is_vector(seq)) return sorted_vector(seq, 0, vector_length(seq), check_less(proc, ERR_ARG2, "sort"));
    check_list(seq, ERR_ARG1, "sort");
    return sorted_copy(seq, check_less(proc, ERR_ARG2, "sort"));
}

// The list's own pairs come back holding the values in order.
static Obj sort_x(Obj seq, Obj proc) {
    if (is_vector(seq)) {
        Less l = check_less(proc, ERR_ARG2, "sort!");
        fill_from_list(seq, 0, sort_pairs(vector_range_list(seq, 0, vector_length(seq)), l));
        return seq;
    }
    check_list(seq, ERR_ARG1, "sort!");
    Obj sorted = sorted_copy(seq, check_less(proc, ERR_ARG2, "sort!"));
    // (the comparison may have changed seq's shape: stop at either end)
    for (Obj p = seq; is_pair(p) && is_pair(sorted); p = cdr(p), sorted = cdr(sorted)) car(p) = car(sorted);
    return seq;
}

static Obj list_sort(Obj proc, Obj l) {
    Less less_p = check_less(proc, ERR_ARG1, "list-sort");
    check_list(l, ERR_ARG2, "list-sort");
    return sorted_copy(l, less_p);
}


// (vector-sort less? v [start [end]]): a new vector of the range, sorted.
static Obj vector_sort(Obj args) {
    const char* name = "vector-sort";
    if (!is_pair(args) || !is_pair(cdr(args))) signal_error(args, ERR_WRONG_NUM_ARGS, name);
    Less less_p = check_less(car(args), ERR_ARG1, name);
    Obj v = check_vector(car(cdr(args)), ERR_ARG2, name);
    Range r = check_rest_range(args, cdr(cdr(args)), vector_length(v), ERR_ARG3, name);
    return sorted_vector(v, r.start, r.end, less_p);
}

// (vector-sort! v less? [start [end]]): the range sorted in place.
static Obj vector_sort_x(Obj args) {
    const char* name = "vector-sort!";
    if (!is_pair(args) || !is_pair(cdr(args))) signal_error(args, ERR_WRONG_NUM_ARGS, name);
    Obj v = check_vector(car(args), ERR_ARG1, name);
    Less less_p = check_less(car(cdr(args)), ERR_ARG2, name);
    Range r = check_rest_range(args, cdr(cdr(args)), vector_length(v), ERR_ARG3, name);
    fill_from_list(v, r.start, sort_pairs(vector_range_list(v, r.start, r.end), less_p));
    return IMM_UNSPECIFIED;
}

// ---- merging and testing ----

static Obj merge(Obj a, Obj b, Obj proc) {
    check_list(a, ERR_ARG1, "merge");
    check_list(b, ERR_ARG2, "merge");
    Less less_p = check_less(proc, ERR_ARG3, "merge");
    Obj ca = copy_list(a);
    return merge_pairs(ca, copy_list(b), less_p);
}

static Obj merge_x(Obj a, Obj b, Obj proc) {
    check_list(a, ERR_ARG1, "merge!");
    check_list(b, ERR_ARG2, "merge!");
    return merge_pairs(a, b, check_less(proc, ERR_ARG3, "merge!"));
}

// Whether no element is less than the one before it.
static Obj sorted_p(Obj seq, Obj proc) {
    if (is_vector(seq)) {
        Less l = check_less(proc, ERR_ARG2, "sorted?");
        for (long i = 1; i < vector_length(seq); ++i)
            if (less(l, vector_elements(seq)[i], vector_elements(seq)[i - 1])) return IMM_FALSE;
        return IMM_TRUE;
    }
    check_list(seq, ERR_ARG1, "sorted?");
    Less l = check_less(proc, ERR_ARG2, "sorted?");
    for (Obj p = seq; is_pair(p) && is_pair(cdr(p)); p = cdr(p))
        if (less(l, car(cdr(p)), car(p))) return IMM_FALSE;
    return IMM_TRUE;
}

static const PrimEntry<PK_ARGS2> sort_args2[] = {
    {"sort", sort},
    {"sort!", sort_x},
    {"list-sort", list_sort},
    {"sorted?", sorted_p},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> sort_args3[] = {
    {"merge", merge},
    {"merge!", merge_x},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> sort_list[] = {
    {"vector-sort", vector_sort},
    {"vector-sort!", vector_sort_x},
    {nullptr, nullptr},
};

void register_sort_primitives() {
    register_primitives(sort_args2);
    register_primitives(sort_args3);
    register_primitives(sort_list);
}
