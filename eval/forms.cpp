// The special forms the eval loop hands off: definitions and assignment,
// quasiquote, and the forms that end in a tail position, which return the
// cell whose car the loop tail-evaluates.
#include "../data/data.h"
#include "internal.h"

// ---- the names binding forms bind ----
// The special form names are no variables: a binding of one could never
// be referred to, since the name always reads as its marker.

void special_name_bound(Obj name, Obj marker) {
    signal_error(name, "special form name bound as a variable:", special_names[marker_index(marker)]);
}

[[noreturn]] static void bound_twice(Obj name, Obj marker) {
    signal_error(name, "variable bound twice:", special_names[marker_index(marker)]);
}

// Whether the first n names of the list l hold name.
static bool names_hold(Obj l, long n, Obj name) {
    for (; n > 0; --n, l = cdr(l))
        if (car(l) == name) return true;
    return false;
}

// Checks the name of the binding in the car of the cell c of the list
// bindings, against the names of the bindings before it.
static void check_binding_name(Obj bindings, Obj c, Obj marker) {
    Obj name = car(car(c));
    if (is_form_marker(name)) special_name_bound(name, marker);
    if (!is_symbol_cell(name)) return;
    for (Obj d = bindings; d != c; d = cdr(d))
        if (is_pair(car(d)) && car(car(d)) == name) bound_twice(name, marker);
}

// Checks one name of a binding form whose names so far are the first n of
// the list seen.
static void check_name(Obj name, Obj seen, long n, Obj marker) {
    if (is_form_marker(name)) special_name_bound(name, marker);
    if (is_symbol_cell(name) && names_hold(seen, n, name)) bound_twice(name, marker);
}

// Checks the names of a let's or letrec's bindings, or of a do's, in
// their order. It takes no cells: the check runs again after every
// collection, and the cells an evaluation takes must not depend on when
// the collections came.
static void check_binding_names(Obj bindings, Obj marker) {
    for (Obj c = bindings; is_pair(c); c = cdr(c))
        if (is_pair(car(c))) check_binding_name(bindings, c, marker);  // else the form's own checks report it
}

// Checks a list of names, maybe ending in a rest name.
static void check_name_list(Obj names, Obj marker) {
    long n = 0;
    Obj l = names;
    for (; is_pair(l); l = cdr(l), ++n) check_name(car(l), names, n, marker);
    if (is_cell(l) || is_form_marker(l)) check_name(l, names, n, marker);
}

void check_bound_names(Obj o, Obj marker) {
    if (marker == FORM_LAMBDA) check_name_list(car(o), marker);
    else check_binding_names(car(o), marker);
}

// ---- special forms that never tail-evaluate ----

Obj form_define(Obj o, Obj env) {
    if (!is_list_cell(o)) bad_form(o, ERR_WRONG_NUM_ARGS, FORM_DEFINE);
    Obj target = car(o);
    Obj v = cdr(o);
    while (is_pair(target)) {
        v = cons(cons2(FORM_LAMBDA, cdr(target), v), IMM_EMPTY_LIST);
        target = car(target);
    }
    if (!is_symbol_cell(target)) {
        if (is_form_marker(target)) special_name_bound(target, FORM_DEFINE);
        bad_form(target, ERR_ARG1, FORM_DEFINE);
    }
    if (!is_code_pair(v)) bad_form(v, ERR_WRONG_NUM_ARGS, FORM_DEFINE);
    if (env != IMM_EMPTY_LIST) {  // the body's scan made the slot
        Obj* slot = frame_slot(car(env), target);
        if (!slot) signal_error(target, "not at the start of a body:", "define");
        Obj value = eval_car(v, env);
        store_word(slot, value);
        return IMM_UNSPECIFIED;
    }
    Obj value = eval_car(v, env);
    {
        target = strip_alias(target);  // a macro's top-level definition defines the name itself
        Obj old = symbol_value(target);
        if (is_primitive(old) && primitive_name_cell(old) == symbol_name(target) &&
            is_dialect_builtin(string_chars(symbol_name(target))))
            signal_warning("redefining built-in ", string_chars(symbol_name(target)));
        set_symbol_value(target, value);
    }
    return IMM_UNSPECIFIED;
}

