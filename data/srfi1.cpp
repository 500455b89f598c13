// The list library beyond the core: iota, take and drop, folds, searches
// and filters with a procedure argument, and the destructive append! and
// reverse!.
//
// A list argument is measured before the work starts, so an improper or
// circular one is refused with nothing done. Walks that call back into
// Scheme take at most that many steps and test every cell they reach, so a
// procedure that cuts or stretches the list while it runs ends the walk
// with an error report rather than a crash or a loop.
#include "../numbers/numbers.h"
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// ---- measuring ----

// The car of the list cell l reached by a walk over the list whole, which a
// procedure called on the way may have cut short.
static Obj next_elem(Obj l, Obj whole, int code, const char* name) {
    if (!is_pair(l)) signal_error(whole, code, name);
    return car(l);
}

// ---- several lists walked together ----
// The lists after the procedure of fold, any, every, count, ... : each
// proper or circular, at least one proper; the walk takes the length of the
// shortest. The first list is argument first_code, the others count as
// argument first_code + 1, the house's rule for the later arguments.
struct MultiWalk {
    Obj tails;   // vector of the current tail of every list
    long count;  // number of lists
    long steps;  // length of the shortest
};

static MultiWalk start_walk(Obj lists, int first_code, const char* name) {
    long n = list_length(lists);
    long shortest = -1;
    int code = first_code;
    for (Obj l = lists; l != IMM_EMPTY_LIST; l = cdr(l), code = first_code + 1) {
        long k = list_shape(car(l));
        if (k == LIST_IMPROPER) signal_error(car(l), code, name);
        if (k >= 0 && (shortest < 0 || k < shortest)) shortest = k;
    }
    if (shortest < 0) signal_error(car(lists), first_code, name);
    return MultiWalk{list_to_vector(lists), n, shortest};
}

// The elements at the current step as a fresh list, with tail after them,
// and every list moved on by one.
static Obj step_walk(MultiWalk& w, Obj tail, const char* name) {
    Obj args = tail;
    for (long i = w.count - 1; i >= 0; --i) {
        Obj l = vector_elements(w.tails)[i];
        check_pair(l, ERR_ARG2, name);  // cut short by the procedure
        args = cons(car(l), args);
        vector_store(w.tails, i, cdr(l));
    }
    return args;
}

// ---- building ----

// The value of a real number argument: fixnums exactly, real flonums.
static bool real_arg(Obj x, double* d) {
    if (is_fixnum(x)) *d = double(fixnum_value(x));
    else if (is_real_flonum(x)) *d = flonum_value(x);
    else return false;
    return true;
}

// (iota count [start [step]]): start + i * step for i below count, exact
// when start and step are; an exact element past the fixnum range is an
// overflow.
static Obj iota(Obj args) {
    Obj a[3];
    long argc = take_args(args, a, 1, 3, "iota");
    Obj k = a[0];
    Obj start = argc > 1 ? a[1] : make_fixnum(0);
    Obj step = argc > 2 ? a[2] : make_fixnum(1);
    long n = check_fixnum(k, ERR_ARG1, "iota");
    if (n < 0) signal_error(k, ERR_OUT_OF_RANGE, "iota");
    double s, d;
    if (!real_arg(start, &s)) signal_error(start, ERR_ARG2, "iota");
    if (!real_arg(step, &d)) signal_error(step, ERR_ARG3, "iota");
    bool exact = is_fixnum(start) && is_fixnum(step);
    if (exact && n > 0) {
        long last = fixnum_value(start) + (n - 1) * fixnum_value(step);
        if (!fixnum_fits(last)) signal_error(make_fixnum(last), ERR_OVERFLOW, "iota");
    }
    Obj l = IMM_EMPTY_LIST;
    for (long i = n - 1; i >= 0; --i) {
        Obj e = exact ? make_fixnum(fixnum_value(start) + i * fixnum_value(step)) : make_flonum(s + double(i) * d, 0.0);
        l = cons(e, l);
    }
    return l;
}

// ---- positions ----

static Obj list_drop(Obj l, Obj k) { return pair_at(l, k, "drop"); }

static Obj list_take(Obj l, Obj k) {
    long n = check_fixnum(k, ERR_ARG2, "take");
    if (n < 0) signal_error(k, ERR_OUT_OF_RANGE, "take");
    ListBuilder b{IMM_EMPTY_LIST, 0};
    Obj x = l;
    for (long i = 0; i < n; ++i, x = cdr(x)) {
        if (!is_pair(x)) signal_error(k, ERR_OUT_OF_RANGE, "take");
        add_elem(b, car(x));
    }
    return b.head;
}

