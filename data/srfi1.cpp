// The list library beyond the core: iota, take and drop, folds, searches
// and filters with a procedure argument, and the destructive append! and
// reverse!.
//
// A list argument is measured before the work starts, so an improper or
// circular one is refused with nothing done. Walks that call back into
// Scheme take at most that many steps and test every cell they reach, so a
// procedure that cuts or stretches the list while it runs ends the walk
// with an error report rather than a crash or a loop.
#include <climits>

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
//
// The current tails are kept in the walk itself, on the C stack, so that a
// continuation that comes back into a procedure call finds them as they
// were at that step; past WALK_LISTS_KEPT lists they are a list made
// afresh at every step.
struct MultiWalk {
    Obj kept[WALK_LISTS_KEPT];
    Obj more;    // the tails past WALK_LISTS_KEPT lists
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
    MultiWalk w;
    w.more = lists;
    w.count = n;
    w.steps = shortest;
    if (n <= WALK_LISTS_KEPT) {
        long i = 0;
        for (Obj l = lists; l != IMM_EMPTY_LIST; l = cdr(l)) w.kept[i++] = car(l);
    }
    return w;
}

// The elements at the current step as a fresh list, with tail after them,
// and every list moved on by one.
static Obj step_walk(MultiWalk& w, Obj tail, const char* name) {
    Obj args = tail;
    if (w.count <= WALK_LISTS_KEPT) {
        for (long i = w.count - 1; i >= 0; --i) {
            Obj l = w.kept[i];
            check_pair(l, ERR_ARG2, name);  // cut short by the procedure
            args = cons(car(l), args);
            w.kept[i] = cdr(l);
        }
        return args;
    }
    ResultList elems = start_results(), tails = start_results();
    for (Obj t = w.more; t != IMM_EMPTY_LIST; t = cdr(t)) {
        Obj l = car(t);
        check_pair(l, ERR_ARG2, name);
        add_result(elems, car(l));
        add_result(tails, cdr(l));
    }
    w.more = finish_results(tails);
    return finish_results(elems, tail);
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
    ResultList b = start_results();
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, l, ERR_ARG2, name);
        if (is_true(apply1(pred, e)) == keep) add_result(b, e);
    }
    return finish_results(b);
}

static Obj filter(Obj pred, Obj l) { return filter_walk(pred, l, true, "filter"); }
static Obj list_remove(Obj pred, Obj l) { return filter_walk(pred, l, false, "remove"); }

// Two lists, the elements that satisfy pred and the others, as two values.
static Obj partition(Obj pred, Obj l) {
    check_procedure(pred, ERR_ARG1, "partition");
    long n = check_list(l, ERR_ARG2, "partition");
    ResultList in = start_results(), out = start_results();
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, l, ERR_ARG2, "partition");
        add_result(is_true(apply1(pred, e)) ? in : out, e);
    }
    Obj ins = finish_results(in);
    return make_values(cons2(ins, finish_results(out), IMM_EMPTY_LIST));
}

static Obj filter_map(Obj f, Obj l1, Obj lists) {
    check_procedure(f, ERR_ARG1, "filter-map");
    MultiWalk w = start_walk(cons(l1, lists), ERR_ARG2, "filter-map");
    ResultList b = start_results();
    for (long i = 0; i < w.steps; ++i) {
        Obj v = apply_list(f, step_walk(w, IMM_EMPTY_LIST, "filter-map"));
        if (is_true(v)) add_result(b, v);
    }
    return finish_results(b);
}

// The results appended as append does: each copied but the last, shared.
static Obj append_map(Obj f, Obj l1, Obj lists) {
    check_procedure(f, ERR_ARG1, "append-map");
    MultiWalk w = start_walk(cons(l1, lists), ERR_ARG2, "append-map");
    ResultList b = start_results();
    Obj pending = IMM_EMPTY_LIST;
    for (long i = 0; i < w.steps; ++i) {
        Obj v = apply_list(f, step_walk(w, IMM_EMPTY_LIST, "append-map"));
        long n = check_list(pending, ERR_ARG1, "append-map");
        for (long j = 0; j < n; ++j, pending = cdr(pending)) add_result(b, car(pending));
        pending = v;
    }
    return finish_results(b, pending);
}

