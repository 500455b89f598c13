// What the files of eval/ share and no other folder calls: environments
// and variable lookup, macros and aliases, continuations and winds, shape
// tests of code, the error reports of calls and forms, and the tail-call
// protocol.
#pragma once
#include "../numbers/numbers.h"
#include "../storage/prims.h"
#include "../storage/signal.h"
#include "../storage/storage.h"
#include "eval.h"

// ---- primitives ----
// Calls a c[ad]+r accessor or a double function on v. May allocate, may signal.
Obj cxr_or_math(Obj prim, Obj v);
// The same, car and cdr of a pair taken at once: their paths are 2 and 3
// (see cxr.cpp). May allocate, may signal.
inline Obj call_cxr_or_math(Obj prim, Obj v) {
    Obj path = cdr(prim);
    if (path <= 3 && is_pair(v)) return path & 1 ? cdr(v) : car(v);
    return cxr_or_math(prim, v);
}

// ---- environments ----
// Reports a memoized reference that no longer fits its frames. Signals.
[[noreturn]] void damaged_environment(Obj ref);
// Address of a memoized local variable's slot. Never follows a word that
// is not a cell: a reference that no longer fits its frames is reported.
inline __attribute__((always_inline)) Obj* lookup_local(Obj ref, Obj env) {
    if ((ref >> 8) == 0) {  // the first variable of the innermost frame
        Obj v = cdr(car(env));
        if (!is_cell(v)) damaged_environment(ref);
        return car_word(v);
    }
    for (unsigned d = local_ref_depth(ref); d > 0; --d) {
        env = cdr(env);
        if (!is_cell(env)) damaged_environment(ref);
    }
    Obj c = car(env);
    for (unsigned p = local_ref_pos(ref); p > 0; --p) {
        c = cdr(c);
        if (!is_cell(c)) damaged_environment(ref);
    }
    if (local_ref_rest(ref)) return cdr_word(c);
    Obj v = cdr(c);
    if (!is_cell(v)) damaged_environment(ref);
    return car_word(v);
}
// Address of the slot of the symbol in car(cell); memoizes car(cell). May signal.
Obj* lookup_variable(Obj cell, Obj env);
// eval_car for a symbol or an expression cell. May allocate, may signal.
Obj eval_car_cell(Obj cell, Obj env);
// Value of the expression in car(cell), memoizing a symbol there. May allocate, may signal.
inline Obj eval_car(Obj cell, Obj env) {
    Obj x = car(cell);
    if (is_local_ref(x)) return *lookup_local(x, env);
    if (is_immediate(x)) return x;
    if (x & 1) return symbol_value(global_ref_symbol(x));
    return eval_car_cell(cell, env);
}

// ---- calls shared by the eval loop and decoded bodies (eval.cpp) ----
// The stack pointer, read without making the frame keep a frame pointer.
inline char* stack_pointer() {
#if defined(__x86_64__)
    char* sp;
    asm("mov %%rsp, %0" : "=r"(sp));
    return sp;
#else
    return static_cast<char*>(__builtin_frame_address(0));
#endif
}

// The eval loop's own test, reporting the expression x in env.
inline void check_eval_stack(Obj x, Obj env) {
    if (stack_pointer() < stack_limit) signal_eval_error(x, env, IMM_UNDEFINED, "stack overflow", "");
}


// Whether a typed cell in code, the low 7 bits of its first word c,
// evaluates to itself: vectors, strings and the extended cells (flonums,
// ports, ...); the other typed cells are no expressions.
inline bool self_evaluating_type(unsigned c) {
    return c == TC_VECTOR || c == TC_STRING || c == TC_EXTENDED || c == TC_UNUSED;
}

// The primitives whose calls on two fixnums the evaluator computes itself,
// and on two reals through inexact_fast, which takes them in this order.
enum FastOp { FAST_ADD, FAST_SUB, FAST_MUL, FAST_LT, FAST_GT, FAST_EQ, FAST_LE, FAST_GE, FAST_COUNT };
static_assert(int(FAST_MUL) == int(FNUM_MUL) && int(FAST_GE) == int(FNUM_GE));
extern Obj fast_prims[FAST_COUNT];