// The last pair of a non-empty list, which may be dotted.
static Obj last_pair_of(Obj l, const char* name) {
    long shape = list_shape(l);
    if (shape == LIST_CIRCULAR || !is_pair(l)) signal_error(l, ERR_ARG1, name);
    Obj x = l;
    while (is_pair(cdr(x))) x = cdr(x);
    return x;
}

static Obj last_pair(Obj l) { return last_pair_of(l, "last-pair"); }
static Obj list_last(Obj l) { return car(last_pair_of(l, "last")); }

// ---- searching with a procedure ----

// member and assoc with the equality as a third argument, called as
// (= x element) and (= x key); rest holds that argument.
Obj member_with(Obj x, Obj l, Obj rest, bool assoc, const char* name) {
    if (cdr(rest) != IMM_EMPTY_LIST) signal_error(rest, ERR_WRONG_NUM_ARGS, name);
    long n = check_list(l, ERR_ARG2, name);
    Obj eq = check_procedure(car(rest), ERR_ARG3, name);
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, l, ERR_ARG2, name);
        if (!assoc) {
            if (is_true(apply2(eq, x, e))) return c;
            continue;
        }
        if (!is_pair(e)) signal_error(c, ERR_ARG2, name);
        if (is_true(apply2(eq, x, car(e)))) return e;
    }
    return IMM_FALSE;
}

// The first pair of l whose car satisfies pred, or #f.
static Obj find_pair(Obj pred, Obj l, const char* name) {
    check_procedure(pred, ERR_ARG1, name);
    long n = check_list(l, ERR_ARG2, name);
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c))
        if (is_true(apply1(pred, next_elem(c, l, ERR_ARG2, name)))) return c;
    return IMM_FALSE;
}

static Obj find(Obj pred, Obj l) {
    Obj c = find_pair(pred, l, "find");
    return c == IMM_FALSE ? c : car(c);
}

static Obj find_tail(Obj pred, Obj l) { return find_pair(pred, l, "find-tail"); }

// any and every: the first true value, or the last value with all true.
static Obj any_every(Obj pred, Obj l1, Obj lists, bool every, const char* name) {
    check_procedure(pred, ERR_ARG1, name);
    MultiWalk w = start_walk(cons(l1, lists), ERR_ARG2, name);
    Obj r = make_bool(every);
    for (long i = 0; i < w.steps; ++i) {
        r = apply_list(pred, step_walk(w, IMM_EMPTY_LIST, name));
        if (is_true(r) != every) return r;
    }
    return r;
}

static Obj any(Obj pred, Obj l1, Obj lists) { return any_every(pred, l1, lists, false, "any"); }
static Obj every(Obj pred, Obj l1, Obj lists) { return any_every(pred, l1, lists, true, "every"); }

static Obj list_index(Obj pred, Obj l1, Obj lists) {
    check_procedure(pred, ERR_ARG1, "list-index");
    MultiWalk w = start_walk(cons(l1, lists), ERR_ARG2, "list-index");
    for (long i = 0; i < w.steps; ++i)
        if (is_true(apply_list(pred, step_walk(w, IMM_EMPTY_LIST, "list-index")))) return make_fixnum(i);
    return IMM_FALSE;
}

static Obj count(Obj pred, Obj l1, Obj lists) {
    check_procedure(pred, ERR_ARG1, "count");
    MultiWalk w = start_walk(cons(l1, lists), ERR_ARG2, "count");
    long k = 0;
    for (long i = 0; i < w.steps; ++i)
        if (is_true(apply_list(pred, step_walk(w, IMM_EMPTY_LIST, "count")))) ++k;
    return make_fixnum(k);
}

// ---- filtering ----

// The elements of l for which pred's truth is keep, in order.
static Obj filter_walk(Obj pred, Obj l, bool keep, const char* name) {
    check_procedure(pred, ERR_ARG1, name);
    long n = check_list(l, ERR_ARG2, name);
    ListBuilder b{IMM_EMPTY_LIST, 0};
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, l, ERR_ARG2, name);
        if (is_true(apply1(pred, e)) == keep) add_elem(b, e);
    }
    return b.head;
}

static Obj filter(Obj pred, Obj l) { return filter_walk(pred, l, true, "filter"); }
static Obj list_remove(Obj pred, Obj l) { return filter_walk(pred, l, false, "remove"); }