// The optional equality, argument 3, that rest holds; #f for equal?.
static Obj optional_equality(Obj rest, const char* name) {
    if (rest != IMM_EMPTY_LIST && cdr(rest) != IMM_EMPTY_LIST) signal_error(rest, ERR_WRONG_NUM_ARGS, name);
    return rest == IMM_EMPTY_LIST ? IMM_FALSE : check_procedure(car(rest), ERR_ARG3, name);
}

// (= x y), or (equal? x y) when eq is #f.
static bool same_under(Obj eq, Obj x, Obj y) {
    return eq == IMM_FALSE ? equal(x, y) != IMM_FALSE : is_true(apply2(eq, x, y));
}

// The elements of l that are not (= x element), or with assoc the
// associations whose key is not (= x key); = defaults to equal?.
static Obj delete_from(Obj x, Obj l, Obj rest, bool assoc, const char* name) {
    Obj eq = optional_equality(rest, name);
    long n = check_list(l, ERR_ARG2, name);
    ResultList b = start_results();
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, l, ERR_ARG2, name);
        if (assoc && !is_pair(e)) signal_error(l, ERR_ARG2, name);
        if (!same_under(eq, x, assoc ? car(e) : e)) add_result(b, e);
    }
    return finish_results(b);
}

static Obj list_delete(Obj x, Obj l, Obj rest) { return delete_from(x, l, rest, false, "delete"); }

// The first of every run of equal elements, in order; = is called with the
// earlier element first.
static Obj delete_duplicates(Obj l, Obj given) {
    Obj eq = given == IMM_UNDEFINED ? IMM_FALSE : check_procedure(given, ERR_ARG2, "delete-duplicates");
    long n = check_list(l, ERR_ARG1, "delete-duplicates");
    ResultList b = start_results();
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, l, ERR_ARG1, "delete-duplicates");
        bool seen = false;
        for (Obj k = b.reversed; !seen && k != IMM_EMPTY_LIST; k = cdr(k))
            seen = same_under(eq, car(k), e);
        if (!seen) add_result(b, e);
    }
    return finish_results(b);
}

// ---- folds ----

// The folds' procedure (argument 1) and their lists, at least one.
static void check_fold(Obj kons, Obj lists, const char* name) {
    check_procedure(kons, ERR_ARG1, name);
    if (lists == IMM_EMPTY_LIST) signal_error(lists, ERR_WRONG_NUM_ARGS, name);
}

// (fold kons knil list ...): (kons e ... acc) from the left.
static Obj fold(Obj kons, Obj knil, Obj lists) {
    check_fold(kons, lists, "fold");
    MultiWalk w = start_walk(lists, ERR_ARG3, "fold");
    Obj acc = knil;
    for (long i = 0; i < w.steps; ++i)
        acc = apply_list(kons, step_walk(w, cons(acc, IMM_EMPTY_LIST), "fold"));
    return acc;
}

// (fold-left f init list ...): (f acc e ...) from the left.
static Obj fold_left(Obj f, Obj init, Obj lists) {
    check_fold(f, lists, "fold-left");
    MultiWalk w = start_walk(lists, ERR_ARG3, "fold-left");
    Obj acc = init;
    for (long i = 0; i < w.steps; ++i)
        acc = apply_list(f, cons(acc, step_walk(w, IMM_EMPTY_LIST, "fold-left")));
    return acc;
}

// (fold-right kons knil list ...): (kons e ... acc) from the right. The
// steps are gathered first, so the stack stays flat whatever the length.
static Obj fold_right(Obj kons, Obj knil, Obj lists) {
    check_fold(kons, lists, "fold-right");
    MultiWalk w = start_walk(lists, ERR_ARG3, "fold-right");
    Obj steps = IMM_EMPTY_LIST;  // the element lists, last step first
    for (long i = 0; i < w.steps; ++i) steps = cons(step_walk(w, IMM_EMPTY_LIST, "fold-right"), steps);
    Obj acc = knil;
    for (; steps != IMM_EMPTY_LIST; steps = cdr(steps)) {
        ResultList b = start_results();
        for (Obj e = car(steps); e != IMM_EMPTY_LIST; e = cdr(e)) add_result(b, car(e));
        add_result(b, acc);
        acc = apply_list(kons, finish_results(b));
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
        if (last) set_cdr(last, l);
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
        set_cdr(l, r);
        r = l;
        l = next;
    }
    return r;
}

// ---- the rest of the library ----
// The walks below that call a procedure keep their place in C locals and
// gather their results as a ResultList, so a continuation captured in the
// procedure and resumed after the walk returned never changes what it
// returned before.

