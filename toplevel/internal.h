// What the files of toplevel/ share with one another and no other folder calls.
#pragma once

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
// Registers the error primitives (perror, set-errno!).
void register_error_primitives();

// ---- system (system.cpp) ----
// Registers the system and time primitives (getenv, system, ...).
void register_system_primitives();

// ---- the top level (toplevel.cpp) ----
// Initialises, runs the top level until the program ends, and shuts down;
// returns the exit status (main.cpp runs it on the interpreter's thread).
int run_program(bool interactive, int argc, char** argv);
