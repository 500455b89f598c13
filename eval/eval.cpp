// The eval loop: one switch on the low 7 bits of the expression's first
// word tells special forms, calls and self-evaluating cells apart. Tail
// positions replace x and env and go round the loop again.
#include <atomic>
#include <cstring>

#include "../data/data.h"
#include "../io/io.h"
#include "../storage/signal.h"
#include "internal.h"
#include "../storage/storage.h"

// ---- fixnum fast paths ----
// + - * < > = <= >= on two fixnums are computed here, and on two reals by
// inexact_fast; every other case (overflow, wrong types, complex numbers)
// goes to the primitive's own routine, which gives the same results and
// the same errors.
Obj fast_prims[FAST_COUNT];

static void init_fast_paths() {
    static const char* const names[FAST_COUNT] = {"+", "-", "*", "<", ">", "=", "<=", ">="};
    for (int i = 0; i < FAST_COUNT; ++i) fast_prims[i] = symbol_value(intern(names[i], long(std::strlen(names[i]))));
}

// The value of proc on the fixnums p and q when it has a fast path and the
// result fits; 0 otherwise. It works on the encoded words: 4n + 2 compares
// as n does, and the sum or difference of two encodings less one tag is the
// encoding of the result, which overflows 32 bits exactly when the result
// leaves the fixnum range.
static inline Obj fast_fixnum(Obj proc, Obj p, Obj q) {
    std::int32_t a = std::int32_t(std::uint32_t(p)), b = std::int32_t(std::uint32_t(q));
    std::int32_t r;
    if (proc == fast_prims[FAST_ADD]) {
        if (__builtin_add_overflow(a, b - 2, &r)) return 0;
    } else if (proc == fast_prims[FAST_SUB]) {
        if (__builtin_sub_overflow(a, b - 2, &r)) return 0;
    } else if (proc == fast_prims[FAST_LT]) return make_bool(a < b);
    else if (proc == fast_prims[FAST_GT]) return make_bool(a > b);
    else if (proc == fast_prims[FAST_EQ]) return make_bool(a == b);
    else if (proc == fast_prims[FAST_LE]) return make_bool(a <= b);
    else if (proc == fast_prims[FAST_GE]) return make_bool(a >= b);
    else if (proc == fast_prims[FAST_MUL]) {
        long v = fixnum_value(p) * fixnum_value(q);
        return fixnum_fits(v) ? make_fixnum(v) : 0;
    } else return 0;
    return Obj(std::uint32_t(r));
}

// The value of proc on p and q, not both fixnums, when it is a fast-path
// primitive and inexact_fast computes it; 0 otherwise.
static __attribute__((noinline)) Obj fast_inexact(Obj proc, Obj p, Obj q) {
    for (int i = 0; i < FAST_COUNT; ++i)
        if (proc == fast_prims[i]) return inexact_fast(FastNumOp(i), p, q);
    return 0;
}

// The value of a variable reference or constant, or 0 for anything that
// needs the evaluator (calls, forms, unmemoized symbols).
static inline Obj simple_value(Obj e, Obj env) {
    if (is_local_ref(e)) return *lookup_local(e, env);
    if (is_fixnum(e)) return e;
    if (is_global_ref(e)) return symbol_value(global_ref_symbol(e));
    return 0;
}

// A call (op a b), a its list of two argument cells, whose operator is a
// global fast-path primitive and whose arguments are references or
// constants, computed without the eval loop; 0 when it does not apply.
// Nothing is evaluated twice that has effects.
static inline Obj fast_call(Obj op, Obj a, Obj env) {
    Obj p = simple_value(car(a), env);
    if (!is_fixnum(p)) return 0;
    Obj q = simple_value(car(cdr(a)), env);
    if (!is_fixnum(q)) return 0;
    return fast_fixnum(symbol_value(global_ref_symbol(op)), p, q);
}

Spine fresh_spine(const Obj* vals, long n) {
    Obj head = cons(vals[0], IMM_EMPTY_LIST);
    Obj tail = head;
    for (long i = 1; i < n; ++i) {
        Obj c = cons(vals[i], IMM_EMPTY_LIST);
        set_cdr(tail, c);
        tail = c;
    }
    return {head, tail};
}