// A list consed front to back from n values, for an argument list whose
// cells a continuation has linked already (below).
struct Spine {
    Obj head;
    Obj tail;
};
Spine fresh_spine(const Obj* vals, long n);

// Links the cell of the value v behind tail, the last cell of the list
// args, which holds the n values vals (below); returns the new cell, or v
// itself when it is the rest of the list.
inline __attribute__((always_inline)) Obj link_arg(Obj v, const Obj* vals, long n, Obj tail, Obj& args, bool rest = false) {
    if (__builtin_expect(cdr(tail) != IMM_EMPTY_LIST, 0)) {  // a continuation came back
        Spine s = fresh_spine(vals, n);
        args = s.head;
        tail = s.tail;
    }
    Obj cell = rest ? v : cons(v, IMM_EMPTY_LIST);
    as_cell(tail)->cdr = cell;  // a cell of this list: no store to note
    return cell;
}

Obj call_procedure(Obj proc, int n, Obj p, Obj q, Obj a, Obj x, Obj env);
// proc, which needs no eval loop, on the value p of the call x's argument.
inline Obj call_one(Obj proc, Obj p, Obj x, Obj env) {
    unsigned tc = type_code(proc);
    if (tc == PK_ARGS1) return reinterpret_cast<Prim1>(primitive_routine(proc))(p);
    if (tc == PK_CXR_OR_MATH) return call_cxr_or_math(proc, p);
    return call_procedure(proc, 1, p, IMM_UNDEFINED, IMM_EMPTY_LIST, x, env);
}


// For a tree that leaves the loop what it does not run itself: the body
// of the closure proc in its frame, without a tree; the expression x of
// the body of proc in env, in a tail position. Both run as parts of the
// call of proc, in its record of active calls. May allocate, may signal.
Obj run_list_body(Obj code, Obj frame, Obj proc);
Obj run_body_expr(Obj x, Obj env, Obj proc);
// The closure of the lambda form whose operands are o, made in env as the
// loop makes it. May allocate, may signal.
Obj eval_lambda(Obj o, Obj env);

// ---- decoded bodies (nodes.cpp) ----
// A body's record: its call count and, from its second call on, the tree
// decoded from its list code.
struct Node;
struct Chunk;
struct BodyEntry {
    Obj body;
    unsigned calls, retry;  // calls so far, and the count to decode at
    Node* root;
    Chunk* chunks;  // the nodes, and only nodes
    Chunk* arrays;  // the statement lists of bodies
};
// Whether bodies are decoded in this session (KAV_NODES=off says no).
extern bool nodes_enabled;
// Counts collections: a call site's record of its callee is good only in
// the epoch it was made in, since cells freed since may come back.
extern unsigned node_epoch;
// The record of the body list body, made at its first call; null when
// decoding is off or no memory was free. Neither allocates cells nor signals.
BodyEntry* body_entry(Obj body);
// The tree of e's body, decoded now that its calls have come to e->retry;
// null when it stays with the list evaluator. Neither allocates cells nor
// signals, but for a pending interrupt.
Node* decode_body(BodyEntry* e);
// The tree to run the body of e with, or null while the list evaluator
// runs it; counts the call.
inline Node* body_tree(BodyEntry* e) {
    if (__builtin_expect(e->root != nullptr, 1)) return e->root;
    if (++e->calls < e->retry) return nullptr;
    return decode_body(e);
}
// Runs the tree t in the frame env: the value, or 0 when a call in a tail
// position is left to the caller in tail_request. May allocate, may signal.
Obj run_tree(Node* t, Obj env);
// A call left for the caller: the closure proc (with its body's record) in
// its frame env, or, when proc is 0, the expression x in env. With keep
// set, proc is a lambda applied where it stands, whose body is part of the
// call running it: the record of active calls stays as it is.
struct TailRequest {
    Obj x, env, proc;
    BodyEntry* entry;
    bool keep;
};
extern TailRequest tail_request;
// Notes that a program may hold the cells of code under x (pairs and
// vectors): no tree reads them from now on. Neither allocates cells nor
// signals, but for a pending interrupt.
void expose_code(Obj x);
// The decoding's start-up: the switch and the collector's hooks.
void init_nodes();

