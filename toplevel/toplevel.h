// Top level and system: start-up, the restart point, errors, warnings and
// interrupts, loading files, system procedures, the read-eval-print loop.
#pragma once
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>

#include "../storage/object.h"
#include "../storage/signal.h"

// ---- top level state ----
extern Obj errobj_symbol;         // the symbol errobj
extern Obj load_pathname_symbol;  // the symbol *load-pathname*
extern Obj error_expression;
extern Obj error_environment;
// Jumps to the restart point with code (-1 quit, -2 abort, 6..17 an error,
// JUMP_HANDLER_FAILED an error in a handler, reported already).
[[noreturn]] void jump_to_top_level(int code);
inline constexpr int JUMP_HANDLER_FAILED = -3;
// The error code whose handler procedure runs now, 0 when none.
extern int running_handler;

// Initialises every subsystem in order (storage, primitives, graphics); once.
void init_system(bool interactive);
// Runs fn(arg) with the restart point set here, so an error, abort or quit
// inside it comes back to this call (the error reported and its handlers
// run as at the prompt). Returns 0 when fn returned, -1 for quit or the end
// of the program, else the code that arrived. For test harnesses.
int call_at_top_level(void (*fn)(void*), void* arg);

// ---- loading ----
// The routine of load and try-load: #t after loading, #f when unopenable. May signal.
Obj load_file(Obj name);

// ---- read-eval-print loop ----
void repl();
// When standard output fails for good (standard_output_failed, io.h) the
// loop and a program end, and kav exits with EXIT_NO_OUTPUT.
inline constexpr int EXIT_NO_OUTPUT = 74;

// ---- signals ----
// The handler of SIGTERM and SIGHUP: kav ends by the signal once the files'
// buffered output is written (at the end of a critical section it is in).
void on_ending_signal(int sig);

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
// Registers the primitives of this folder: the system and time ones
// (getenv, system, ...), the top level's own (quit, verbose, load, ...) and
// the error ones (perror, set-errno!).
void register_toplevel_primitives();