// The elements of rev, reversed, in fresh pairs before tail.
static Obj reverse_onto(Obj rev, Obj tail) {
    for (; is_pair(rev); rev = cdr(rev)) tail = cons(car(rev), tail);
    return tail;
}

static Obj two_values(Obj a, Obj b) { return make_values(cons2(a, b, IMM_EMPTY_LIST)); }

// The number of arguments of a PK_LIST call, refused outside min..max.
static long count_args(Obj args, long min, long max, const char* name) {
    long n = list_length(args);
    if (n < min || n > max) signal_error(args, ERR_WRONG_NUM_ARGS, name);
    return n;
}

// The lists of a walk that calls a procedure: each proper or circular, at
// least one proper; the length of the shortest.
static long shortest_of(Obj lists, int first_code, const char* name) {
    long shortest = -1;
    int code = first_code;
    for (Obj l = lists; is_pair(l); l = cdr(l), code = first_code + 1) {
        long k = list_shape(car(l));
        if (k == LIST_IMPROPER) signal_error(car(l), code, name);
        if (k >= 0 && (shortest < 0 || k < shortest)) shortest = k;
    }
    if (shortest < 0) signal_error(is_pair(lists) ? car(lists) : lists, first_code, name);
    return shortest;
}

// The cdr of every list of tails, fresh; an element that is no longer a
// pair (cut by the procedure) ends the walk with an error.
static Obj next_tails(Obj tails, const char* name) {
    Obj rev = IMM_EMPTY_LIST;
    for (Obj l = tails; is_pair(l); l = cdr(l)) {
        if (!is_pair(car(l))) signal_error(car(l), ERR_ARG2, name);
        rev = cons(cdr(car(l)), rev);
    }
    return reverse_onto(rev, IMM_EMPTY_LIST);
}

// A fresh copy of the list l with x after its elements.
static Obj list_then(Obj l, Obj x) {
    Obj rev = IMM_EMPTY_LIST;
    for (; is_pair(l); l = cdr(l)) rev = cons(car(l), rev);
    return reverse_onto(rev, cons(x, IMM_EMPTY_LIST));
}

// A fresh copy of a proper list's spine.
static Obj copy_spine(Obj l) {
    ListBuilder b{IMM_EMPTY_LIST, 0};
    for (; is_pair(l); l = cdr(l)) add_elem(b, car(l));
    return b.head;
}

// ---- constructors ----

static Obj xcons(Obj d, Obj a) { return cons(a, d); }

// (cons* e ... tail): the elements before the last argument, which is the tail.
static Obj cons_star(Obj args) {
    count_args(args, 1, LONG_MAX, "cons*");
    ListBuilder b{IMM_EMPTY_LIST, 0};
    for (; is_pair(cdr(args)); args = cdr(args)) add_elem(b, car(args));
    if (!b.last) return car(args);
    set_cdr(b.last, car(args));
    return b.head;
}

// Built from the last index down, so nothing is relinked.
static Obj list_tabulate(Obj k, Obj proc) {
    long n = check_fixnum(k, ERR_ARG1, "list-tabulate");
    if (n < 0) signal_error(k, ERR_OUT_OF_RANGE, "list-tabulate");
    check_procedure(proc, ERR_ARG2, "list-tabulate");
    Obj l = IMM_EMPTY_LIST;
    for (long i = n - 1; i >= 0; --i) l = cons(apply1(proc, make_fixnum(i)), l);
    return l;
}

static Obj circular_list(Obj args) {
    count_args(args, 1, LONG_MAX, "circular-list");
    ListBuilder b{IMM_EMPTY_LIST, 0};
    for (Obj l = args; is_pair(l); l = cdr(l)) add_elem(b, car(l));
    set_cdr(b.last, b.head);
    return b.head;
}

// ---- predicates ----

static Obj proper_list_p(Obj x) { return make_bool(list_length(x) >= 0); }
static Obj circular_list_p(Obj x) { return make_bool(list_shape(x) == LIST_CIRCULAR); }
static Obj dotted_list_p(Obj x) { return make_bool(list_shape(x) == LIST_IMPROPER); }
static Obj not_pair_p(Obj x) { return make_bool(!is_pair(x)); }

static Obj null_list_p(Obj x) {
    if (x != IMM_EMPTY_LIST && !is_pair(x)) signal_error(x, ERR_ARG1, "null-list?");
    return make_bool(x == IMM_EMPTY_LIST);
}

