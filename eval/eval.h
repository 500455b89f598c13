// Evaluator, as the top level sees it: evaluating an expression, the value
// a continuation carries back, the dynamic state (winds and exception
// handlers) and its host winds, and the error objects the error reports
// make and raise. The calls back into Scheme (apply, apply0, ...) are
// declared in storage/prims.h for every folder; the rest of the evaluator
// is in internal.h.
#pragma once
#include <cstdio>

#include "../storage/object.h"

// ---- the eval loop ----
// Value of the expression x (a cell) in env. May allocate, may signal.
Obj eval_expr(Obj x, Obj env);
// The word the evaluator uses as code cell for a bare symbol at top level
// (a report shows its car rather than the cell).
extern Cell lookup_scratch;
// The active calls of procedures read from files, innermost first, at
// most TRACE_LIMIT: a list of (name file line). May allocate.
Obj active_backtrace();

// ---- continuations ----
// The value a resumed continuation carries back to its capture.
extern Obj thrown_value;

// ---- values and the dynamic state ----
// The dynamic state: control_slots[CONTROL_WINDS] the active winds,
// innermost first, each (before . after); control_slots[CONTROL_HANDLERS]
// the exception handlers, innermost first.
enum ControlSlot {
    CONTROL_WINDS,
    CONTROL_HANDLERS,
    CONTROL_GUARD_CALL,   // guard's call, for a guard whose clauses may all fail
    CONTROL_GUARD_TOTAL,  // and for one whose last clause is else
    CONTROL_GUARD_MISS,
    CONTROL_GUARD_ESCAPE, // leaves a raise point for its guard, with the raise's continuation
    CONTROL_SLOT_COUNT
};
extern Obj* control_slots;
// Runs the after thunks of every active wind, innermost first, and drops
// every handler: the program is leaving them all (exit, return to the
// prompt). May allocate, may signal.
void unwind_all_winds();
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
// The irritants of the error object c (a list).
Obj condition_irritants(Obj c);
void set_condition_backtrace(Obj c, Obj trace);
// The line a report of the error object adds after its first (a string),
// or #f; set when the error is signalled.
void set_condition_detail(Obj c, Obj text);
// Whether c is an error object that error made.
bool is_user_condition(Obj c);
// Forgets every exception handler (after a jump to the top level).
void drop_exception_handlers();
// raise: obj to the innermost handler; never returns (a handler that
// returns is itself an error). May allocate, may signal.
[[noreturn]] void raise_object(Obj obj);

// Unexpected failures of SRFI 64 tests in the session; a program with any
// ends with status 1.
extern long tests_failed;

// ---- libraries ----
// Adds a directory to look for libraries in after the others (-I); false
// when there are too many. dir must live as long as the program.
bool add_library_directory(const char* dir);

// Registers the primitives of this folder.
void register_eval_primitives();
