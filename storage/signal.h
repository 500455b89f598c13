// Errors under everyone: the error codes, the signallers, warnings, the
// interrupt deferral pair, the system error number, the stack bounds and
// the argument checkers (types, indices, procedures, lists, ranges and the
// optional arguments of a list). Every folder may include this face. Its
// state and its checkers too long to be inline are defined in signal.cpp;
// the signallers jump to the restart point, so the top level, which owns
// it, defines them.
#pragma once
#include <csignal>

#include "object.h"

// ---- error codes ----
enum ErrCode : int {
    ERR_ARG1 = 1,
    ERR_ARG2 = 2,
    ERR_ARG3 = 3,
    ERR_ARG4 = 4,
    ERR_ARG5 = 5,
    ERR_WRONG_NUM_ARGS = 6,
    ERR_OVERFLOW = 7,
    ERR_OUT_OF_RANGE = 8,
    ERR_NO_MEMORY = 9,
    ERR_OPEN_FAILED = 10,
    ERR_EXIT = 11,
    ERR_HANGUP = 12,
    ERR_INTERRUPT = 13,
    ERR_ARITHMETIC = 14,
    ERR_BUS = 15,
    ERR_SEGV = 16,
    ERR_ALARM = 17,
};

// ---- signalling ----
// Records the error and jumps to the top level; never returns.
[[noreturn]] void signal_error(Obj object, int code, const char* name);
[[noreturn]] void signal_error(Obj object, const char* message, const char* name);
[[noreturn]] void signal_eval_error(Obj expr, Obj env, Obj object, int code, const char* name);
[[noreturn]] void signal_eval_error(Obj expr, Obj env, Obj object, const char* message, const char* name);
// What the next error signalled brings besides its object: a line its
// report adds after the first, without the leading "; " (the text is
// copied), and, for an error object raised again, the trace it was made
// with instead of the active calls. Neither allocates nor signals.
void note_error_detail(const char* text);
void note_error_trace(Obj trace);
// The next error signalled is the error object it is given, which error
// made and no handler took: its report shows the object's irritants.
void note_error_raised();
// The error code whose handler variable's procedure runs now, 0 when none
// (the top level sets it; continuations and guards take it back).
extern int running_handler;
// The wrong-type error for argument number n (any n from 1) of name.
[[noreturn]] void signal_wrong_arg(Obj object, long n, const char* name);
// A reader's error: signal_error with an object that read-error? accepts.
[[noreturn]] void signal_read_error(Obj object, const char* message, const char* name);
// A failed operation on a file: signal_error with an object that
// file-error? accepts.
[[noreturn]] void signal_file_error(Obj object, const char* message, const char* name);
// Writes "WARNING: " text1 text2 on standard error and returns.
void signal_warning(const char* text1, const char* text2);
// Clears interrupt_pending and signals ERR_INTERRUPT; never returns.
[[noreturn]] void raise_interrupt();
#ifdef KAV_FUZZ
// Cells an input may still take before it is interrupted; negative: no bound.
extern long fuzz_cell_budget;
// Times the budget ran out since the harness last cleared it.
extern int fuzz_budget_overruns;
// The budget ran out: interrupts the input as raise_interrupt does (or
// marks the interrupt pending in a critical section), and ends it if it
// runs on. May signal.
void fuzz_budget_spent();
#endif

// ---- interrupt deferral ----
extern volatile std::sig_atomic_t interrupts_deferred;  // inside a critical section
extern volatile std::sig_atomic_t interrupt_pending;    // an interrupt waits for the section's end
// An error may jump to the restart point: false while the collector runs,
// where an error is fatal instead.
extern volatile std::sig_atomic_t restart_ok;
// Enters a critical section; returns whether this is the outermost one.
inline bool defer_interrupts() {
    if (interrupts_deferred) return false;
    interrupts_deferred = 1;
    return true;
}
// Leaves a critical section entered by defer_interrupts. May signal a pending interrupt.
inline void allow_interrupts(bool outer) {
    if (!outer) return;
    interrupts_deferred = 0;
    if (interrupt_pending) raise_interrupt();
}

