// Sorting and merging: a stable merge sort on vectors of the values.
//
// Runs of 1, 2, 4 ... values are merged bottom up between two fresh
// vectors, ties keeping the earlier element first, so the stack stays flat
// for any length. The whole state is the two vectors and a few indices in
// the routines' frames: a continuation made during a comparison may come
// back into it after the sort went on, so from such a comparison on the
// sort goes on with runs as lists, leaving the vectors that the
// continuation saw as they were. The sorts that change their argument
// write the values back only when the sort is done, so a comparison that
// fails leaves the argument as it was.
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

// ---- after a continuation was made: runs as lists ----
// Once a comparison has made a continuation, the sort goes on with runs
// held as lists that are never changed, merged through ResultLists, so
// that any return into any comparison finds everything as it was then;
// the vectors it leaves are never written again.

// v[start, end) as a fresh list.
static Obj slice_list(Obj v, long start, long end) {
    Obj l = IMM_EMPTY_LIST;
    for (long i = end - 1; i >= start; --i) l = cons(vector_elements(v)[i], l);
    return l;
}

// out's elements, then those of the sorted lists a and b merged, ties
// taking a's first.
static Obj merge_lists(Obj a, Obj b, const Less& l, ResultList out) {
    while (is_pair(a) && is_pair(b)) {
        if (less(l, car(b), car(a))) {
            add_result(out, car(b));
            b = cdr(b);
        } else {
            add_result(out, car(a));
            a = cdr(a);
        }
    }
    return finish_results(out, is_pair(a) ? a : b);
}

// One pass over the runs still to merge in pairs, added to done.
static Obj merge_pairs_of(Obj runs, const Less& l, ResultList done) {
    for (Obj r = runs; is_pair(r); r = cdr(cdr(r))) {
        if (!is_pair(cdr(r))) {
            add_result(done, car(r));
            break;
        }
        add_result(done, merge_lists(car(r), car(cdr(r)), l, start_results()));
    }
    return finish_results(done);
}

// The single sorted list the runs merge into.
static Obj merge_all(Obj runs, const Less& l) {
    while (is_pair(runs) && is_pair(cdr(runs))) runs = merge_pairs_of(runs, l, start_results());
    return is_pair(runs) ? car(runs) : IMM_EMPTY_LIST;
}

// ---- the vectors ----

// The vectors a sort works on: a pass merges runs of width values of from,
// n in all, into to.
struct SortState {
    Obj from;
    Obj to;
    long n;
    long width;
    unsigned long made;  // continuations_made at the start
};

// The sort from the comparison that found a continuation made, in the
// merge of from[lo, mid) and from[mid, hi) at from[i] and from[j], to[lo, k)
// done, the comparison having chosen b's element when b_first: the pass's
// runs are taken out of the vectors as lists, and the sort ends as lists.
static Obj finish_as_lists(const SortState& st, long lo, long mid, long hi, long i, long j, long k, bool b_first,
                           const Less& l) {
    ResultList done = start_results();
    for (long s = 0; s < lo; s += 2 * st.width) add_result(done, slice_list(st.to, s, s + 2 * st.width < lo ? s + 2 * st.width : lo));
    ResultList out = start_results();
    for (long t = lo; t < k; ++t) add_result(out, vector_elements(st.to)[t]);
    add_result(out, vector_elements(st.from)[b_first ? j++ : i++]);
    Obj a = slice_list(st.from, i, mid), b = slice_list(st.from, j, hi);
    ResultList pending = start_results();
    for (long s = hi; s < st.n; s += st.width) add_result(pending, slice_list(st.from, s, s + st.width < st.n ? s + st.width : st.n));
    add_result(done, merge_lists(a, b, l, out));
    return merge_all(merge_pairs_of(finish_results(pending), l, done), l);
}

// Merges the sorted runs from[lo, mid) and from[mid, hi) into to[lo, hi);
// returns 0, or the whole sorted list when a comparison made a
// continuation and the sort went on as lists.
static Obj merge_runs(SortState& st, long lo, long mid, long hi, const Less& l) {
    long i = lo, j = mid, k = lo;
    while (i < mid && j < hi) {
        Obj a = vector_elements(st.from)[i], b = vector_elements(st.from)[j];
        bool b_first = less(l, b, a);
        if (continuations_made != st.made) return finish_as_lists(st, lo, mid, hi, i, j, k, b_first, l);
        vector_store(st.to, k++, b_first ? b : a);
        if (b_first) ++j;
        else ++i;
    }
    while (i < mid) vector_store(st.to, k++, vector_elements(st.from)[i++]);
    while (j < hi) vector_store(st.to, k++, vector_elements(st.from)[j++]);
    return 0;
}

// The n values of the list l as a fresh vector (n > 0).
static Obj list_values(Obj l, long n);

