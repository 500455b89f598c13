// Evaluator: primitive procedures and their registration, environments,
// the eval loop and special forms, apply/map/for-each, continuations.
#pragma once
#include "../storage/object.h"

// ---- primitive tables ----
// One entry type per calling convention, so a routine with the wrong
// parameter list cannot be entered in a table.
using Prim0 = Obj (*)();
using Prim1 = Obj (*)(Obj);
using Prim2 = Obj (*)(Obj, Obj);
using Prim3 = Obj (*)(Obj, Obj, Obj);
using PrimD = double (*)(double);
struct Prim0Entry { const char* name; Prim0 routine; };
struct Prim1Entry { const char* name; Prim1 routine; };
struct Prim2Entry { const char* name; Prim2 routine; };
struct Prim3Entry { const char* name; Prim3 routine; };
struct PrimDEntry { const char* name; PrimD routine; };  // null routine: c[ad]+r

// Register every entry of a table, ended by a null name. May allocate.
void register_primitives(const Prim0Entry* table);                // PK_ARGS0
void register_primitives(const Prim1Entry* table, unsigned kind);  // PK_ARGS1, PK_ARGS1_OPT, PK_LIST
void register_primitives(const Prim2Entry* table, unsigned kind);  // PK_ARGS2, _SWAPPED, _OPT, PK_ASSOC
void register_primitives(const Prim3Entry* table, unsigned kind);  // PK_ARGS3, PK_ARGS2_REST
void register_primitives(const PrimDEntry* table);                // PK_CXR_OR_MATH
// The name a primitive was registered under.
const char* primitive_name(Obj prim);
// The symbol's name cell that a primitive's index designates.
Obj primitive_name_cell(Obj prim);
// The routine word of a primitive (0 for c[ad]+r).
inline void* primitive_routine(Obj prim) { return reinterpret_cast<void*>(cdr(prim)); }
// Calls a c[ad]+r accessor or a double function on v. May allocate, may signal.
Obj call_cxr_or_math(Obj prim, Obj v);

// ---- environments ----
// The word the evaluator uses as code cell for a bare symbol at top level.
extern Cell lookup_scratch;
// Reports a memoized reference that no longer fits its frames. Signals.
[[noreturn]] void damaged_environment(Obj ref);
// Address of a memoized local variable's slot. Never follows a word that
// is not a cell: a reference that no longer fits its frames is reported.
inline __attribute__((always_inline)) Obj* lookup_local(Obj ref, Obj env) {
    if ((ref >> 8) == 0) {  // the first variable of the innermost frame
        Obj v = cdr(car(env));
        if (!is_cell(v)) damaged_environment(ref);
        return &car(v);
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
    if (local_ref_rest(ref)) return &cdr(c);
    Obj v = cdr(c);
    if (!is_cell(v)) damaged_environment(ref);
    return &car(v);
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

// ---- the eval loop ----
// Value of the expression x (a cell) in env. May allocate, may signal.
Obj eval_expr(Obj x, Obj env);
// Signals a stack overflow once the stack nears its end. May signal.
void check_stack(const char* name);
// Where the interpreter's stack ends, with the safety margin taken off.
extern char* stack_limit;
// Sets stack_limit STACK_SAFETY_MARGIN above the lowest address of the
// interpreter's stack.
void set_stack_bounds(char* lowest);
// An error report may be made where evaluation found the stack nearly full:
// while it prints, it may use the lower half of the margin (widen true).
void widen_stack_for_report(bool widen);

// ---- apply ----
// The routine of apply: proc on first and the spread rest. May allocate, may signal.
Obj apply(Obj proc, Obj first, Obj rest);
// proc called on the one value v. May allocate, may signal.
inline Obj apply1(Obj proc, Obj v);
// proc called on no arguments. May allocate, may signal.
Obj apply0(Obj proc);
// Whether x is a closure, continuation or primitive.
bool procedure_p_test(Obj x);

// ---- continuations ----
// The routine of call-with-current-continuation. May allocate, may signal.
Obj capture_continuation(Obj proc);
// Resumes k with v; never returns.
[[noreturn]] void resume_continuation(Obj k, Obj v);

// Registers the primitives of this folder.
void register_eval_primitives();

#include "../storage/storage.h"
inline Obj apply1(Obj proc, Obj v) { return apply(proc, v, list_of_empty); }