Obj form_set(Obj o, Obj env) {
    if (!is_list_cell(o) || !is_code_pair(cdr(o))) bad_form(o, ERR_ARG1, FORM_SET);
    Obj t = car(o);
    Obj* slot;
    if (is_local_ref(t)) slot = lookup_local(t, env);
    else if (is_global_ref(t)) slot = symbol_value_word(global_ref_symbol(t));
    else if (is_symbol_cell(t)) {
        slot = lookup_variable(o, env);
        if (is_macro(*slot)) keyword_assigned(o, t, env);
    } else {
        signal_eval_error(o, env, t, ERR_ARG1, "set!");
    }
    Obj value = eval_car(cdr(o), env);
    store_word(slot, value);
    return IMM_UNSPECIFIED;
}

Obj form_defined_p(Obj x) {
    Obj o = cdr(x);
    if (!is_list_cell(o)) bad_form(o, ERR_ARG1, FORM_DEFINED_P);
    set_car(x, FORM_QUOTE);
    Obj s = strip_alias(car(o));  // a name a macro wrote asks about the name itself
    Obj ans = make_bool(is_form_marker(s) || (is_symbol_cell(s) && symbol_value(s) != IMM_UNDEFINED));
    set_car(o, ans);
    return ans;
}

static Obj expand_quasiquote_tail(Obj t, Obj env, int depth);

static Obj expand_quasiquote(Obj t, Obj env, int depth) {
    check_stack("quasiquote");
    if (is_immediate(t)) return t;
    if (is_vector(t)) {
        Obj elems = IMM_EMPTY_LIST;
        for (long i = vector_length(t) - 1; i >= 0; --i) elems = cons(vector_elements(t)[i], elems);
        return list_to_vector(expand_quasiquote(elems, env, depth));
    }
    if (!is_code_pair(t)) return t;
    Obj head = car(t);
    if (head == FORM_QUASIQUOTE || head == FORM_UNQUOTE) {
        int d = head == FORM_QUASIQUOTE ? depth + 1 : depth - 1;
        Obj a = cdr(t);
        if (!is_list_cell(a) || !is_code_pair(a) || cdr(a) != IMM_EMPTY_LIST) form_error(a, ERR_ARG1, "quasiquote");
        if (d == 0) return eval_car(a, env);
        return cons2(head, expand_quasiquote(car(a), env, d), IMM_EMPTY_LIST);
    }
    int car_depth = depth;
    if (is_pair(head) && car(head) == FORM_UNQUOTE_SPLICING) {
        Obj a = cdr(head);
        if (!is_list_cell(a)) form_error(head, ERR_ARG1, "quasiquote");
        if (depth - 1 == 0) {
            Obj spliced = eval_car(a, env);
            Obj rest = expand_quasiquote_tail(cdr(t), env, depth);
            return append(cons2(spliced, rest, IMM_EMPTY_LIST));
        }
        car_depth = depth - 1;
    }
    Obj d = expand_quasiquote_tail(cdr(t), env, depth);
    Obj a = expand_quasiquote(head, env, car_depth);
    return cons(a, d);
}

// The tail of a template's list: (a . ,@e), read as (a unquote-splicing e),
// takes e's value as its tail, as (a . ,e) does.
static Obj expand_quasiquote_tail(Obj t, Obj env, int depth) {
    if (!is_code_pair(t) || car(t) != FORM_UNQUOTE_SPLICING) return expand_quasiquote(t, env, depth);
    Obj a = cdr(t);
    if (!is_list_cell(a) || !is_code_pair(a) || cdr(a) != IMM_EMPTY_LIST) form_error(a, ERR_ARG1, "quasiquote");
    if (depth == 1) return eval_car(a, env);
    return cons2(FORM_UNQUOTE_SPLICING, expand_quasiquote(car(a), env, depth - 1), IMM_EMPTY_LIST);
}