// Whether some element y of l has (= x y), or (= y x) when swapped.
static bool has_member(Obj eq, Obj x, Obj l, bool swapped, int code, const char* name) {
    long n = check_list(l, code, name);
    Obj c = l;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj y = next_elem(c, l, code, name);
        if (is_true(swapped ? apply2(eq, y, x) : apply2(eq, x, y))) return true;
    }
    return false;
}

// (list= elt= list ...): each list the same length as the next and
// element by element (elt= a b), a from the earlier list.
static Obj list_eq(Obj args) {
    count_args(args, 1, LONG_MAX, "list=");
    Obj eq = check_procedure(car(args), ERR_ARG1, "list=");
    int code = ERR_ARG2;
    for (Obj l = cdr(args); is_pair(l); l = cdr(l), code = ERR_ARG3) check_list(car(l), code, "list=");
    for (Obj l = cdr(args); is_pair(l) && is_pair(cdr(l)); l = cdr(l)) {
        Obj a = car(l), b = car(cdr(l));
        if (list_length(a) != list_length(b)) return IMM_FALSE;
        for (; is_pair(a) && is_pair(b); a = cdr(a), b = cdr(b))
            if (!is_true(apply2(eq, car(a), car(b)))) return IMM_FALSE;
    }
    return IMM_TRUE;
}

// ---- selectors ----

static const char* const ORDINAL_NAMES[] = {"first", "second", "third", "fourth", "fifth",
                                            "sixth", "seventh", "eighth", "ninth", "tenth"};

// The element n (from 1) of l.
template <int N> static Obj ordinal(Obj l) {
    Obj x = l;
    for (int i = 1; i < N && is_pair(x); ++i) x = cdr(x);
    if (!is_pair(x)) signal_error(l, ERR_ARG1, ORDINAL_NAMES[N - 1]);
    return car(x);
}

static Obj car_plus_cdr(Obj p) {
    check_pair(p, ERR_ARG1, "car+cdr");
    return two_values(car(p), cdr(p));
}

// A count of elements of the finite list l (argument 1, dotted allowed),
// argument 2; returns the length of l.
static long check_count(Obj l, Obj k, const char* name, long* count) {
    long shape = list_shape(l);
    if (shape == LIST_CIRCULAR) signal_error(l, ERR_ARG1, name);
    long n = 0;
    for (Obj x = l; is_pair(x); x = cdr(x)) ++n;
    *count = check_fixnum(k, ERR_ARG2, name);
    if (*count < 0 || *count > n) signal_error(k, ERR_OUT_OF_RANGE, name);
    return n;
}

// The last k pairs of l, shared.
static Obj take_right(Obj l, Obj k) {
    long count;
    long n = check_count(l, k, "take-right", &count);
    Obj x = l;
    for (long i = 0; i < n - count; ++i) x = cdr(x);
    return x;
}

// All but the last k elements, copied.
static Obj drop_right(Obj l, Obj k) {
    long count;
    long n = check_count(l, k, "drop-right", &count);
    ListBuilder b{IMM_EMPTY_LIST, 0};
    Obj x = l;
    for (long i = 0; i < n - count; ++i, x = cdr(x)) add_elem(b, car(x));
    return b.head;
}

// The first k elements copied, and the rest shared, as two values.
static Obj split_at(Obj l, Obj k) {
    if (list_shape(l) == LIST_CIRCULAR) signal_error(l, ERR_ARG1, "split-at");
    long n = check_fixnum(k, ERR_ARG2, "split-at");
    if (n < 0) signal_error(k, ERR_OUT_OF_RANGE, "split-at");
    ListBuilder b{IMM_EMPTY_LIST, 0};
    Obj x = l;
    for (long i = 0; i < n; ++i, x = cdr(x)) {
        if (!is_pair(x)) signal_error(k, ERR_OUT_OF_RANGE, "split-at");
        add_elem(b, car(x));
    }
    return two_values(b.head, x);
}

// ---- lengths, concatenation, zip ----

// #f for a circular list.
static Obj length_plus(Obj l) {
    long shape = list_shape(l);
    if (shape == LIST_IMPROPER) signal_error(l, ERR_ARG1, "length+");
    return shape == LIST_CIRCULAR ? IMM_FALSE : make_fixnum(shape);
}

static Obj concatenate(Obj lists) {
    check_list(lists, ERR_ARG1, "concatenate");
    return append(lists);
}

static Obj concatenate_x(Obj lists) {
    check_list(lists, ERR_ARG1, "concatenate!");
    return append_x(lists);
}

