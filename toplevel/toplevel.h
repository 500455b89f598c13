// Top level, as a harness that drives kav sees it: start-up, the
// read-eval-print loop and a call under the restart point. The rest of the
// top level (the restart point, error reports, loading, the console, the
// system procedures) is in internal.h.
#pragma once

// Initialises every subsystem in order (storage, primitives, graphics); once.
void init_system(bool interactive);
// Runs fn(arg) with the restart point set here, so an error, abort or quit
// inside it comes back to this call (the error reported and its handlers
// run as at the prompt). Returns 0 when fn returned, -1 for quit or the end
// of the program, else the code that arrived. For test harnesses.
int call_at_top_level(void (*fn)(void*), void* arg);
// The read-eval-print loop on the console ports, until the end of input.
void repl();
