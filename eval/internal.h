// What the eval loop and the special forms share: shape tests of code,
// the error reports of calls and forms, and the tail-call protocol.
#pragma once
#include "../storage/signal.h"
#include "../storage/storage.h"
#include "eval.h"

[[noreturn]] inline void wrong_type_to_apply(Obj expr, Obj env, Obj obj) {
    signal_eval_error(expr, env, obj, "Wrong type to apply: ", "");
}

[[noreturn]] inline void wrong_num_args(Obj expr, Obj env, Obj proc) {
    signal_eval_error(expr, env, proc, ERR_WRONG_NUM_ARGS, "");
}

// Malformed special form: the form's printed name as the procedure name.
[[noreturn]] inline void bad_form(Obj obj, int code, Obj marker) {
    signal_error(obj, code, special_names[marker_index(marker)]);
}

// Checks a closure's formals against the argument expressions a.
inline __attribute__((always_inline)) void check_closure_args(Obj proc, Obj a, Obj x, Obj env) {
    Obj f = car(closure_code(proc));
    while (is_cell(f)) {
        if (!is_pair(f)) break;  // a rest parameter takes the others
        if (!is_list_cell(a)) wrong_num_args(x, env, proc);
        f = cdr(f);
        a = cdr(a);
    }
    if (is_cell(f))
        while (is_list_cell(a)) a = cdr(a);
    if (a != IMM_EMPTY_LIST) wrong_num_args(x, env, proc);
}

// The eval loop's start-up, once the arithmetic primitives exist: finds the
// fast-path primitives and sets the collection hook that clears the
// call-site cache (eval.cpp).
void init_eval_loop();
// Registers the c[ad]+r accessors (cxr.cpp).
void register_cxr_primitives();
// Registers values, dynamic-wind and the other control primitives (control.cpp).
void register_control_primitives();
// Registers eval and the environment specifiers (environments.cpp).
void register_environment_primitives();
// Binds import, define-library and r7rs-mode? (library.cpp).
void init_libraries();

// Evaluates every element of body b but the last; returns the last cell,
// whose car the caller tail-evaluates. marker names the form in reports.
Obj body_head(Obj b, Obj env, Obj marker);

// Evaluates the expression cell e for its effect. May allocate, may signal.
void eval_statement(Obj e, Obj env);

// Extends env's innermost frame with the names body b defines, expanding
// the macro uses at its level first. May allocate, may signal.
void scan_body(Obj b, Obj env);
// Readies the body of the lambda (formals . body) evaluated in env for
// its definitions: a lone begin of them is spliced into the body, a lone
// define gets the unspecified value after it, as its value was, and a body
// that defines after a first form that starts no scan gets an empty
// (begin) in front. May allocate.
void prepare_lambda_body(Obj o, Obj env);
// The slot of sym in the frame, or null.
Obj* frame_slot(Obj frame, Obj sym);
// Whether a body whose first element is e may hold definitions to bind
// before it runs: e is a define, a begin, or a call not yet run (maybe a
// macro use).
inline bool may_define(Obj e) {
    if (!is_cell_pointer(e)) return false;
    Obj h = car(e);
    return h == FORM_DEFINE || h == FORM_BEGIN || is_symbol_cell(h);
}
// prepare_lambda_body where it may have work: a lone begin or define, or a
// body whose first form starts no scan. o is (formals-or-bindings . body), body a list.
inline void ready_body(Obj o, Obj env) {
    Obj b = cdr(o);
    if (cdr(b) == IMM_EMPTY_LIST ? is_pair(car(b)) && (car(car(b)) == FORM_BEGIN || car(car(b)) == FORM_DEFINE)
                                 : !may_define(car(b)))
        prepare_lambda_body(o, env);
}

// Calls a primitive or continuation with n evaluated arguments p, q and,
// for n = 3, the unevaluated rest a. x is the call, for error reports.
Obj call_procedure(Obj proc, int n, Obj p, Obj q, Obj a, Obj x, Obj env);

// A form that ends in a tail position gives the cell whose car is to be
// tail-evaluated, in env; holder 0 means value is the form's result.
struct TailCall {
    Obj holder;
    Obj env;
    Obj value;
};

// The special forms that the loop hands off (forms.cpp).
Obj form_define(Obj o, Obj env);
Obj form_set(Obj o, Obj env);
Obj form_defined_p(Obj x);
Obj form_quasiquote(Obj o, Obj env);
void rewrite_let(Obj x, Obj o);
TailCall form_cond(Obj x, Obj o, Obj env);
TailCall form_case(Obj x, Obj o, Obj env);
TailCall form_let(Obj first, Obj o, Obj env);
TailCall form_do(Obj o, Obj env);