// (append-reverse rev-head tail): rev-head reversed, in fresh pairs, before tail.
static Obj append_reverse(Obj rev, Obj tail) {
    check_list(rev, ERR_ARG1, "append-reverse");
    return reverse_onto(rev, tail);
}

// The lists of the elements at each position, as long as the shortest.
static Obj zip(Obj lists) {
    count_args(lists, 1, LONG_MAX, "zip");
    long n = shortest_of(lists, ERR_ARG1, "zip");
    Obj rev = IMM_EMPTY_LIST, tails = lists;
    for (long i = 0; i < n; ++i) {
        Obj row = IMM_EMPTY_LIST;
        for (Obj l = tails; is_pair(l); l = cdr(l)) row = cons(car(car(l)), row);
        rev = cons(reverse_onto(row, IMM_EMPTY_LIST), rev);
        tails = next_tails(tails, "zip");
    }
    return reverse_onto(rev, IMM_EMPTY_LIST);
}

// The first n elements of each element list of l, as n lists.
static Obj unzip_n(Obj l, int n, const char* name) {
    long len = check_list(l, ERR_ARG1, name);
    Obj cols[5];
    for (int j = 0; j < n; ++j) cols[j] = IMM_EMPTY_LIST;
    Obj c = l;
    for (long i = 0; i < len; ++i, c = cdr(c)) {
        Obj e = car(c);
        for (int j = 0; j < n; ++j, e = cdr(e)) {
            if (!is_pair(e)) signal_error(car(c), ERR_ARG1, name);
            cols[j] = cons(car(e), cols[j]);
        }
    }
    Obj out = IMM_EMPTY_LIST;
    for (int j = n - 1; j >= 0; --j) out = cons(reverse_onto(cols[j], IMM_EMPTY_LIST), out);
    return n == 1 ? car(out) : make_values(out);
}

static Obj unzip1(Obj l) { return unzip_n(l, 1, "unzip1"); }
static Obj unzip2(Obj l) { return unzip_n(l, 2, "unzip2"); }
static Obj unzip3(Obj l) { return unzip_n(l, 3, "unzip3"); }
static Obj unzip4(Obj l) { return unzip_n(l, 4, "unzip4"); }
static Obj unzip5(Obj l) { return unzip_n(l, 5, "unzip5"); }

// ---- unfold and the pair walks ----

// (unfold stop? mapper successor seed [tail-gen])
static Obj unfold(Obj args) {
    Obj a[5];
    take_args(args, a, 4, 5, "unfold");
    for (int i = 0; i < 3; ++i) check_procedure(a[i], ERR_ARG1 + i, "unfold");
    if (a[4] != IMM_UNDEFINED) check_procedure(a[4], ERR_ARG5, "unfold");
    ResultList r = start_results();
    Obj seed = a[3];
    while (!is_true(apply1(a[0], seed))) {
        add_result(r, apply1(a[1], seed));
        seed = apply1(a[2], seed);
    }
    Obj tail = a[4] == IMM_UNDEFINED ? IMM_EMPTY_LIST : apply1(a[4], seed);
    return finish_results(r, tail);
}

// (unfold-right stop? mapper successor seed [tail]): built from its end,
// so each step only conses.
static Obj unfold_right(Obj args) {
    Obj a[5];
    take_args(args, a, 4, 5, "unfold-right");
    for (int i = 0; i < 3; ++i) check_procedure(a[i], ERR_ARG1 + i, "unfold-right");
    Obj l = a[4] == IMM_UNDEFINED ? IMM_EMPTY_LIST : a[4], seed = a[3];
    while (!is_true(apply1(a[0], seed))) {
        l = cons(apply1(a[1], seed), l);
        seed = apply1(a[2], seed);
    }
    return l;
}

// (pair-fold kons knil list ...): kons on the successive tails and the
// accumulator; each tail's cdr is taken before kons may change it.
static Obj pair_fold(Obj kons, Obj knil, Obj lists) {
    check_fold(kons, lists, "pair-fold");
    long n = shortest_of(lists, ERR_ARG3, "pair-fold");
    Obj acc = knil, tails = lists;
    for (long i = 0; i < n; ++i) {
        Obj next = next_tails(tails, "pair-fold");
        acc = apply_list(kons, list_then(tails, acc));
        tails = next;
    }
    return acc;
}