// ---- macros ----
// An expander: the expansion of the use x (a pair) of macro in env; it
// must not change x, which is rewritten with the result. May allocate, may signal.
using SyntaxExpander = Obj (*)(Obj x, Obj env, Obj macro);
// Binds name globally to a built-in syntax written in C++. May allocate.
void define_builtin_syntax(const char* name, SyntaxExpander expander);
// The expander of every macro whose transformer is a syntax-rules form
// (syntax_rules.cpp). May allocate, may signal.
Obj syntax_rules_expand(Obj x, Obj env, Obj macro);
// A macro record of the keyword name and a transformer. May allocate.
Obj make_macro(Obj name, Obj transformer);
Obj macro_name(Obj macro);
Obj macro_transformer(Obj macro);
inline bool is_macro(Obj x) { return is_record_of(x, REC_MACRO); }
// Expands the use x of macro in place and returns x. May allocate, may signal.
Obj expand_macro_use(Obj macro, Obj x, Obj env);
// The same for a use at a body's level, whose definitions the body binds.
Obj expand_macro_in_body(Obj macro, Obj x, Obj env);
// The expansion e, or (let () . forms) when e is a begin of definitions
// met outside a body's scan, so they bind in a frame of their own. May allocate.
Obj local_definitions(Obj e, Obj env);
// Signals that the keyword in cell (memoized from sym) was used as a variable.
[[noreturn]] void keyword_as_variable(Obj cell, Obj sym, Obj env);
// Signals that set! in the form (set! . cell) assigns the keyword sym.
[[noreturn]] void keyword_assigned(Obj cell, Obj sym, Obj env);
// Signals that the call x reached macro through an operator memoized
// while it named a procedure.
[[noreturn]] void macro_called(Obj x, Obj env, Obj macro);

// ---- aliases (renamed template symbols) ----
// Whether x is an alias.
bool is_alias(Obj x);
// The symbol an alias stands for, and the frames around its macro's definition.
Obj alias_symbol(Obj alias);
long alias_depth(Obj alias);
// An alias of sym for a macro defined with depth frames around it. May allocate.
Obj make_alias(Obj sym, long depth);
// The symbol behind any chain of aliases (x itself when not an alias).
Obj strip_alias(Obj x);
// d without aliases: d itself when it holds none, else a copy. May allocate, may signal.
Obj strip_syntax(Obj d);
// The number of frames of env, and env without its innermost frames past depth.
long env_depth(Obj env);
Obj env_at_depth(Obj env, long depth);
// The slot sym names in env, memoizing nothing (a global's value word when
// no frame binds it).
Obj* binding_slot(Obj sym, Obj env);
// Signals an error whose text shows form in full. Never returns.
[[noreturn]] void signal_form_error(Obj form, const char* text, const char* name);
// Binds the macro keywords; called once at start-up. May allocate.
void init_macros();
void init_derived_forms();
// A primitive under name, which is left unbound so that no program can
// name it. Start-up only. May allocate.
Obj hidden_primitive(const char* name, unsigned kind, void* routine);
// A reference, for an expansion's code, to the procedure proc through a
// symbol no program can rebind, printed as proc's name. May allocate.
Obj private_procedure_ref(Obj proc);
// SRFI 64's forms and runner (testing.cpp). May allocate.
void init_testing();
// thunk called under a guard that hands any condition it raises to
// handler, whose value is then the result. May allocate, may signal.
Obj call_guarded(Obj thunk, Obj handler);

