// apply, map and for-each: calling procedures on evaluated arguments, the
// way host routines call back into Scheme.
#include <cstdio>

#include "../data/data.h"
#include "../io/io.h"
#include "../storage/signal.h"
#include "internal.h"

// ---- reports of calls that do not suit their procedure ----

// A closure from no file (typed at the prompt, made by a macro) is named by
// a global bound to it, found by a search that only reports make.
Obj procedure_name(Obj proc) {
    if (!is_closure(proc)) return FORM_LAMBDA;
    Obj place = closure_place(proc);
    if (place != IMM_FALSE) return is_symbol_cell(vector_elements(place)[0]) ? vector_elements(place)[0] : FORM_LAMBDA;
    if (Obj sym = symbol_bound_to(proc)) return sym;
    return FORM_LAMBDA;
}

const char* procedure_name_text(Obj proc, const char* anonymous) {
    if (is_continuation(proc)) return "continuation";
    if (is_primitive(proc)) return primitive_name(proc);
    Obj name = procedure_name(proc);
    return is_symbol_cell(name) ? string_chars(symbol_name(name)) : anonymous;
}

void note_arity(const char* name, const Arity* shapes, int count, long given) {
    char text[ERROR_DETAIL_CHARS];
    std::size_t room = sizeof text;
    std::size_t at = std::size_t(std::snprintf(text, room, "procedure %.100s takes ", name));
    bool plural = count > 1;
    for (int i = 0; i < count && at < room; ++i) {
        const char* sep = i == 0 ? "" : i + 1 == count ? " or " : ", ";
        at += std::size_t(std::snprintf(text + at, room - at, "%s%s%ld", sep, shapes[i].rest ? "at least " : "",
                                        shapes[i].count));
        plural = plural || shapes[i].rest || shapes[i].count != 1;
    }
    if (at < room) at += std::size_t(std::snprintf(text + at, room - at, plural ? " arguments" : " argument"));
    if (at < room) {
        if (given < 0) std::snprintf(text + at, room - at, ", given an improper list of them");
        else std::snprintf(text + at, room - at, ", given %ld", given);
    }
    note_error_detail(text);
}

Arity formals_arity(Obj formals) {
    long n = 0;
    for (; is_pair(formals); formals = cdr(formals)) ++n;
    return {n, formals != IMM_EMPTY_LIST};
}

// What a call of proc, no closure, takes: by the kind of primitive, or
// one argument for a continuation. Returns how many shapes it filled.
static int primitive_arity(Obj proc, Arity* shapes) {
    switch (is_continuation(proc) ? unsigned(PK_ARGS1) : type_code(proc)) {
    case PK_ARGS0: shapes[0] = {0, false}; return 1;
    case PK_ARGS1: case PK_CXR_OR_MATH: shapes[0] = {1, false}; return 1;
    case PK_ARGS2: case PK_ARGS2_SWAPPED: shapes[0] = {2, false}; return 1;
    case PK_ARGS3: shapes[0] = {3, false}; return 1;
    case PK_ARGS1_OPT: shapes[0] = {0, false}; shapes[1] = {1, false}; return 2;
    case PK_ARGS2_OPT: shapes[0] = {1, false}; shapes[1] = {2, false}; return 2;
    case PK_ARGS2_REST: shapes[0] = {2, true}; return 1;
    default: shapes[0] = {0, true}; return 1;
    }
}

// The number of arguments in the list args, or -1 when it is improper.
static long count_args(Obj args) {
    long n = 0;
    for (; is_list_cell(args); args = cdr(args)) ++n;
    return args == IMM_EMPTY_LIST ? n : -1;
}

void note_call_arity(Obj proc, long given) {
    Arity shapes[2];
    int count = 1;
    if (is_closure(proc)) shapes[0] = formals_arity(car(closure_code(proc)));
    else count = primitive_arity(proc, shapes);
    note_arity(procedure_name_text(proc, "lambda"), shapes, count, given);
}

void wrong_num_args(Obj expr, Obj env, Obj proc, Obj args) {
    note_call_arity(proc, count_args(args));
    signal_eval_error(expr, env, proc, ERR_WRONG_NUM_ARGS, "");
}

[[noreturn]] static void apply_wna(Obj proc, long given) {
    note_call_arity(proc, given);
    signal_error(proc, ERR_WRONG_NUM_ARGS, "apply");
}

// Runs a closure's body on an argument list, checking the count first.
static Obj apply_closure(Obj proc, Obj args) {
    Obj code = closure_code(proc);
    Obj f = car(code);
    for (Obj a = args;; a = cdr(a), f = cdr(f)) {
        if (!is_cell(a)) {
            if (is_pair(f)) apply_wna(proc, count_args(args));  // too few
            break;
        }
        if (is_immediate(f)) apply_wna(proc, count_args(args));  // too many
        if (!is_pair(f)) break;                // a rest parameter takes the others
    }
    return run_closure_body(proc, acons(car(code), args, closure_env(proc)));
}