// From the right: the tails are gathered first.
static Obj pair_fold_right(Obj kons, Obj knil, Obj lists) {
    check_fold(kons, lists, "pair-fold-right");
    long n = shortest_of(lists, ERR_ARG3, "pair-fold-right");
    Obj steps = IMM_EMPTY_LIST, tails = lists;
    for (long i = 0; i < n; ++i) {
        steps = cons(tails, steps);
        tails = next_tails(tails, "pair-fold-right");
    }
    Obj acc = knil;
    for (; is_pair(steps); steps = cdr(steps)) acc = apply_list(kons, list_then(car(steps), acc));
    return acc;
}

static Obj pair_for_each(Obj proc, Obj l1, Obj lists) {
    check_procedure(proc, ERR_ARG1, "pair-for-each");
    Obj all = cons(l1, lists);
    long n = shortest_of(all, ERR_ARG2, "pair-for-each");
    for (long i = 0; i < n; ++i) {
        Obj next = next_tails(all, "pair-for-each");
        apply_list(proc, copy_spine(all));
        all = next;
    }
    return IMM_UNSPECIFIED;
}

// (reduce-right f ridentity list): (f e1 (f e2 ... (f en-1 en))).
static Obj reduce_right(Obj f, Obj ridentity, Obj l) {
    check_procedure(f, ERR_ARG1, "reduce-right");
    long n = check_list(l, ERR_ARG3, "reduce-right");
    if (n == 0) return ridentity;
    Obj rev = reverse_onto(l, IMM_EMPTY_LIST);
    Obj acc = car(rev);
    for (rev = cdr(rev); is_pair(rev); rev = cdr(rev)) acc = apply2(f, car(rev), acc);
    return acc;
}

// ---- take-while, drop-while, span, break ----

// The number of leading elements of l whose pred truth is want.
static long leading_run(Obj pred, Obj l, bool want, Obj* rest, Obj* taken, const char* name) {
    check_procedure(pred, ERR_ARG1, name);
    long n = check_list(l, ERR_ARG2, name);
    ResultList r = start_results();
    Obj c = l;
    long i = 0;
    for (; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, l, ERR_ARG2, name);
        if (is_true(apply1(pred, e)) != want) break;
        if (taken) add_result(r, e);
    }
    *rest = c;
    if (taken) *taken = finish_results(r);
    return i;
}

static Obj take_while(Obj pred, Obj l) {
    Obj rest, taken;
    leading_run(pred, l, true, &rest, &taken, "take-while");
    return taken;
}

static Obj drop_while(Obj pred, Obj l) {
    Obj rest;
    leading_run(pred, l, true, &rest, nullptr, "drop-while");
    return rest;
}

static Obj span(Obj pred, Obj l) {
    Obj rest, taken;
    leading_run(pred, l, true, &rest, &taken, "span");
    return two_values(taken, rest);
}

static Obj list_break(Obj pred, Obj l) {
    Obj rest, taken;
    leading_run(pred, l, false, &rest, &taken, "break");
    return two_values(taken, rest);
}

// ---- association lists ----

static Obj alist_cons(Obj key, Obj datum, Obj alist) { return cons(cons(key, datum), alist); }

// The spine and every association copied.
static Obj alist_copy(Obj alist) {
    long n = check_list(alist, ERR_ARG1, "alist-copy");
    ListBuilder b{IMM_EMPTY_LIST, 0};
    Obj c = alist;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        if (!is_pair(car(c))) signal_error(alist, ERR_ARG1, "alist-copy");
        add_elem(b, cons(car(car(c)), cdr(car(c))));
    }
    return b.head;
}

// (alist-delete key alist [=])
static Obj alist_delete(Obj key, Obj alist, Obj rest) { return delete_from(key, alist, rest, true, "alist-delete"); }

// ---- lists as sets ----
// The equality comes first and is called with an element of the earlier
// list first.

// Whether every element of from (argument from_code) is in into (argument
// into_code), into's element passed first when swapped.
static bool all_in(Obj eq, Obj from, int from_code, Obj into, int into_code, bool swapped, const char* name) {
    long n = check_list(from, from_code, name);
    Obj c = from;
    for (long i = 0; i < n; ++i, c = cdr(c))
        if (!has_member(eq, next_elem(c, from, from_code, name), into, swapped, into_code, name)) return false;
    return true;
}

// Whether every element of a is in b.
static bool subset(Obj eq, Obj a, Obj b, const char* name) { return all_in(eq, a, ERR_ARG2, b, ERR_ARG3, false, name); }