// Call sites whose argument count a closure's code has accepted since the
// last collection. Code is never changed once read, and its cells can only
// be reused after a collection, which clears the table.
struct CheckedCall {
    Obj site;
    Obj code;
    BodyEntry* entry;  // the record of the code's body, once looked up
};
static CheckedCall checked_calls[CHECKED_CALL_SLOTS];

Obj checked_binders[CHECKED_BINDER_SLOTS];

static void forget_checked_calls() {
    ++node_epoch;
    std::memset(checked_calls, 0, sizeof checked_calls);
    std::memset(checked_binders, 0, sizeof checked_binders);
}

void init_eval_loop() {
    init_fast_paths();
    collection_hook = forget_checked_calls;
    init_nodes();
}

// check_closure_args for the call x, done once per site and code.
static inline __attribute__((always_inline)) void check_call_args(Obj proc, Obj a, Obj x, Obj env) {
    CheckedCall& e = checked_calls[(x >> 4) & (CHECKED_CALL_SLOTS - 1)];
    Obj code = closure_code(proc);
    if (e.site == x && e.code == code) return;
    check_closure_args(proc, a, x, env);
    e.entry = nullptr;
    // A keyboard interrupt may come between the stores: the entry names no
    // site until both of its words are right.
    e.site = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    e.code = code;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    e.site = x;
}

// The remaining argument expressions evaluated into a fresh list (see
// gather_args).
static Obj eval_args(Obj a, Obj env, Obj x, Obj proc) {
    if (!is_list_cell(a)) {
        if (a != IMM_EMPTY_LIST) wrong_num_args(x, env, proc, cdr(x));
        return IMM_EMPTY_LIST;
    }
    return gather_args(CodeArgs{a, proc}, env, x);
}

Obj call_procedure(Obj proc, int n, Obj p, Obj q, Obj a, Obj x, Obj env) {
    return call_primitive(proc, n, p, q, CodeArgs{a, proc}, x, env);
}

// Whether a call of proc needs the eval loop: closures run their body there.
// Every other operator (primitives, continuations, and the objects that are
// no procedure) is called, or reported, by call_procedure.
static inline bool needs_eval_loop(Obj proc) { return !is_cell_pointer(proc) || (car(proc) & 7) == TC_CLOSURE_TAG; }

// Calls of one or two arguments whose operator needs no eval loop, made
// as the loop would make them: the arguments left to right, then the
// fixnum fast path or call_procedure, with the same results and errors.
static __attribute__((noinline)) Obj direct_call1(Obj x, Obj proc, Obj a, Obj env) {
    check_eval_stack(x, env);
    return call_one(proc, eval_car(a, env), x, env);
}

static __attribute__((noinline)) Obj direct_call2(Obj x, Obj proc, Obj a, Obj env) {
    check_eval_stack(x, env);
    Obj p = eval_car(a, env);
    Obj q = eval_car(cdr(a), env);
    if (is_fixnum(p & q)) {  // both fixnums
        if (Obj r = fast_fixnum(proc, p, q)) return r;
    } else if (is_flonum(p) || is_flonum(q)) {
        if (Obj r = fast_inexact(proc, p, q)) return r;
    }
    unsigned tc = type_code(proc);
    void* f = primitive_routine(proc);
    if (tc == PK_ARGS2 || tc == PK_ASSOC || tc == PK_ARGS2_OPT) return reinterpret_cast<Prim2>(f)(p, q);
    if (tc == PK_ARGS2_REST) return reinterpret_cast<Prim3>(f)(p, q, IMM_EMPTY_LIST);
    return call_procedure(proc, 2, p, q, IMM_EMPTY_LIST, x, env);
}

// A call of three arguments whose operator is a primitive of that
// convention, a its list of exactly three argument cells: the arguments
// left to right, then the routine, as call_procedure makes it.
static __attribute__((noinline)) Obj direct_call3(Obj x, Obj proc, Obj a, Obj env) {
    check_eval_stack(x, env);
    Obj p = eval_car(a, env);
    Obj q = eval_car(cdr(a), env);
    Obj r = eval_car(cdr(cdr(a)), env);
    return reinterpret_cast<Prim3>(primitive_routine(proc))(p, q, r);
}