// ---- libraries ----
// The symbol whose value cell holds what the global sym stands for: the
// library's own when sym was imported at top level, else sym.
inline Obj imported_binding(Obj sym) {
    Obj v = symbol_value(sym);
    return is_record_of(v, REC_IMPORT) ? record_field(v, 0) : sym;
}

// Whether the library name is built in, defined, or found as a file. May allocate.
bool library_available(Obj name);
// The names the import sets give, each (name binding . library), once
// their libraries are read and readied; *open when the sets also give
// every global name as itself. May allocate, may signal.
Obj import_set_bindings(Obj sets, bool* open);
// code renamed in place by the names of *map, where a name not there is
// itself when open, else a new unbound name added to *map. May allocate.
Obj rename_for_environment(Obj code, Obj* map, bool open);
// Whether the requirement of a cond-expand clause holds; x is the form,
// for reports. May signal.
bool feature_requirement_holds(Obj req, Obj x);

// ---- library files (library_files.cpp) ----
// The value of *load-pathname*, and the string it holds, or #f.
Obj load_pathname_value();
// Sets the value of *load-pathname*. May allocate.
void set_load_pathname_value(Obj v);
Obj current_source_file();
// The directory of the file name string file ("." for a name without one or #f).
Obj directory_of(Obj file);
// The string name beside the file file (a string or #f). May allocate, may signal.
Obj path_beside(Obj file, Obj name);
// The forms of the file at path, each (form path . line) with the line it
// begins on, read as a library's file (places noted; fold folds symbols
// to lower case); a file that does not open is who's error. May allocate, may signal.
Obj read_source_forms(Obj path, bool fold, const char* who);
// The path of the library name's file, looked for in dir first, with
// *found_in the directory that has it; or #f. *searched: the directories
// looked in, in order. May allocate.
Obj find_library_file(Obj name, Obj dir, Obj* searched, Obj* found_in);
// a/b for the library name (a b), or #f when it does not fit. May allocate.
Obj library_relative_path(Obj name);
// Binds include and include-ci; once, at start-up.
void init_library_files();

// ---- continuations ----
// The routine of call-with-current-continuation. May allocate, may signal.
Obj capture_continuation(Obj proc);
// Resumes k with v; never returns.
[[noreturn]] void resume_continuation(Obj k, Obj v);

// ---- the dynamic state ----
// Calls before, then thunk under a wind of before and after, then after;
// the thunk's value. A continuation that leaves the thunk runs after, one
// that re-enters it runs before again. May allocate, may signal.
Obj dynamic_wind(Obj before, Obj thunk, Obj after);
// Runs the afters and befores that take the active winds to the list to.
// May allocate, may signal.
void travel_to_winds(Obj to);
struct DynamicState;  // storage/storage.h
// The dynamic state now in force.
DynamicState save_dynamic_state();
// Puts the saved state back in force, running the afters and befores
// between. May allocate, may signal.
void restore_dynamic_state(const DynamicState& s);

// ---- error objects ----
Obj condition_message(Obj c);
// The name a report gives the closure proc: for one read from a file, the
// variable a define bound it to or a named let's name; for any other, a
// global bound to it; else the lambda marker. Neither allocates nor signals.
Obj procedure_name(Obj proc);

// ---- the eval loop and the special forms ----
[[noreturn]] inline void wrong_type_to_apply(Obj expr, Obj env, Obj obj) {
    if (is_macro(obj)) macro_called(expr, env, obj);  // through a reference made before it was one
    signal_eval_error(expr, env, obj, "Wrong type to apply: ", "");
}

// A call of proc with the argument expressions args that does not suit
// it: the report, with expr in env, names the procedure and the counts.
[[noreturn]] void wrong_num_args(Obj expr, Obj env, Obj proc, Obj args);
// A count of arguments a procedure takes: count, or at least count.
struct Arity {
    long count;
    bool rest;
};
// What the formals list (or symbol) takes.
Arity formals_arity(Obj formals);
// procedure_name as a text: anonymous when it is lambda.
const char* procedure_name_text(Obj proc, const char* anonymous);
// Notes for the next error's report that the procedure called name, which
// takes what the shapes say, was called with given arguments (-1: an
// improper list of them).
void note_arity(const char* name, const Arity* shapes, int count, long given);
// The same for proc's own arity: a closure's formals, a primitive's kind.
void note_call_arity(Obj proc, long given);