// Two lists, the elements that satisfy pred and the others, as two values.
static Obj partition(Obj pred, Obj l) {
    check_procedure(pred, ERR_ARG1, "partition");
    long n = check_list(l, ERR_ARG2, "partition");
    ListBuilder in{IMM_EMPTY_LIST, 0}, out{IMM_EMPTY_LIST, 0};
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, l, ERR_ARG2, "partition");
        add_elem(is_true(apply1(pred, e)) ? in : out, e);
    }
    return make_values(cons2(in.head, out.head, IMM_EMPTY_LIST));
}

static Obj filter_map(Obj f, Obj l1, Obj lists) {
    check_procedure(f, ERR_ARG1, "filter-map");
    MultiWalk w = start_walk(cons(l1, lists), ERR_ARG2, "filter-map");
    ListBuilder b{IMM_EMPTY_LIST, 0};
    for (long i = 0; i < w.steps; ++i) {
        Obj v = apply_list(f, step_walk(w, IMM_EMPTY_LIST, "filter-map"));
        if (is_true(v)) add_elem(b, v);
    }
    return b.head;
}

// The results appended as append does: each copied but the last, shared.
static Obj append_map(Obj f, Obj l1, Obj lists) {
    check_procedure(f, ERR_ARG1, "append-map");
    MultiWalk w = start_walk(cons(l1, lists), ERR_ARG2, "append-map");
    ListBuilder b{IMM_EMPTY_LIST, 0};
    Obj pending = IMM_EMPTY_LIST;
    for (long i = 0; i < w.steps; ++i) {
        Obj v = apply_list(f, step_walk(w, IMM_EMPTY_LIST, "append-map"));
        long n = check_list(pending, ERR_ARG1, "append-map");
        for (long j = 0; j < n; ++j, pending = cdr(pending)) add_elem(b, car(pending));
        pending = v;
    }
    if (!b.last) return pending;
    cdr(b.last) = pending;
    return b.head;
}

// The elements of l that are not (= x element); = defaults to equal?.
static Obj list_delete(Obj x, Obj l, Obj rest) {
    if (rest != IMM_EMPTY_LIST && cdr(rest) != IMM_EMPTY_LIST) signal_error(rest, ERR_WRONG_NUM_ARGS, "delete");
    Obj eq = rest == IMM_EMPTY_LIST ? IMM_FALSE : check_procedure(car(rest), ERR_ARG3, "delete");
    long n = check_list(l, ERR_ARG2, "delete");
    ListBuilder b{IMM_EMPTY_LIST, 0};
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, l, ERR_ARG2, "delete");
        bool same = eq == IMM_FALSE ? equal(x, e) != IMM_FALSE : is_true(apply2(eq, x, e));
        if (!same) add_elem(b, e);
    }
    return b.head;
}

// The first of every run of equal elements, in order; = is called with the
// earlier element first.
static Obj delete_duplicates(Obj l, Obj eq) {
    if (eq != IMM_UNDEFINED) check_procedure(eq, ERR_ARG2, "delete-duplicates");
    long n = check_list(l, ERR_ARG1, "delete-duplicates");
    ListBuilder b{IMM_EMPTY_LIST, 0};
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, l, ERR_ARG1, "delete-duplicates");
        bool seen = false;
        for (Obj k = b.head; !seen && k != IMM_EMPTY_LIST; k = cdr(k))
            seen = eq == IMM_UNDEFINED ? equal(car(k), e) != IMM_FALSE : is_true(apply2(eq, car(k), e));
        if (!seen) add_elem(b, e);
    }
    return b.head;
}

// ---- folds ----

// (fold kons knil list ...): (kons e ... acc) from the left.
static Obj fold(Obj kons, Obj knil, Obj lists) {
    check_procedure(kons, ERR_ARG1, "fold");
    if (lists == IMM_EMPTY_LIST) signal_error(lists, ERR_WRONG_NUM_ARGS, "fold");
    MultiWalk w = start_walk(lists, ERR_ARG3, "fold");
    Obj acc = knil;
    for (long i = 0; i < w.steps; ++i)
        acc = apply_list(kons, step_walk(w, cons(acc, IMM_EMPTY_LIST), "fold"));
    return acc;
}