// The loop, entered at the top or, when proc is not 0, at the call x of
// proc, the value of x's operator, which the caller has found.
static __attribute__((noinline)) Obj eval_loop(Obj x, Obj env, Obj proc);

// The value of the symbol in car(cell), memoizing it. Out of line, so that
// eval_car_cell needs no frame of its own.
static __attribute__((noinline)) Obj variable_value(Obj cell, Obj env) {
    Obj sym = car(cell);
    Obj v = *lookup_variable(cell, env);
    if (is_record_of(v, REC_MACRO)) keyword_as_variable(cell, sym, env);
    return v;
}

// Calls through a global with one or two arguments are made here without
// entering the eval loop, unless the operator is a closure; those and the
// longer calls enter the loop at the call, their operator known. (f a b c)
// is mostly a closure call, which a test for three-argument primitives
// here would slow: the loop calls those past the tests of shorter calls.
Obj eval_car_cell(Obj cell, Obj env) {
    Obj x = car(cell);  // a cell: eval_car has taken the other words
    Obj op = car(x);
    if ((op & 7) == TC_SYMBOL_TAG) return variable_value(cell, env);
    Obj a = cdr(x);
    if (is_global_ref(op) && is_list_cell(a)) {
        Obj b = cdr(a);
        if (b == IMM_EMPTY_LIST) {
            Obj proc = symbol_value(global_ref_symbol(op));
            if (needs_eval_loop(proc)) return eval_loop(x, env, proc);
            // (car l), (null? x): no argument to evaluate first
            if (Obj p = simple_value(car(a), env)) return call_one(proc, p, x, env);
            return direct_call1(x, proc, a, env);
        }
        if (is_list_cell(b)) {
            if (cdr(b) != IMM_EMPTY_LIST) return eval_loop(x, env, symbol_value(global_ref_symbol(op)));
            if (Obj r = fast_call(op, a, env)) return r;
            Obj proc = symbol_value(global_ref_symbol(op));
            if (!needs_eval_loop(proc)) return direct_call2(x, proc, a, env);
            return eval_loop(x, env, proc);
        }
    }
    return eval_expr(x, env);
}

// A statement is most often a call made for its effect, as of vector-set!:
// a primitive of three arguments is called here without the eval loop.
void eval_statement(Obj e, Obj env) {
    Obj op = car(e);
    if (!is_global_ref(op)) {
        eval_expr(e, env);
        return;
    }
    Obj proc = symbol_value(global_ref_symbol(op));
    Obj a = cdr(e);
    if (is_cell_pointer(proc) && type_code(proc) == PK_ARGS3 && is_list_cell(a) && is_list_cell(cdr(a))) {
        Obj c = cdr(cdr(a));
        if (is_list_cell(c) && cdr(c) == IMM_EMPTY_LIST) {
            direct_call3(e, proc, a, env);
            return;
        }
    }
    eval_loop(e, env, proc);
}

// Evaluates every element of body b but the last; returns the last cell,
// whose car the caller tail-evaluates.
static __attribute__((noinline, cold)) void scan_if_body(Obj b, Obj env, Obj marker) {
    if (marker == FORM_LAMBDA || marker == FORM_LET || marker == FORM_LET_STAR || marker == FORM_LETREC) scan_body(b, env);
}

Obj body_head(Obj b, Obj env, Obj marker) {
    if (!is_list_cell(b)) bad_form(b, ERR_ARG1, marker);
    if (__builtin_expect(may_define(car(b)), 0)) scan_if_body(b, env, marker);
    for (;;) {
        Obj next = cdr(b);
        if (next == IMM_EMPTY_LIST) return b;
        if (!is_list_cell(next)) bad_form(b, ERR_ARG1, marker);
        Obj e = car(b);
        if (is_cell_pointer(e)) eval_statement(e, env);
        b = next;
    }
}

// ---- the loop ----