// The system error number the reports show: set from errno right after the
// host calls that mean to report it (opening files, system procedures), so
// that errno left behind by unrelated library calls never shows up.
extern int sys_errno;

// ---- the stack ----
// Where the interpreter's stack ends, with the safety margin taken off.
extern char* stack_limit;
// Sets stack_limit STACK_SAFETY_MARGIN above the lowest address of the
// interpreter's stack.
void set_stack_bounds(char* lowest);
// An error report may be made where evaluation found the stack nearly full:
// while it prints, it may use the lower half of the margin (widen true).
void widen_stack_for_report(bool widen);
// The handlers of a stack overflow run where it struck: they may use most
// of the safety margin, until they return or are left.
void use_stack_reserve(bool use);
// Signals a stack overflow once the stack nears its end. May signal.
void check_stack(const char* name);

// ---- argument checks ----
// Each returns the checked value or signals the wrong-type error for
// argument number code of the procedure name.
inline Obj check_string(Obj x, int code, const char* name) {
    if (!is_string(x)) signal_error(x, code, name);
    return x;
}
// A string that may be changed: a symbol's name may not, since changing it
// would rename the symbol.
inline Obj check_mutable_string(Obj x, int code, const char* name) {
    if (!is_string(x)) signal_error(x, code, name);
    if (is_symbol_name_string(x)) signal_error(x, "symbol's name cannot be changed", name);
    return x;
}
inline Obj check_vector(Obj x, int code, const char* name) {
    if (!is_vector(x)) signal_error(x, code, name);
    return x;
}
inline Obj check_bytevector(Obj x, int code, const char* name) {
    if (!is_bytevector(x)) signal_error(x, code, name);
    return x;
}
inline Obj check_pair(Obj x, int code, const char* name) {
    if (!is_pair(x)) signal_error(x, code, name);
    return x;
}
// The value of a fixnum argument.
inline long check_fixnum(Obj x, int code, const char* name) {
    if (!is_fixnum(x)) signal_error(x, code, name);
    return fixnum_value(x);
}
// The code of a character argument.
inline unsigned check_char(Obj x, int code, const char* name) {
    if (!is_char(x)) signal_error(x, code, name);
    return char_code(x);
}
// An index of an existing element of a block of length len, argument code.
inline long check_index_in(long len, Obj k, int code, const char* name) {
    long i = check_fixnum(k, code, name);
    if (i < 0 || i >= len) signal_error(k, ERR_OUT_OF_RANGE, name);
    return i;
}
// A bound in 0 .. len of a fixnum k, reported with itself.
inline long check_bound(long len, Obj k, const char* name) {
    long i = fixnum_value(k);
    if (i < 0 || i > len) signal_error(k, ERR_OUT_OF_RANGE, name);
    return i;
}
// A procedure argument.
inline Obj check_procedure(Obj x, int code, const char* name) {
    if (!is_procedure(x)) signal_error(x, code, name);
    return x;
}
// Length of a proper list, or -1 for an improper or circular one.
long list_length(Obj x);
// The length of a proper-list argument.
inline long check_list(Obj l, int code, const char* name) {
    long n = list_length(l);
    if (n < 0) signal_error(l, code, name);
    return n;
}

// ---- optional arguments and ranges ----
// A range [start, end) of a string, vector or bytevector.
struct Range {
    long start, end;
};
// The range that optional start and end (IMM_UNDEFINED when absent) give in
// a block of len, start checked as argument code and end as code + 1. May signal.
Range check_range(long len, Obj start, Obj end, int code, const char* name);
// The same for start and end at the head of rest, the rest of the argument
// list args; more than two there is a wrong number of arguments, checked
// after the range. May signal.
Range check_rest_range(Obj args, Obj rest, long len, int code, const char* name);
// Copies the arguments of a list into out[0..max), IMM_UNDEFINED for the
// absent ones; returns their number. A count outside min..max is refused:
// as the evaluator refuses it when prim is given, else as name's, with the
// list. May signal.
long take_args(Obj args, Obj* out, long min, long max, const char* name, Obj prim = 0);
