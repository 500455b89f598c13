// Evaluator: primitive procedures and their registration, environments,
// the eval loop and special forms, apply/map/for-each, continuations.
#pragma once
#include <cstdio>

#include "../storage/object.h"

#include "../storage/prims.h"
#include "../storage/signal.h"

// ---- primitives ----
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

// ---- the eval loop ----
// Value of the expression x (a cell) in env. May allocate, may signal.
Obj eval_expr(Obj x, Obj env);
// ---- apply ----
// apply, apply0, apply1 and procedure_p_test are declared in storage/prims.h.

// ---- continuations ----
// The value a resumed continuation carries back to its capture.
extern Obj thrown_value;
// The routine of call-with-current-continuation. May allocate, may signal.
Obj capture_continuation(Obj proc);
// Resumes k with v; never returns.
[[noreturn]] void resume_continuation(Obj k, Obj v);

// ---- values and the dynamic state ----
// The dynamic state: control_slots[CONTROL_WINDS] the active winds,
// innermost first, each (before . after); control_slots[CONTROL_HANDLERS]
// the exception handlers, innermost first.
enum ControlSlot { CONTROL_WINDS, CONTROL_HANDLERS, CONTROL_GUARD_CALL, CONTROL_GUARD_MISS, CONTROL_SLOT_COUNT };
extern Obj* control_slots;
// Calls before, then thunk under a wind of before and after, then after;
// the thunk's value. A continuation that leaves the thunk runs after, one
// that re-enters it runs before again. May allocate, may signal.
Obj dynamic_wind(Obj before, Obj thunk, Obj after);
// Runs the after thunks of every active wind, innermost first, and drops
// every handler: the program is leaving them all (exit, return to the
// prompt). May allocate, may signal.
void unwind_all_winds();
// Runs the afters and befores that take the active winds to the list to.
// May allocate, may signal.
void travel_to_winds(Obj to);
struct DynamicState;  // storage/storage.h
// The dynamic state now in force.
DynamicState save_dynamic_state();
// Puts the saved state back in force, running the afters and befores
// between. May allocate, may signal.
void restore_dynamic_state(const DynamicState& s);
// A wind whose thunks are C++ routines on a datum (before may be null).
struct HostWind {
    void (*before)(Obj data);
    void (*after)(Obj data);
};
// Registers the routines of a kind of host wind; its index. At start-up.
int register_host_wind(HostWind w);
// body(arg) under a host wind of the kind on data, which runs before (if
// any) first and after last, and again when a continuation leaves or
// re-enters. May allocate, may signal.
Obj host_dynamic_wind(int kind, Obj data, Obj (*body)(Obj), Obj arg);

// ---- exceptions ----
enum ConditionKind { COND_USER, COND_BUILTIN, COND_READ, COND_FILE };
// An error object: the message string, the irritants, the name of the
// procedure that signalled (or null), the error code (0 for a message),
// the message as the report writes it (or null) and the object as
// signalled. May allocate.
Obj make_condition(ConditionKind kind, Obj message, Obj irritants, const char* who, int code, const char* text,
                   Obj object);
Obj condition_irritants(Obj c);
Obj condition_message(Obj c);
void set_condition_backtrace(Obj c, Obj trace);
// Whether c is an error object that error made.
bool is_user_condition(Obj c);
// Writes a space and each irritant of c in the form of write.
void put_irritants(Obj c, std::FILE* f);
// Forgets every exception handler (after a jump to the top level).
void drop_exception_handlers();
// raise: obj to the innermost handler; never returns (a handler that
// returns is itself an error). May allocate, may signal.
[[noreturn]] void raise_object(Obj obj);

// Registers the primitives of this folder.
void register_eval_primitives();