// The loop dispatches first on the low 3 bits of x's first word: what the
// car of a pair is, or which kind of cell x is (the layout in object.h).
enum FirstWordTag : unsigned {
    FW_CELL = 0,        // a pair whose car is a cell: a call
    FW_GLOBAL_REF = 1,  // a code pair: a memoized call through a global
    FW_FIXNUM = 2,      // a pair whose car is a fixnum (also 6)
    FW_CLOSURE = TC_CLOSURE_TAG,
    FW_IMMEDIATE = 4,   // a pair whose car is another immediate
    FW_SYMBOL = TC_SYMBOL_TAG,
    FW_TYPED = 7,       // a typed cell: vector, string, primitive, ...
};
// With FW_IMMEDIATE, the low 7 bits tell a local_ref (a call through a
// local) from the form markers; markers 14 to 20, the constants and the
// characters share one code, whose bits 3-6 the second switch reads as 14.
inline constexpr unsigned FW_LOCAL_REF = 0xFC & 0x7F;
inline constexpr unsigned FW_LATE_MARKERS = (FORM_QUASIQUOTE & 0x7F) >> 3;
static_assert((make_local_ref(1, 2, true) & 0x7F) == FW_LOCAL_REF);
static_assert(FW_LATE_MARKERS == 14 && (FORM_DOT & 0x7F) >> 3 == 14 && (IMM_UNSPECIFIED & 0x7F) >> 3 == 14 &&
              (make_char('a') & 0x7F) >> 3 == 14 && (FORM_SET >> 3 & 15) == 13);

// The record of the body of code called at x, through the site's entry in
// the cache of checked calls when it is still the site's; null when bodies
// are not decoded.
static inline __attribute__((always_inline)) BodyEntry* callee_entry(Obj code, Obj x) {
    CheckedCall& e = checked_calls[(x >> 4) & (CHECKED_CALL_SLOTS - 1)];
    bool mine = e.site == x && e.code == code;
    if (mine && e.entry) return e.entry;
    if (!nodes_enabled) return nullptr;
    BodyEntry* be = body_entry(cdr(code));
    if (mine) e.entry = be;
    return be;
}

// The frame of a call x of the closure proc: the count checked, then the
// arguments evaluated in env, left to right.
static inline __attribute__((always_inline)) Obj closure_frame(Obj proc, Obj code, Obj x, Obj env) {
    Obj a = cdr(x);
    check_call_args(proc, a, x, env);
    Obj args = IMM_EMPTY_LIST;
    if (a != IMM_EMPTY_LIST) {
        // The frame is built as eval_args builds a list, the values of the
        // first three arguments kept here, the others by eval_args.
        Obj v = eval_car(a, env);
        Obj tail = args = cons(v, IMM_EMPTY_LIST);
        if ((a = cdr(a)) != IMM_EMPTY_LIST) {
            Obj vals[ARGS_KEPT_IN_LOOP];
            vals[0] = v;
            v = eval_car(a, env);
            tail = link_arg(v, vals, 1, tail, args);
            if ((a = cdr(a)) != IMM_EMPTY_LIST) {
                vals[1] = v;
                v = eval_car(a, env);
                tail = link_arg(v, vals, 2, tail, args);
                if ((a = cdr(a)) != IMM_EMPTY_LIST) {
                    vals[2] = v;
                    Obj rest = eval_args(a, env, x, proc);
                    link_arg(rest, vals, 3, tail, args, true);
                }
            }
        }
    }
    return acons(car(code), args, closure_env(proc));
}

// Every way out of the loop takes its activation record out of the chain
// of active calls first (it is in the chain only while a closure runs here).
#define RETURN(v)                \
    do {                         \
        Obj v_ = (v);            \
        active_calls = outer;    \
        return v_;               \
    } while (0)

// The value of a word of code that is no cell: a memoized reference or a
// constant. Inline, since a call here could not be a tail call: the loop's
// frame holds the record of an active call.
static inline __attribute__((always_inline)) Obj leaf_value(Obj e, Obj env) {
    if (is_local_ref(e)) return *lookup_local(e, env);
    if (e & 1) return symbol_value(global_ref_symbol(e));
    return e;
}

// Tail-evaluates the expression held in the car of cell h.
#define TAIL(h)                                                  \
    do {                                                         \
        Obj e_ = car(h);                                         \
        if (is_cell_pointer(e_)) {                               \
            if ((car(e_) & 7) != FW_SYMBOL) {                    \
                x = e_;                                          \
                goto loop;                                       \
            }                                                    \
            RETURN(eval_car_cell(h, env));                       \
        }                                                        \
        RETURN(leaf_value(e_, env));                             \
    } while (0)

