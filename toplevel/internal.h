// What the files of toplevel/ share with one another and no other folder calls.
#pragma once
#include <cstdio>

#include "../storage/object.h"
#include "../storage/signal.h"
#include "toplevel.h"

// ---- top level state ----
extern Obj load_pathname_symbol;  // the symbol *load-pathname*
extern Obj error_expression;
extern Obj error_environment;
// Jumps to the restart point with code (-1 quit, -2 abort, 6..17 an error,
// JUMP_HANDLER_FAILED an error in a handler, reported already).
[[noreturn]] void jump_to_top_level(int code);
inline constexpr int JUMP_HANDLER_FAILED = -3;

// ---- loading ----
// The routine of load and try-load: #t after loading, #f when unopenable. May signal.
Obj load_file(Obj name);

// ---- read-eval-print loop ----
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


// ---- errors (errors.cpp) ----
// Whether an error report was written since the top level last cleared it.
extern bool error_reported;
// Writes the report of the error last recorded on the error stream.
void report_error();
// The name of the handler variable of an error code, or nullptr.
const char* error_handler_name(int code);
// The code an error code passes on to after its handler: 0 report, -1 leave.
int error_next_code(int code);
// Installs the handlers of the keyboard interrupt and the faults, and restores
// the ones found at start-up (before the program ends).
void install_signal_handlers();
void restore_signal_handlers();
// Ends kav by the SIGTERM or SIGHUP that came while interrupts were
// deferred, if one did (the files' output written first).
void end_by_pending_signal();
// Registers the error primitives (perror, set-errno!).
void register_error_primitives();

// ---- system (system.cpp) ----
// Registers the system and time primitives (getenv, system, ...).
void register_system_primitives();

// ---- loading (repl.cpp) ----
// Opens a stream for a load, deferred, by open(arg), into a port cell made
// before it, so that no interrupt or failed allocation can leave the stream
// without a cell the collector closes it through. The port, closed when
// nothing opened; errno then tells why. May allocate.
Obj open_load_port(std::FILE* (*open)(const void*), const void* arg);
// The stream of a port open_load_port made, or null.
std::FILE* load_port_stream(Obj port);
// Reads and evaluates every datum of an open input port, which it closes,
// with name (#f: no place in reports) as *load-pathname* from line
// first_line on; both, and the noting of places, are given back however it
// is left. May allocate, may signal.
void load_port(Obj port, Obj name, long first_line);

// ---- the command line (command_line.cpp) ----
// Where the program the command line names has got to: none (the loop runs),
// pending until the initialisation file has loaded, opening its file (an
// error then ends kav with status 1), running (any stop ends kav).
enum ProgramStage { PROGRAM_NONE, PROGRAM_PENDING, PROGRAM_OPENING, PROGRAM_RUNNING };
extern int program_stage;
// Exit statuses of a program: an error ended it; a keyboard interrupt did.
inline constexpr int EXIT_PROGRAM_ERROR = 70;
inline constexpr int EXIT_INTERRUPTED = 130;
// The index in the command line of the first argument after the leading
// --r7rs and -I options: the program's name, or the option that names it.
extern int program_arg_index;
// How many arguments the --r7rs and -I options at the start take.
int leading_mode_options(int argc, char** argv);
// (command-line) in R7RS mode: the program's name (kav's path for an
// expression or no program) and the arguments after it. May allocate.
Obj r7rs_command_line();
// Reads the first argument before anything starts. True when kav must end
// at once with *status: after --help or --version (0), or a command line
// it cannot take (1, reported). Otherwise sets program_stage.
bool take_command_line(int argc, char** argv, int* status);
// Runs the named program at top level; false when the first argument names
// no file that opens and has no program suffix. May allocate, may signal.
bool run_named_program();
// After a program: waits while its drawing is shown in a window and the
// user is at a terminal, until the window is closed or a key pressed in it.
// Returns status, or EXIT_INTERRUPTED when a keyboard interrupt ended the wait.
int keep_window_for_user(int status);

// ---- the top level (toplevel.cpp) ----
// Initialises, runs the top level until the program ends, and shuts down;
// returns the exit status (main.cpp runs it on the interpreter's thread).
int run_program(bool interactive, int argc, char** argv);
// Registers help and apropos (help.cpp).
void register_help_primitives();