Obj form_quasiquote(Obj o, Obj env) {
    if (!is_list_cell(o) || cdr(o) != IMM_EMPTY_LIST) form_error(o, ERR_ARG1, "quasiquote");
    return expand_quasiquote(car(o), env, 1);
}

// Checks every binding of a let before any is rewritten, and the names.
static void check_let_bindings(Obj list) {
    for (Obj c = list; is_cell(c); c = cdr(c)) {
        check_pair(c, ERR_ARG1, "let");
        if (list_length(car(c)) != 2) form_error(c, ERR_ARG1, "let");
        check_binding_name(list, c, FORM_LET);
    }
}

// Rewrites (let [name] ((v i) ...) body ...) in place into a call:
// ((lambda (v ...) body ...) i ...), or for a named let
// ((letrec ((name (lambda (v ...) body ...))) name) i ...).
void rewrite_let(Obj x, Obj o) {
    bool named = is_symbol_cell(car(o));
    if (named && (!is_list_cell(cdr(o)) || !is_list_cell(cdr(cdr(o))))) form_error(o, ERR_ARG1, "let");
    Obj list = named ? car(cdr(o)) : car(o);
    if (list != IMM_EMPTY_LIST && !is_list_cell(list)) form_error(o, ERR_ARG1, "let");
    check_let_bindings(list);
    Obj names = is_cell(list) ? car(list) : IMM_EMPTY_LIST;
    // An interrupt must not leave the form half rewritten.
    bool outer = defer_interrupts();
    for (Obj c = list; is_cell(c); c = cdr(c)) {
        Obj b = car(c);
        Obj next = is_cell(cdr(c)) ? car(cdr(c)) : IMM_EMPTY_LIST;
        set_car(c, car(cdr(b)));
        set_cdr(b, next);
    }
    if (named) {
        Obj name = car(o);
        Obj lambda = cons2(FORM_LAMBDA, names, cdr(cdr(o)));
        set_car(x, cons2(FORM_LETREC, acons(name, cons(lambda, IMM_EMPTY_LIST), IMM_EMPTY_LIST),
                       cons(name, IMM_EMPTY_LIST)));
    } else {
        set_car(x, cons2(FORM_LAMBDA, names, cdr(o)));
    }
    set_cdr(x, list);
    allow_interrupts(outer);
}

Obj unassigned_list(long n) {
    Obj l = IMM_EMPTY_LIST;
    while (n-- > 0) l = cons(IMM_UNDEFINED, l);
    return l;
}

// The binding of a let* or letrec: (name init), checked. A name that is
// no symbol would make a frame whose names are a list over one value (a
// special form's name is reported by the caller).
Obj checked_binding(Obj c, Obj o, Obj marker) {
    if (!is_pair(c)) bad_form(o, ERR_ARG1, marker);
    Obj b = car(c);
    if (!is_pair(b) || !is_symbol(car(b)) || !is_code_pair(cdr(b))) bad_form(o, ERR_ARG1, marker);
    return b;
}

// The clause tail r = (receiver) of a => clause applied to the value t.
static TailCall apply_receiver(Obj x, Obj r, Obj t, Obj env, Obj marker) {
    if (!is_list_cell(r) || !is_code_pair(r)) bad_form(r, ERR_ARG3, marker);
    return call_receiver(x, eval_car(r, env), t, env);
}

TailCall call_receiver(Obj x, Obj proc, Obj t, Obj env) {
    if (is_immediate(proc)) wrong_type_to_apply(x, env, proc);
    if (!is_closure(proc)) return {0, env, call_procedure(proc, 1, t, IMM_UNDEFINED, IMM_EMPTY_LIST, x, env)};
    check_closure_args(proc, list_of_empty, x, env);
    Obj frame = acons(car(closure_code(proc)), cons(t, IMM_EMPTY_LIST), closure_env(proc));
    return {0, frame, 0, proc};
}