// An error whose object obj is code, which the program may keep: its
// cells are noted as such first, so that no tree runs from them.
[[noreturn]] void form_error(Obj obj, int code, const char* name);
[[noreturn]] void form_error(Obj obj, const char* message, const char* name);

// Malformed special form: the form's printed name as the procedure name.
[[noreturn]] inline void bad_form(Obj obj, int code, Obj marker) {
    form_error(obj, code, special_names[marker_index(marker)]);
}

// Checks that the names the binding form with operands o binds (a lambda's
// formals, the variables of letrec or do; marker names the form) are no
// special form names and that none comes twice. Signals.
void check_bound_names(Obj o, Obj marker);
// The forms whose names were checked since the last collection, by the
// cell of their operands (eval.cpp).
extern Obj checked_binders[CHECKED_BINDER_SLOTS];
// check_bound_names, once for each form until the next collection: code
// is never changed once read, and its cells are only reused after one.
inline void check_bound_names_once(Obj o, Obj marker) {
    Obj& e = checked_binders[(o >> 4) & (CHECKED_BINDER_SLOTS - 1)];
    if (e == o) return;
    check_bound_names(o, marker);
    e = o;
}
// Signals that a binding form names the special form name.
[[noreturn]] void special_name_bound(Obj name, Obj marker);

// Checks a closure's formals against the argument expressions a.
inline __attribute__((always_inline)) void check_closure_args(Obj proc, Obj a, Obj x, Obj env) {
    Obj f = car(closure_code(proc));
    Obj r = a;
    while (is_cell(f)) {
        if (!is_pair(f)) break;  // a rest parameter takes the others
        if (!is_list_cell(r)) wrong_num_args(x, env, proc, a);
        f = cdr(f);
        r = cdr(r);
    }
    if (is_cell(f))
        while (is_list_cell(r)) r = cdr(r);
    if (r != IMM_EMPTY_LIST) wrong_num_args(x, env, proc, a);
}

// The argument expressions of a call from the cell cell of its list on,
// as the loop reads them: value gives the current one's value, advance
// moves on, and check_end reports the list's improper end, if it has one.
struct CodeArgs {
    Obj cell;
    Obj proc;
    Obj value(Obj env) const { return eval_car(cell, env); }
    void advance() { cell = cdr(cell); }
    void check_end(Obj x, Obj env) const {
        if (cell != IMM_EMPTY_LIST) wrong_num_args(x, env, proc, cdr(x));
    }
};

// The argument values from a.cell on (a list cell) in a fresh list, each
// cell consed as its value comes. The values are kept in this frame too:
// a continuation captured in a later argument and re-entered after the
// list was made finds its last cell linked already, and then conses the
// list again from them rather than relink cells that another call holds
// (as its frame, maybe changed since). More than a frame's worth of
// arguments are gathered by a nested activation, which does the same.
template <class Args>
__attribute__((noinline)) Obj gather_args(Args a, Obj env, Obj x) {
    Obj vals[ARGS_KEPT_PER_FRAME];
    Obj v = a.value(env);
    Obj head = cons(v, IMM_EMPTY_LIST);
    Obj tail = head;
    vals[0] = v;
    for (long n = 1; a.advance(), is_list_cell(a.cell); vals[n++] = v) {
        if (n == ARGS_KEPT_PER_FRAME) {
            check_eval_stack(x, env);
            link_arg(gather_args(a, env, x), vals, n, tail, head, true);
            return head;
        }
        v = a.value(env);
        tail = link_arg(v, vals, n, tail, head);
    }
    a.check_end(x, env);
    return head;
}