// Host routines call closures often (sorting, hash tables, mapping): the
// argument list is built as the frame needs it, with no spreading.
Obj apply1(Obj proc, Obj v) {
    if (is_closure(proc)) return apply_closure(proc, cons(v, IMM_EMPTY_LIST));
    return apply(proc, v, list_of_empty);
}

Obj apply2(Obj proc, Obj a, Obj b) { return apply_list(proc, cons2(a, b, IMM_EMPTY_LIST)); }

// A fresh copy of the proper list l.
static Obj copy_list(Obj l) {
    if (l == IMM_EMPTY_LIST) return l;
    Obj head = cons(car(l), IMM_EMPTY_LIST);
    Obj tail = head;
    for (l = cdr(l); l != IMM_EMPTY_LIST; l = cdr(l)) {
        Obj c = cons(car(l), IMM_EMPTY_LIST);
        set_cdr(tail, c);
        tail = c;
    }
    return head;
}

// Splices the final list argument onto the ones before it. Returns false
// when the arguments do not form a proper list. The list given as rest is
// never changed, and with copy set no cell of the result is the program's:
// the spread list may become a frame or a rest list, which the callee may
// change, and the caller's list must not change with it.
static bool spread(Obj& first, Obj& rest, bool copy) {
    if (rest == IMM_EMPTY_LIST) {
        if (first == IMM_EMPTY_LIST) {
            first = IMM_UNDEFINED;
            return true;
        }
        if (!is_pair(first) || list_length(first) < 0) return false;
        rest = copy ? copy_list(cdr(first)) : cdr(first);
        first = car(first);
        return true;
    }
    if (list_length(rest) < 0) return false;
    Obj last = rest;
    while (cdr(last) != IMM_EMPTY_LIST) last = cdr(last);
    if (list_length(car(last)) < 0) return false;
    Obj tail = copy ? copy_list(car(last)) : car(last);
    if (last == rest) {
        rest = tail;
        return true;
    }
    // the arguments between first and the list, then the list's elements
    Obj head = cons(car(rest), IMM_EMPTY_LIST);
    Obj end = head;
    for (Obj c = cdr(rest); c != last; c = cdr(c)) {
        Obj next = cons(car(c), IMM_EMPTY_LIST);
        set_cdr(end, next);
        end = next;
    }
    set_cdr(end, tail);
    rest = head;
    return true;
}

// Whether a call of proc may keep or change its argument list: a closure
// makes it its frame, and the primitives that take a list get it whole.
static bool takes_list(Obj proc) {
    if (is_closure(proc)) return true;
    unsigned tc = type_code(proc);
    return tc == PK_LIST || tc == PK_ARGS2_REST;
}

// apply, the spread list copied when copy is set.
static Obj apply_spread(Obj proc, Obj first, Obj rest, bool copy) {
    if (is_immediate(proc)) signal_error(proc, ERR_ARG1, "apply");
    if (!spread(first, rest, copy)) apply_wna(proc, -1);
    bool none = first == IMM_UNDEFINED && rest == IMM_EMPTY_LIST;
    long count = none ? 0 : 1 + list_length(rest);
    if (is_closure(proc)) return apply_closure(proc, none ? IMM_EMPTY_LIST : cons(first, rest));
    // This switch takes counts the evaluator's (call_procedure) refuses, on
    // purpose: a missing argument arrives as IMM_UNDEFINED and extra ones
    // past what PK_ARGS3 and PK_ARGS2_OPT take are ignored, so
    // (apply null? '()) is #f while (null?) is a wrong number of arguments.
    // Both behaviours are the dialect's; do not make one switch match the other.
    unsigned tc = type_code(proc);
    void* f = primitive_routine(proc);
    switch (tc) {
    case PK_ARGS0:
        if (count == 0) return reinterpret_cast<Prim0>(f)();
        break;
    case PK_ARGS1:
    case PK_ARGS1_OPT:
        if (count <= 1) return reinterpret_cast<Prim1>(f)(first);
        break;
    case PK_CXR_OR_MATH:
        if (count <= 1) return call_cxr_or_math(proc, first);
        break;
    case PK_ARGS3:
        if (count >= 3) return reinterpret_cast<Prim3>(f)(first, car(rest), car(cdr(rest)));
        break;
    case PK_ARGS2:
        if (count == 2) return reinterpret_cast<Prim2>(f)(first, car(rest));
        break;
    case PK_ARGS2_SWAPPED:
        if (count == 2) return reinterpret_cast<Prim2>(f)(car(rest), first);
        break;
    case PK_ARGS2_OPT:
        return reinterpret_cast<Prim2>(f)(first, count >= 2 ? car(rest) : IMM_UNDEFINED);
    case PK_LIST:
        return reinterpret_cast<Prim1>(f)(none ? IMM_EMPTY_LIST : cons(first, rest));
    case PK_ARGS2_REST:
        if (count >= 2) return reinterpret_cast<Prim3>(f)(first, car(rest), cdr(rest));
        break;
    case PK_ASSOC: {
        Prim2 g = reinterpret_cast<Prim2>(f);
        if (rest == IMM_EMPTY_LIST) return g(first, IMM_UNDEFINED);
        Obj acc = first;
        for (Obj c = rest; is_cell(c); c = cdr(c)) {
            check_pair(c, ERR_ARG2, "apply");
            acc = g(acc, car(c));
        }
        return acc;
    }
    case TC_CONTINUATION:
        if (count <= 1) resume_continuation(proc, first);
        break;
    default:
        signal_error(proc, ERR_ARG1, "apply");
    }
    apply_wna(proc, count);
}