const Activation* active_calls = nullptr;

// What run_decoded gives when a body is the list evaluator's to run.
inline constexpr Obj NO_TREE = 1;

// The body of code, whose frame env is, run from its tree, with the calls
// it leaves in its tail positions (found through the call site, rec the
// loop's record of the call): the value; 0 for an expression left in a
// tail position (tail_request); or NO_TREE for a body the list evaluator
// is to run (its first call, or one without a tree), whose code and frame
// are left in tail_request.x and env. Out of the loop, so that the loop's
// own frame, which every evaluation nests, stays small.
static __attribute__((noinline)) Obj run_decoded(Obj code, Obj env, Obj site, Activation* rec) {
    BodyEntry* be = callee_entry(code, site);
    for (;;) {
        Node* t = be ? body_tree(be) : nullptr;
        if (!t) {
            tail_request.x = code;
            tail_request.env = env;
            return NO_TREE;
        }
        Obj r = run_tree(t, env);
        keep_alive(code);  // the body, and so its tree, lives while the tree runs
        if (r || !tail_request.proc) return r;
        if (!tail_request.keep) rec->proc = tail_request.proc;  // else a let's body, part of this call
        code = closure_code(tail_request.proc);
        env = tail_request.env;
        be = tail_request.entry;
    }
}

// How the loop is entered: at an expression; at the body of the closure
// proc, whose frame env is (from apply, or from a tree that leaves it a
// body it does not run from a tree); or at the expression x of the body of
// proc, which a tree running it has left to the loop in a tail position.
enum LoopEntry { AT_EXPR, AT_BODY, AT_LIST_BODY, AT_BODY_EXPR };