// Each test runs once and its value t is reused, as the result of a clause without a body or as
// the argument of a => receiver.
TailCall form_cond(Obj x, Obj o, Obj env) {
    for (Obj cl = o; is_cell(cl); cl = cdr(cl)) {
        if (!is_pair(cl)) bad_form(cl, ERR_ARG1, FORM_COND);
        Obj clause = car(cl);
        if (!is_list_cell(clause) || !is_code_pair(clause)) bad_form(clause, ERR_ARG1, FORM_COND);
        Obj t = eval_car(clause, env);
        if (t == IMM_FALSE) continue;
        Obj b = cdr(clause);
        if (b == IMM_EMPTY_LIST) return {0, env, t};
        if (!is_list_cell(b) || !is_code_pair(b)) bad_form(b, ERR_ARG2, FORM_COND);
        if (car(b) != FORM_ARROW) return {body_head(b, env, FORM_COND), env, 0};
        return apply_receiver(x, cdr(b), t, env, FORM_COND);
    }
    return {0, env, IMM_UNSPECIFIED};
}

// The key is evaluated once, and a => receiver gets the key itself, not the list memv found: (case
// 3 ((1 2) 0) ((3) => f)) calls f with 3.
TailCall form_case(Obj x, Obj o, Obj env) {
    if (!is_list_cell(o)) bad_form(x, ERR_ARG1, FORM_CASE);
    Obj k = eval_car(o, env);
    for (Obj cl = cdr(o); is_cell(cl); cl = cdr(cl)) {
        if (!is_pair(cl)) bad_form(cl, ERR_ARG1, FORM_CASE);
        Obj clause = car(cl);
        if (!is_list_cell(clause) || !is_pair(clause)) bad_form(clause, ERR_ARG1, FORM_CASE);
        if (car(clause) == FORM_ELSE || memv(k, car(clause)) != IMM_FALSE) {
            if (!is_list_cell(cdr(clause))) bad_form(clause, ERR_ARG1, FORM_CASE);
            if (car(cdr(clause)) == FORM_ARROW) return apply_receiver(x, cdr(cdr(clause)), k, env, FORM_CASE);
            return {body_head(cdr(clause), env, FORM_CASE), env, 0};
        }
    }
    return {0, env, IMM_UNSPECIFIED};
}

// let without bindings, let* and letrec: the frames, then the body.
TailCall form_let(Obj first, Obj o, Obj env) {
    if (is_immediate(car(o))) {  // no bindings: a new empty frame
        if (is_form_marker(car(o)) && first == FORM_LET) special_name_bound(car(o), FORM_LET);  // a named let's name
        if (car(o) != IMM_EMPTY_LIST) form_error(o, ERR_ARG1, "let");
        env = acons(IMM_EMPTY_LIST, IMM_EMPTY_LIST, env);
        Obj body = cdr(o);
        if (!is_list_cell(body)) form_error(body, ERR_ARG2, "let");
        ready_body(o, env);
        return {body_head(cdr(o), env, FORM_LET), env, 0};
    }
    if (!is_list_cell(cdr(o))) bad_form(o, ERR_ARG1, first);
    env = binding_frames(first, o, env, [](long, Obj b, Obj frame) { return eval_car(cdr(b), frame); });
    ready_body(o, env);
    return {body_head(cdr(o), env, first), env, 0};
}

namespace {
// A do's parts run by the list evaluator.
struct ListDo {
    Obj o;
    Obj init(long, Obj b, Obj env) { return eval_car(cdr(b), env); }
    bool test(Obj env) { return is_true(eval_car(car(cdr(o)), env)); }
    void statements(Obj env) {
        for (Obj b = cdr(cdr(o)); is_list_cell(b); b = cdr(b))
            if (is_cell_pointer(car(b))) eval_statement(car(b), env);
    }
    Obj step(long, Obj holder, Obj env) { return eval_car(holder, env); }
};
}  // namespace

TailCall form_do(Obj o, Obj env) {
    ListDo ev = {o};
    env = do_loop(o, env, ev);
    Obj tc = car(cdr(o));
    if (cdr(tc) == IMM_EMPTY_LIST) return {0, env, IMM_UNSPECIFIED};
    return {body_head(cdr(tc), env, FORM_DO), env, 0};
}