// Whether every element of b is in a, a's element passed first.
static bool superset(Obj eq, Obj a, Obj b, const char* name) { return all_in(eq, b, ERR_ARG3, a, ERR_ARG2, true, name); }

static Obj lset_compare(Obj args, bool both, const char* name) {
    count_args(args, 1, LONG_MAX, name);
    Obj eq = check_procedure(car(args), ERR_ARG1, name);
    for (Obj l = cdr(args); is_pair(l); l = cdr(l)) check_list(car(l), ERR_ARG2, name);
    for (Obj l = cdr(args); is_pair(l) && is_pair(cdr(l)); l = cdr(l)) {
        if (!subset(eq, car(l), car(cdr(l)), name)) return IMM_FALSE;
        if (both && !superset(eq, car(l), car(cdr(l)), name)) return IMM_FALSE;
    }
    return IMM_TRUE;
}

static Obj lset_le(Obj args) { return lset_compare(args, false, "lset<="); }
static Obj lset_eq(Obj args) { return lset_compare(args, true, "lset="); }

// The elements of items not yet in l (compared as (= member item)), consed
// onto its front.
static Obj adjoin_all(Obj eq, Obj l, Obj items, const char* name) {
    long n = check_list(items, ERR_ARG2, name);
    Obj c = items;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj e = next_elem(c, items, ERR_ARG2, name);
        if (!has_member(eq, e, l, true, ERR_ARG2, name)) l = cons(e, l);
    }
    return l;
}

static Obj lset_adjoin(Obj eq, Obj l, Obj elts) {
    check_procedure(eq, ERR_ARG1, "lset-adjoin");
    check_list(l, ERR_ARG2, "lset-adjoin");
    return adjoin_all(eq, l, elts, "lset-adjoin");
}

// The first list whole, then the elements of each later one it lacks, in front.
static Obj lset_union(Obj args) {
    count_args(args, 1, LONG_MAX, "lset-union");
    Obj eq = check_procedure(car(args), ERR_ARG1, "lset-union");
    for (Obj l = cdr(args); is_pair(l); l = cdr(l)) check_list(car(l), ERR_ARG2, "lset-union");
    if (!is_pair(cdr(args))) return IMM_EMPTY_LIST;
    Obj r = car(cdr(args));
    for (Obj l = cdr(cdr(args)); is_pair(l); l = cdr(l)) r = r == IMM_EMPTY_LIST ? car(l) : adjoin_all(eq, r, car(l), "lset-union");
    return r;
}

// The elements x of l1 for which some (all, when every) of the other lists
// hold an element y with (= x y), or none when keep is false.
static Obj lset_filter(Obj eq, Obj l1, Obj lists, bool every, bool keep, const char* name) {
    long n = check_list(l1, ERR_ARG2, name);
    for (Obj l = lists; is_pair(l); l = cdr(l)) check_list(car(l), ERR_ARG3, name);
    ResultList r = start_results();
    Obj c = l1;
    for (long i = 0; i < n; ++i, c = cdr(c)) {
        Obj x = next_elem(c, l1, ERR_ARG2, name);
        bool found = every;
        for (Obj l = lists; is_pair(l) && found == every; l = cdr(l)) found = has_member(eq, x, car(l), false, ERR_ARG3, name);
        if (found == keep) add_result(r, x);
    }
    return finish_results(r);
}

static Obj lset_intersection(Obj eq, Obj l1, Obj lists) {
    check_procedure(eq, ERR_ARG1, "lset-intersection");
    return lset_filter(eq, l1, lists, true, true, "lset-intersection");
}

static Obj lset_difference(Obj eq, Obj l1, Obj lists) {
    check_procedure(eq, ERR_ARG1, "lset-difference");
    return lset_filter(eq, l1, lists, false, false, "lset-difference");
}

static Obj lset_diff_intersection(Obj eq, Obj l1, Obj lists) {
    check_procedure(eq, ERR_ARG1, "lset-diff+intersection");
    Obj diff = lset_filter(eq, l1, lists, false, false, "lset-diff+intersection");
    Obj both = lset_filter(eq, l1, lists, false, true, "lset-diff+intersection");
    return two_values(diff, both);
}