// The loop, inlined in its entries below. rec is this activation's
// record of the call it runs: it joins the chain of active calls when a
// closure's body starts running here, a tail call only changes its
// procedure, and it leaves the chain on the way out. A lambda applied
// where it stands (what a let becomes) keeps the record as it is: its body
// is part of the procedure around it (0 at top level or in an argument).
template <int ENTRY>
static inline __attribute__((always_inline)) Obj run_loop(Obj x, Obj env, Obj proc) {
    const Activation* outer = active_calls;
    Activation rec;
    if constexpr (ENTRY == AT_EXPR || ENTRY == AT_BODY) check_eval_stack(x, env);  // else the tree has checked
    Obj p, q, a, code;
    int n;
    if constexpr (ENTRY == AT_LIST_BODY) {  // x the code, proc the record's
        rec.proc = proc;
        code = x;
        rec.up = outer;
        active_calls = &rec;
        goto list_body;
    }
    if constexpr (ENTRY == AT_BODY) {
        rec.proc = proc;
        code = closure_code(proc);
        goto run_body;
    }
    if constexpr (ENTRY == AT_BODY_EXPR) {
        rec.proc = proc;
        rec.up = outer;
        active_calls = &rec;
        goto loop;
    }
    if (proc) goto call;
loop:
    {
        Obj first = car(x);
        unsigned c = unsigned(first) & 0x7F;
        switch (c & 7) {
        case FW_CELL:  // call, operator a symbol or an expression
            if (!is_symbol_cell(first)) {
                proc = eval_expr(first, env);
                if (car(first) == FORM_LAMBDA && is_closure(proc)) {
                    code = closure_code(proc);
                    env = closure_frame(proc, code, x, env);
                    if (active_calls != &rec) rec.proc = 0;
                    goto run_body;
                }
                goto call;
            }
            proc = *lookup_variable(x, env);
            // A macro use is met here once, before its operator is memoized
            // for good: it is expanded in place and the expansion runs.
            if (is_macro(proc)) {
                set_car(x, first);  // a failed expansion leaves the use as it was
                x = expand_macro_use(proc, x, env);
                goto loop;
            }
            goto call;
        case FW_GLOBAL_REF:  // call through a global_ref
            proc = symbol_value(global_ref_symbol(first));
            goto call;
        case FW_SYMBOL:  // a bare symbol
            lookup_scratch.car = x;
            lookup_scratch.cdr = IMM_EMPTY_LIST;
            proc = *lookup_variable(make_obj(&lookup_scratch), env);
            if (is_macro(proc)) keyword_as_variable(make_obj(&lookup_scratch), x, env);
            RETURN(proc);
        case FW_TYPED:
            if (self_evaluating_type(c)) RETURN(x);
            wrong_type_to_apply(x, env, x);
        case FW_FIXNUM: case FW_FIXNUM + 4:  // the car is a fixnum
        case FW_CLOSURE:                     // x is a closure
            wrong_type_to_apply(x, env, x);
        default: break;  // FW_IMMEDIATE
        }
        if (c == FW_LOCAL_REF) {
            proc = *lookup_local(first, env);
            goto call;
        }
        Obj o = cdr(x);
        switch (c >> 3) {
        case FORM_QUOTE >> 3 & 15:
            if (!is_list_cell(o)) bad_form(o, ERR_ARG1, FORM_QUOTE);
            RETURN(car(o));
        case FORM_IF >> 3 & 15: {
            if (!is_list_cell(o)) bad_form(x, ERR_ARG1, FORM_IF);
            Obj r = cdr(o);
            if (is_true(eval_car(o, env))) {
                if (!is_list_cell(r)) bad_form(x, ERR_ARG1, FORM_IF);
                TAIL(r);
            }
            if (!is_list_cell(r)) bad_form(x, ERR_ARG1, FORM_IF);
            r = cdr(r);
            if (!is_list_cell(r)) RETURN(IMM_UNSPECIFIED);
            TAIL(r);
        }
        case FORM_BEGIN >> 3 & 15:
            if (o == IMM_EMPTY_LIST) RETURN(IMM_UNSPECIFIED);
            o = body_head(o, env, FORM_BEGIN);
            TAIL(o);
        case FORM_AND >> 3 & 15:
        case FORM_OR >> 3 & 15: {
            if (o == IMM_EMPTY_LIST) RETURN(make_bool(first == FORM_AND));
            for (;;) {
                if (!is_list_cell(o)) bad_form(x, ERR_ARG1, first);
                if (cdr(o) == IMM_EMPTY_LIST) TAIL(o);
                Obj v = eval_car(o, env);
                if ((v == IMM_FALSE) == (first == FORM_AND)) RETURN(v);
                o = cdr(o);
            }
        }
        case FORM_LAMBDA >> 3 & 15:
            RETURN(eval_lambda(o, env));
        case FORM_DEFINE >> 3 & 15:
            RETURN(form_define(o, env));
        case FORM_SET >> 3 & 15:
            RETURN(form_set(o, env));
        case FORM_COND >> 3 & 15:
        case FORM_CASE >> 3 & 15: {
            TailCall t = (c >> 3) == (FORM_COND >> 3 & 15) ? form_cond(x, o, env) : form_case(x, o, env);
            if (t.proc) {  // the receiver of a => clause, called in the tail
                proc = rec.proc = t.proc;
                code = closure_code(proc);
                env = t.env;
                goto run_body;
            }
            if (!t.holder) RETURN(t.value);
            env = t.env;
            TAIL(t.holder);
        }
        case FORM_LET >> 3 & 15:
        case FORM_LET_STAR >> 3 & 15:
        case FORM_LETREC >> 3 & 15: {
            if (!is_list_cell(o)) bad_form(x, ERR_ARG1, FORM_LET);
            if (first == FORM_LET && !is_immediate(car(o))) {
                rewrite_let(x, o);
                goto loop;
            }
            TailCall t = form_let(first, o, env);
            env = t.env;
            TAIL(t.holder);
        }
        case FORM_DO >> 3 & 15: {
            TailCall t = form_do(o, env);
            if (!t.holder) RETURN(t.value);
            env = t.env;
            TAIL(t.holder);
        }
        case FW_LATE_MARKERS:  // markers 14 to 20, constants and characters
            if (first == FORM_QUASIQUOTE) RETURN(form_quasiquote(o, env));
            if (first == FORM_DEFINED_P) RETURN(form_defined_p(x));
            wrong_type_to_apply(x, env, first);
        default:
            wrong_type_to_apply(x, env, first);
        }
    }
call:
    if (is_immediate(proc)) wrong_type_to_apply(x, env, proc);
    if (is_closure(proc)) {
        code = closure_code(proc);
        env = closure_frame(proc, code, x, env);
        rec.proc = proc;
        goto run_body;
    }
    a = cdr(x);
    p = q = IMM_UNDEFINED;
    n = 0;
    if (a != IMM_EMPTY_LIST) {
        if (!is_list_cell(a)) wrong_num_args(x, env, proc, cdr(x));
        p = eval_car(a, env);
        a = cdr(a);
        n = 1;
        if (a != IMM_EMPTY_LIST) {
            if (!is_list_cell(a)) wrong_num_args(x, env, proc, cdr(x));
            q = eval_car(a, env);
            a = cdr(a);
            n = 2;
            if (a != IMM_EMPTY_LIST) {
                if (!is_list_cell(a)) wrong_num_args(x, env, proc, cdr(x));
                n = 3;
                // here, past every test that shorter calls and closures take
                if (type_code(proc) == PK_ARGS3 && cdr(a) == IMM_EMPTY_LIST)
                    RETURN(reinterpret_cast<Prim3>(primitive_routine(proc))(p, q, eval_car(a, env)));
            }
        }
    }
    if (n == 2) {
        if (is_fixnum(p & q)) {  // both fixnums
            if (Obj r = fast_fixnum(proc, p, q)) RETURN(r);
        } else if (is_flonum(p) || is_flonum(q)) {
            if (Obj r = fast_inexact(proc, p, q)) RETURN(r);
        }
    }
    RETURN(call_procedure(proc, n, p, q, a, x, env));
run_body:  // code's frame env made, x the call (or code itself from apply)
    rec.up = outer;
    active_calls = &rec;
    if (nodes_enabled) {
        Obj r = run_decoded(code, env, x, &rec);
        if (r != NO_TREE) {
            if (r) RETURN(r);
            env = tail_request.env;
            x = tail_request.x;
            goto loop;
        }
        code = tail_request.x;
        env = tail_request.env;
        proc = 0;  // not needed past here: the record has the call's procedure
    }
list_body:
    __attribute__((unused));
    {
        Obj b = cdr(code);
        if (cdr(b) != IMM_EMPTY_LIST) b = body_head(b, env, FORM_LAMBDA);
        TAIL(b);
    }
}