Obj apply(Obj proc, Obj first, Obj rest) { return apply_spread(proc, first, rest, !is_immediate(proc) && takes_list(proc)); }

Obj apply_list(Obj proc, Obj args) {
    if (is_closure(proc)) return apply_closure(proc, args);
    return apply_spread(proc, args, IMM_EMPTY_LIST, false);
}

Obj apply0(Obj proc) { return apply(proc, IMM_EMPTY_LIST, IMM_EMPTY_LIST); }

// Shared walk of map and for-each; collects the results when keep is set.
// Its state is in its own frame and the results pile up as a ResultList
// keeps them, so a continuation that comes back into proc resumes the walk
// where it was and never changes what an earlier return gave. Several lists
// keep their current tails on the C stack, or past WALK_LISTS_KEPT in a
// list made afresh at every step.
static Obj map_walk(Obj proc, Obj list1, Obj lists, bool keep, const char* name) {
    if (list1 == IMM_EMPTY_LIST) return list1;
    if (is_immediate(list1)) signal_error(list1, ERR_ARG1, name);
    ResultList b = start_results();
    if (lists == IMM_EMPTY_LIST) {
        // A map over a circular list would pile up results until memory
        // ran out: a slow pointer, one cdr for every two, finds the cycle.
        Obj slow = list1;
        bool step = false;
        for (Obj c = list1; is_cell(c); c = cdr(c)) {
            check_pair(c, ERR_ARG2, name);
            Obj v = apply(proc, car(c), list_of_empty);
            if (keep) {
                add_result(b, v);
                if ((step = !step) == false) {
                    slow = cdr(slow);
                    if (slow == cdr(c)) signal_error(list1, ERR_ARG1, name);
                }
            }
        }
        return finish_results(b);
    }
    Obj more = cons(list1, lists);
    long n = list_length(more);
    if (n < 0) signal_error(lists, ERR_ARG2, name);
    Obj kept[WALK_LISTS_KEPT];
    if (n <= WALK_LISTS_KEPT) {
        long i = 0;
        for (Obj l = more; l != IMM_EMPTY_LIST; l = cdr(l)) kept[i++] = car(l);
    }
    for (;;) {
        Obj args = IMM_EMPTY_LIST;
        if (n <= WALK_LISTS_KEPT) {
            for (long i = n - 1; i >= 0; --i) {
                Obj l = kept[i];
                if (is_immediate(l) || !is_pair(l)) return finish_results(b);
                args = cons(car(l), args);
                kept[i] = cdr(l);
            }
        } else {
            ResultList elems = start_results(), tails = start_results();
            for (Obj t = more; t != IMM_EMPTY_LIST; t = cdr(t)) {
                Obj l = car(t);
                if (is_immediate(l) || !is_pair(l)) return finish_results(b);
                add_result(elems, car(l));
                add_result(tails, cdr(l));
            }
            more = finish_results(tails);
            args = finish_results(elems);
        }
        Obj v = apply_list(proc, args);
        if (keep) add_result(b, v);
    }
}

static Obj map(Obj proc, Obj list1, Obj lists) { return map_walk(proc, list1, lists, true, "map"); }

static Obj for_each(Obj proc, Obj list1, Obj lists) {
    map_walk(proc, list1, lists, false, "for-each");
    return IMM_UNSPECIFIED;
}

static Obj procedure_p(Obj x) { return make_bool(is_procedure(x)); }

static const PrimEntry<PK_ARGS1> apply_args1[] = {
    {"procedure?", procedure_p},
    {"call-with-current-continuation", capture_continuation},
    {"call/cc", capture_continuation},  // same routine
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_REST> apply_rest[] = {
    {"apply", apply},
    {"map", map},
    {"map!", map},          // map's routine: a linear update may copy
    {"map-in-order", map},  // map's routine, which goes from the left
    {"for-each", for_each},
    {nullptr, nullptr},
};

void register_eval_primitives() {
    register_cxr_primitives();
    register_primitives(apply_args1);
    register_primitives(apply_rest);
    register_control_primitives();
    register_environment_primitives();
    init_eval_loop();
    init_macros();
    init_derived_forms();
    init_testing();
    init_libraries();
}