// Folded over the lists: the elements of each in neither it and the
// result so far, the new list's own in front.
static Obj lset_xor(Obj args) {
    count_args(args, 1, LONG_MAX, "lset-xor");
    Obj eq = check_procedure(car(args), ERR_ARG1, "lset-xor");
    for (Obj l = cdr(args); is_pair(l); l = cdr(l)) check_list(car(l), ERR_ARG2, "lset-xor");
    Obj r = IMM_EMPTY_LIST;
    for (Obj l = cdr(args); is_pair(l); l = cdr(l)) {
        Obj b = car(l);
        Obj a_only = lset_filter(eq, r, cons(b, IMM_EMPTY_LIST), false, false, "lset-xor");
        ResultList b_only = start_results();
        for (Obj c = b; is_pair(c); c = cdr(c))
            if (!has_member(eq, car(c), r, true, ERR_ARG2, "lset-xor")) add_result(b_only, car(c));
        r = finish_results(b_only, a_only);
    }
    return r;
}

static const PrimEntry<PK_ARGS1> srfi1_args1[] = {
    {"last-pair", last_pair},
    {"last", list_last},
    {"reverse!", reverse_x},
    {"proper-list?", proper_list_p},
    {"circular-list?", circular_list_p},
    {"dotted-list?", dotted_list_p},
    {"not-pair?", not_pair_p},
    {"null-list?", null_list_p},
    {"first", ordinal<1>},
    {"second", ordinal<2>},
    {"third", ordinal<3>},
    {"fourth", ordinal<4>},
    {"fifth", ordinal<5>},
    {"sixth", ordinal<6>},
    {"seventh", ordinal<7>},
    {"eighth", ordinal<8>},
    {"ninth", ordinal<9>},
    {"tenth", ordinal<10>},
    {"car+cdr", car_plus_cdr},
    {"length+", length_plus},
    {"concatenate", concatenate},
    {"concatenate!", concatenate_x},
    {"unzip1", unzip1},
    {"unzip2", unzip2},
    {"unzip3", unzip3},
    {"unzip4", unzip4},
    {"unzip5", unzip5},
    {"alist-copy", alist_copy},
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
    {"filter!", filter},         // filter's routine: a linear update may copy
    {"remove!", list_remove},    // remove's routine
    {"partition!", partition},   // partition's routine
    {"take!", list_take},        // take's routine
    {"xcons", xcons},
    {"list-tabulate", list_tabulate},
    {"take-right", take_right},
    {"drop-right", drop_right},
    {"drop-right!", drop_right},  // drop-right's routine
    {"split-at", split_at},
    {"split-at!", split_at},      // split-at's routine
    {"append-reverse", append_reverse},
    {"append-reverse!", append_reverse},  // append-reverse's routine
    {"take-while", take_while},
    {"take-while!", take_while},  // take-while's routine
    {"drop-while", drop_while},
    {"span", span},
    {"span!", span},              // span's routine
    {"break", list_break},
    {"break!", list_break},       // break's routine
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> srfi1_args2_opt[] = {
    {"delete-duplicates", delete_duplicates},
    {"delete-duplicates!", delete_duplicates},  // delete-duplicates's routine
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> srfi1_args3[] = {
    {"reduce", reduce},
    {"reduce-right", reduce_right},
    {"alist-cons", alist_cons},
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
    {"delete!", list_delete},         // delete's routine
    {"append-map!", append_map},      // append-map's routine
    {"pair-fold", pair_fold},
    {"pair-fold-right", pair_fold_right},
    {"pair-for-each", pair_for_each},
    {"alist-delete", alist_delete},
    {"alist-delete!", alist_delete},  // alist-delete's routine
    {"lset-adjoin", lset_adjoin},
    {"lset-intersection", lset_intersection},
    {"lset-intersection!", lset_intersection},  // lset-intersection's routine
    {"lset-difference", lset_difference},
    {"lset-difference!", lset_difference},      // lset-difference's routine
    {"lset-diff+intersection", lset_diff_intersection},
    {"lset-diff+intersection!", lset_diff_intersection},  // lset-diff+intersection's routine
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> srfi1_list[] = {
    {"iota", iota},
    {"append!", append_x},
    {"cons*", cons_star},
    {"circular-list", circular_list},
    {"list=", list_eq},
    {"zip", zip},
    {"unfold", unfold},
    {"unfold-right", unfold_right},
    {"lset<=", lset_le},
    {"lset=", lset_eq},
    {"lset-union", lset_union},
    {"lset-union!", lset_union},  // lset-union's routine
    {"lset-xor", lset_xor},
    {"lset-xor!", lset_xor},      // lset-xor's routine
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
