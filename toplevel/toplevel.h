// Top level and system: start-up, the restart point, errors, warnings and
// interrupts, loading files, system procedures, the read-eval-print loop.
#pragma once
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>

#include "../storage/object.h"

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
// Writes "WARNING: " text1 text2 on standard error and returns.
void signal_warning(const char* text1, const char* text2);
// Clears interrupt_pending and signals ERR_INTERRUPT; never returns.
[[noreturn]] void raise_interrupt();

// ---- interrupt deferral ----
extern volatile std::sig_atomic_t interrupts_deferred;
extern volatile std::sig_atomic_t interrupt_pending;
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

// ---- top level state ----
extern int verbose_level;
extern Obj thrown_value;
extern long gc_time_total;        // clock ticks spent collecting
extern Obj errobj_symbol;         // the symbol errobj
extern Obj load_pathname_symbol;  // the symbol *load-pathname*
extern Obj error_expression;
extern Obj error_environment;
// Jumps to the restart point with code (-1 quit, -2 abort, 6..17 an error).
[[noreturn]] void jump_to_top_level(int code);

// Initialises every subsystem in order (storage, primitives, graphics); once.
void init_system(bool interactive);
// Runs fn(arg) with the restart point set here, so an error, abort or quit
// inside it comes back to this call (the error reported and its handlers
// run as at the prompt). Returns 0 when fn returned, -1 for quit or the end
// of the program, else the code that arrived. For test harnesses.
int call_at_top_level(void (*fn)(void*), void* arg);

// ---- clocks ----
// Process CPU time in ticks of 1/18.2 second.
long clock_ticks();
// Milliseconds from ticks, as the reports count them.
inline long ms_from_ticks(long ticks) { return ticks * 54; }

// ---- loading ----
// The routine of load and try-load: #t after loading, #f when unopenable. May signal.
Obj load_file(Obj name);

// ---- read-eval-print loop ----
void repl();
// The system error number of a failed write on standard output, once one
// has failed; the loop then ends and the program exits with EXIT_NO_OUTPUT.
extern int output_errno;
// Whether standard output has failed for good (sets output_errno); a write
// cut short by a signal is not a failure and clears the stream's error.
bool standard_output_failed();
inline constexpr int EXIT_NO_OUTPUT = 74;

// ---- console ----
// The stream the console input port reads (standard input, or a line editor).
std::FILE* console_input_stream();
// Writes the loop's prompt (or hands it to the line editor) and flushes.
void write_prompt(const char* prompt);
// Saves what the console keeps across runs; called once before the program ends.
void console_shutdown();

// ---- system ----
// The start time for the time procedures; called once at start-up.
void init_system_clocks();
// Registers the system and time primitives (getenv, system, ...).
void register_system_primitives();
// Registers the top level's own primitives (quit, verbose, load, ...).
void register_toplevel_primitives();