// Sorts the n values of the fresh vector v (n > 0); returns a vector of
// them in order.
static Obj sort_values(Obj v, long n, const Less& l) {
    if (n < 2) return v;
    SortState st{v, alloc_vector(n, IMM_FALSE, "sort"), n, 1, continuations_made};
    for (; st.width < n; st.width *= 2) {
        for (long lo = 0; lo < n; lo += 2 * st.width) {
            long mid = lo + st.width < n ? lo + st.width : n;
            long hi = lo + 2 * st.width < n ? lo + 2 * st.width : n;
            if (Obj sorted = merge_runs(st, lo, mid, hi, l)) return list_values(sorted, n);
        }
        Obj t = st.from;
        st.from = st.to;
        st.to = t;
    }
    return st.from;
}

static Obj list_values(Obj l, long n) {
    Obj v = alloc_vector(n, IMM_FALSE, "sort");
    for (long i = 0; i < n; ++i, l = cdr(l)) vector_store(v, i, car(l));
    return v;
}

// The first n values of v as a fresh list.
static Obj values_list(Obj v, long n) {
    Obj l = IMM_EMPTY_LIST;
    for (long i = n - 1; i >= 0; --i) l = cons(vector_elements(v)[i], l);
    return l;
}

// A new sorted list of the elements of the proper list l.
static Obj sorted_copy(Obj l, const Less& less_p) {
    long n = list_length(l);
    if (n == 0) return IMM_EMPTY_LIST;
    return values_list(sort_values(list_values(l, n), n, less_p), n);
}

// A new vector of v[start, end) sorted.
static Obj sorted_vector(Obj v, long start, long end, const Less& less_p) {
    long n = end - start;
    if (n == 0) return empty_vector;
    Obj r = alloc_vector(n, IMM_FALSE, "sort");
    for (long i = 0; i < n; ++i) vector_store(r, i, vector_elements(v)[start + i]);
    return sort_values(r, n, less_p);
}

// Writes the n values of w into v from start on.
static void fill_from(Obj v, long start, Obj w, long n) {
    for (long i = 0; i < n && start + i < vector_length(v); ++i) vector_store(v, start + i, vector_elements(w)[i]);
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
        long n = vector_length(seq);
        if (n > 0) fill_from(seq, 0, sorted_vector(seq, 0, n, l), n);
        return seq;
    }
    check_list(seq, ERR_ARG1, "sort!");
    Obj sorted = sorted_copy(seq, check_less(proc, ERR_ARG2, "sort!"));
    // (the comparison may have changed seq's shape: stop at either end)
    for (Obj p = seq; is_pair(p) && is_pair(sorted); p = cdr(p), sorted = cdr(sorted)) set_car(p, car(sorted));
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
    if (r.end > r.start) fill_from(v, r.start, sorted_vector(v, r.start, r.end, less_p), r.end - r.start);
    return IMM_UNSPECIFIED;
}

// ---- merging and testing ----

// The values of the sorted lists a and b, of lengths na and nb, merged
// into a fresh vector.
static Obj merged_values(Obj a, long na, Obj b, long nb, const Less& l) {
    Obj v = alloc_vector(na + nb, IMM_FALSE, "merge");
    long i = 0;
    for (; i < na; ++i, a = cdr(a)) vector_store(v, i, car(a));
    for (; i < na + nb; ++i, b = cdr(b)) vector_store(v, i, car(b));
    SortState st{v, alloc_vector(na + nb, IMM_FALSE, "merge"), na + nb, na + nb, continuations_made};
    if (Obj merged = merge_runs(st, 0, na, na + nb, l)) return list_values(merged, na + nb);
    return st.to;
}

static Obj merge(Obj a, Obj b, Obj proc) {
    long na = check_list(a, ERR_ARG1, "merge");
    long nb = check_list(b, ERR_ARG2, "merge");
    Less less_p = check_less(proc, ERR_ARG3, "merge");
    if (na + nb == 0) return IMM_EMPTY_LIST;
    return values_list(merged_values(a, na, b, nb, less_p), na + nb);
}

// The pairs of a, then those of b, hold the merged values once every
// comparison is made: a comparison that fails, or a continuation that
// comes back into one, finds the lists as they were.
static Obj merge_x(Obj a, Obj b, Obj proc) {
    long na = check_list(a, ERR_ARG1, "merge!");
    long nb = check_list(b, ERR_ARG2, "merge!");
    Less less_p = check_less(proc, ERR_ARG3, "merge!");
    if (na == 0) return b;
    if (nb == 0) return a;
    Obj v = merged_values(a, na, b, nb, less_p);
    // (the comparison may have changed the lists' shapes: stop at an end)
    Obj p = a;
    for (long i = 1; i < na && is_pair(cdr(p)); ++i) p = cdr(p);
    set_cdr(p, b);
    p = a;
    for (long i = 0; i < na + nb && is_pair(p); ++i, p = cdr(p)) set_car(p, vector_elements(v)[i]);
    return a;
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