// Calls a primitive or continuation with n evaluated arguments p, q and,
// for n = 3, the arguments a from the third on, not yet evaluated. x is
// the call, for error reports.
// The counts are stricter than apply's switch (apply.cpp) on purpose: here
// each kind takes exactly its own counts, so (null?) is a wrong number of
// arguments, while (apply null? '()) passes IMM_UNDEFINED and gives #f.
// Both behaviours are the dialect's; do not make one switch match the other.
template <class Args>
inline __attribute__((always_inline)) Obj call_primitive(Obj proc, int n, Obj p, Obj q, Args a, Obj x, Obj env) {
    unsigned tc = type_code(proc);
    void* f = primitive_routine(proc);
    switch (tc) {
    case PK_ARGS0:
        if (n == 0) return reinterpret_cast<Prim0>(f)();
        break;
    case PK_ARGS1:
        if (n == 1) return reinterpret_cast<Prim1>(f)(p);
        break;
    case PK_CXR_OR_MATH:
        if (n == 1) return call_cxr_or_math(proc, p);
        break;
    case PK_ARGS3:
        if (n == 3 && cdr(a.cell) == IMM_EMPTY_LIST) return reinterpret_cast<Prim3>(f)(p, q, a.value(env));
        break;
    case PK_ARGS2:
        if (n == 2) return reinterpret_cast<Prim2>(f)(p, q);
        break;
    case PK_ARGS2_SWAPPED:
        if (n == 2) return reinterpret_cast<Prim2>(f)(q, p);
        break;
    case PK_ARGS1_OPT:
        if (n <= 1) return reinterpret_cast<Prim1>(f)(p);
        break;
    case PK_ARGS2_OPT:
        if (n == 1 || n == 2) return reinterpret_cast<Prim2>(f)(p, q);
        break;
    case PK_LIST: {
        Obj args = n == 0 ? IMM_EMPTY_LIST
                 : n == 1 ? cons(p, IMM_EMPTY_LIST)
                 : n == 2 ? cons2(p, q, IMM_EMPTY_LIST)
                          : cons2(p, q, gather_args(a, env, x));
        return reinterpret_cast<Prim1>(f)(args);
    }
    case PK_ARGS2_REST:
        if (n >= 2) return reinterpret_cast<Prim3>(f)(p, q, n == 2 ? IMM_EMPTY_LIST : gather_args(a, env, x));
        break;
    case PK_ASSOC: {
        Prim2 g = reinterpret_cast<Prim2>(f);
        Obj r = g(p, q);
        if (n < 3) return r;
        for (; is_list_cell(a.cell); a.advance()) r = g(r, a.value(env));
        a.check_end(x, env);
        return r;
    }
    case TC_CONTINUATION:
        if (n == 1) resume_continuation(proc, p);
        break;
    default:
        wrong_type_to_apply(x, env, proc);
    }
    wrong_num_args(n == 3 ? a.cell : IMM_EMPTY_LIST, env, proc, cdr(x));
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

// call_primitive on the argument expressions from the cell a on. May allocate, may signal.
Obj call_procedure(Obj proc, int n, Obj p, Obj q, Obj a, Obj x, Obj env);

// A form that ends in a tail position gives the cell whose car is to be
// tail-evaluated, in env; holder 0 means value is the form's result. A
// closure proc instead is to be called in the tail, env its new frame.
struct TailCall {
    Obj holder;
    Obj env;
    Obj value;
    Obj proc = 0;
};

// Runs the body of the closure proc in frame, a frame made for it, as the
// eval loop runs a called closure's body. May allocate, may signal.
Obj run_closure_body(Obj proc, Obj frame);

// The special forms that the loop hands off (forms.cpp).
Obj form_define(Obj o, Obj env);
Obj form_set(Obj o, Obj env);
Obj form_defined_p(Obj x);
Obj form_quasiquote(Obj o, Obj env);
void rewrite_let(Obj x, Obj o);
// The receiver proc of a => clause of the cond or case x applied to the
// value t: a closure's frame to run its body in, or the value of any
// other procedure. May allocate, may signal.
TailCall call_receiver(Obj x, Obj proc, Obj t, Obj env);
TailCall form_cond(Obj x, Obj o, Obj env);
TailCall form_case(Obj x, Obj o, Obj env);
TailCall form_let(Obj first, Obj o, Obj env);
TailCall form_do(Obj o, Obj env);

// The binding cell c of a let* or letrec o: (name init), checked.
Obj checked_binding(Obj c, Obj o, Obj marker);
// A fresh list of n unassigned values for a letrec frame.
Obj unassigned_list(long n);

// The frames of the bindings of a let* or letrec (first its marker) o
// = (bindings . body) around env, each init's value given by
// init(k, binding, env) for the k-th binding: the frame the body runs in.
// The list evaluator and decoded bodies share it, so both check and
// allocate alike.
template <class Init>
Obj binding_frames(Obj first, Obj o, Obj env, Init&& init) {
    long k = 0;
    if (first == FORM_LET_STAR) {
        for (Obj cl = car(o); is_cell(cl); cl = cdr(cl), ++k) {
            Obj b = checked_binding(cl, o, first);
            if (is_form_marker(car(b))) special_name_bound(car(b), first);
            Obj v = init(k, b, env);
            env = acons(car(b), v, env);
        }
        return env;
    }
    check_bound_names_once(o, first);
    Obj names = IMM_EMPTY_LIST;
    for (Obj cl = car(o); is_cell(cl); cl = cdr(cl), ++k) names = cons(car(checked_binding(cl, o, first)), names);
    env = acons(names, unassigned_list(k), env);
    Obj vals = IMM_EMPTY_LIST;
    k = 0;
    for (Obj cl = car(o); is_cell(cl); cl = cdr(cl), ++k) vals = cons(init(k, car(cl), env), vals);
    set_cdr(car(env), vals);
    return env;
}

// The loop of a do o = (bindings (test result ...) statement ...) in
// env, its parts run by ev: ev.init(k, binding, env), ev.test(env),
// ev.statements(env), ev.step(k, holder, env). Gives the frame in which
// the test held. Shared as binding_frames is.
template <class Ev>
Obj do_loop(Obj o, Obj env, Ev& ev) {
    if (!is_list_cell(o) || !is_list_cell(cdr(o)) || !is_code_pair(car(cdr(o)))) bad_form(o, ERR_ARG1, FORM_DO);
    check_bound_names_once(o, FORM_DO);
    Obj vars = IMM_EMPTY_LIST, vals = IMM_EMPTY_LIST;
    long k = 0;
    for (Obj cl = car(o); is_cell(cl); cl = cdr(cl), ++k) {
        if (!is_pair(cl)) bad_form(o, ERR_ARG1, FORM_DO);
        Obj b = car(cl);
        if (!is_list_cell(b) || !is_pair(b) || !is_symbol_cell(car(b))) bad_form(o, ERR_ARG1, FORM_DO);
        if (!is_list_cell(cdr(b)) || !is_code_pair(cdr(b))) bad_form(o, ERR_ARG1, FORM_DO);
        vars = cons(car(b), vars);
        if (is_immediate(cdr(cdr(b)))) set_cdr(cdr(b), cons(car(b), IMM_EMPTY_LIST));
        vals = cons(ev.init(k, b, env), vals);
    }
    Obj outer = env;
    for (;;) {
        env = acons(vars, vals, outer);
        if (ev.test(env)) return env;
        ev.statements(env);
        vals = IMM_EMPTY_LIST;
        k = 0;
        for (Obj cl = car(o); is_cell(cl); cl = cdr(cl), ++k) {
            Obj step = cdr(cdr(car(cl)));
            if (!is_list_cell(step)) bad_form(o, ERR_ARG1, FORM_DO);
            vals = cons(ev.step(k, step, env), vals);
        }
    }
}