static Obj eval_loop(Obj x, Obj env, Obj proc) { return run_loop<AT_EXPR>(x, env, proc); }

Obj run_closure_body(Obj proc, Obj frame) { return run_loop<AT_BODY>(closure_code(proc), frame, proc); }

Obj run_list_body(Obj code, Obj frame, Obj proc) { return run_loop<AT_LIST_BODY>(code, frame, proc); }

Obj eval_lambda(Obj o, Obj env) {
    if (!is_list_cell(o) || !is_pair(o) || !is_list_cell(cdr(o)) || !is_code_pair(cdr(o))) bad_form(o, ERR_ARG1, FORM_LAMBDA);
    check_bound_names_once(o, FORM_LAMBDA);
    ready_body(o, env);
    return make_closure(o, env);
}

Obj run_body_expr(Obj x, Obj env, Obj proc) { return run_loop<AT_BODY_EXPR>(x, env, proc); }

Obj eval_expr(Obj x, Obj env) { return eval_loop(x, env, 0); }

Obj active_backtrace() {
    Obj head = IMM_EMPTY_LIST, tail = 0;
    int n = 0;
    for (const Activation* r = active_calls; r && n < TRACE_LIMIT; r = r->up) {
        Obj place = r->proc ? closure_place(r->proc) : IMM_FALSE;
        if (place == IMM_FALSE) continue;
        const Obj* f = vector_elements(place);
        Obj cell = cons(cons(procedure_name(r->proc), cons(f[1], cons(f[2], IMM_EMPTY_LIST))), IMM_EMPTY_LIST);
        if (tail) set_cdr(tail, cell);
        else head = cell;
        tail = cell;
        ++n;
    }
    return head;
}