// (fold-left f init list ...): (f acc e ...) from the left.
static Obj fold_left(Obj f, Obj init, Obj lists) {
    check_procedure(f, ERR_ARG1, "fold-left");
    if (lists == IMM_EMPTY_LIST) signal_error(lists, ERR_WRONG_NUM_ARGS, "fold-left");
    MultiWalk w = start_walk(lists, ERR_ARG3, "fold-left");
    Obj acc = init;
    for (long i = 0; i < w.steps; ++i)
        acc = apply_list(f, cons(acc, step_walk(w, IMM_EMPTY_LIST, "fold-left")));
    return acc;
}

// (fold-right kons knil list ...): (kons e ... acc) from the right. The
// steps are gathered first, so the stack stays flat whatever the length.
static Obj fold_right(Obj kons, Obj knil, Obj lists) {
    check_procedure(kons, ERR_ARG1, "fold-right");
    if (lists == IMM_EMPTY_LIST) signal_error(lists, ERR_WRONG_NUM_ARGS, "fold-right");
    MultiWalk w = start_walk(lists, ERR_ARG3, "fold-right");
    Obj steps = IMM_EMPTY_LIST;  // the element lists, last step first
    for (long i = 0; i < w.steps; ++i) steps = cons(step_walk(w, IMM_EMPTY_LIST, "fold-right"), steps);
    Obj acc = knil;
    for (; steps != IMM_EMPTY_LIST; steps = cdr(steps)) {
        ListBuilder b{IMM_EMPTY_LIST, 0};
        for (Obj e = car(steps); e != IMM_EMPTY_LIST; e = cdr(e)) add_elem(b, car(e));
        add_elem(b, acc);
        acc = apply_list(kons, b.head);
    }
    return acc;
}

// (reduce f ridentity list): (f e acc) from the left, starting from the
// first element; ridentity for the empty list.
static Obj reduce(Obj f, Obj ridentity, Obj l) {
    check_procedure(f, ERR_ARG1, "reduce");
    long n = check_list(l, ERR_ARG3, "reduce");
    if (n == 0) return ridentity;
    Obj acc = car(l);
    Obj c = cdr(l);
    for (long i = 1; i < n; ++i, c = cdr(c)) acc = apply2(f, next_elem(c, l, ERR_ARG3, "reduce"), acc);
    return acc;
}

// ---- destructive ----

// Every argument but the last must be a proper list, checked before any
// cdr changes; empty ones are passed over.
static Obj append_x(Obj args) {
    int code = ERR_ARG1;
    for (Obj a = args; a != IMM_EMPTY_LIST && cdr(a) != IMM_EMPTY_LIST; a = cdr(a), code = ERR_ARG2)
        check_list(car(a), code, "append!");
    Obj result = IMM_EMPTY_LIST;
    Obj last = 0;
    for (Obj a = args; a != IMM_EMPTY_LIST; a = cdr(a)) {
        Obj l = car(a);
        if (last) cdr(last) = l;
        else result = l;
        if (is_pair(l) && cdr(a) != IMM_EMPTY_LIST) {
            last = l;
            while (is_pair(cdr(last))) last = cdr(last);
        }
    }
    return result;
}

static Obj reverse_x(Obj l) {
    check_list(l, ERR_ARG1, "reverse!");
    Obj r = IMM_EMPTY_LIST;
    while (l != IMM_EMPTY_LIST) {
        Obj next = cdr(l);
        cdr(l) = r;
        r = l;
        l = next;
    }
    return r;
}

static const PrimEntry<PK_ARGS1> srfi1_args1[] = {
    {"last-pair", last_pair},
    {"last", list_last},
    {"reverse!", reverse_x},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> srfi1_args2[] = {
    {"take", list_take},
    {"drop", list_drop},
    {"find", find},
    {"find-tail", find_tail},
    {"filter", filter},
    {"remove", list_remove},
    {"partition", partition},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> srfi1_args2_opt[] = {
    {"delete-duplicates", delete_duplicates},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> srfi1_args3[] = {
    {"reduce", reduce},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_REST> srfi1_rest[] = {
    {"delete", list_delete},
    {"any", any},
    {"every", every},
    {"list-index", list_index},
    {"count", count},
    {"filter-map", filter_map},
    {"append-map", append_map},
    {"fold", fold},
    {"fold-left", fold_left},
    {"fold-right", fold_right},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> srfi1_list[] = {
    {"iota", iota},
    {"append!", append_x},
    {nullptr, nullptr},
};

void register_srfi1_primitives() {
    register_primitives(srfi1_args1);
    register_primitives(srfi1_args2);
    register_primitives(srfi1_args2_opt);
    register_primitives(srfi1_args3);
    register_primitives(srfi1_rest);
    register_primitives(srfi1_list);
}
