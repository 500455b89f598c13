// Input and output: ports and their procedures, the reader, the printer.
#pragma once
#include <cstdio>

#include "../storage/object.h"

// ---- ports ----
inline std::FILE* port_stream(Obj p) { return reinterpret_cast<std::FILE*>(cdr(p)); }
inline bool is_open_input_port(Obj p) {
    return is_port(p) && (car(p) & PORT_OPEN) && (car(p) & PORT_INPUT);
}
// A port on a stream with the given first word (flags | TC_PORT). May allocate.
Obj make_port(std::FILE* stream, Obj first_word);
// Makes the console ports, the current input on stream and the current
// output on standard output; once, after the heap exists. May allocate.
void init_console_ports(std::FILE* input);
// The current ports, which the port procedures take when they are given
// none: the console's unless a with- procedure or a continuation changed
// them; a continuation keeps them and takes them back when resumed.
enum CurrentPort { CURRENT_INPUT, CURRENT_OUTPUT, CURRENT_ERROR, CURRENT_PORT_COUNT };
extern Obj* current_ports;
// Makes the console's ports current again (after a jump to the top level).
void reset_current_ports();
// Which current port the procedure names when it is current-input-port,
// current-output-port or current-error-port (parameterize sets them as
// parameters); -1 for any other object.
int current_port_slot(Obj proc);
// Closes a port's stream and marks it closed (the close procedures' routine).
// Output still buffered that cannot be written is an error under name,
// reported once the port is closed.
void close_port(Obj port, const char* name = "close-output-port");
// fopen of a string's name; when the descriptors have run out, collects
// (closing unreachable ports) and tries once more. Sets errno as fopen.
std::FILE* fopen_collecting(Obj name, const char* mode);
// Opens the stream open(arg) gives and makes it port's, marking the port
// open, with interrupts deferred so that no stream is left without the
// cell that closes it; the stream, or null with errno as open left it.
// May allocate.
std::FILE* open_port_stream(Obj port, std::FILE* (*open)(const void*), const void* arg);
// The system error number of a failed write on standard output, once one
// has failed for good.
extern int output_errno;
// Whether standard output has failed for good (sets output_errno); a write
// cut short by a signal is not a failure and clears the stream's error.
bool standard_output_failed();

// ---- reader ----
extern long input_line_number;
struct CharName { const char* name; int code; };
inline constexpr int CHAR_NAME_COUNT = 43;
extern const CharName char_names[CHAR_NAME_COUNT];
// The next datum from an input port (IMM_UNDEFINED: the console), or IMM_EOF.
// May allocate, may signal.
Obj read_object(Obj port);

// While on, the line on which each list read from a port whose places are
// noted begins is kept for list_line, until forget_list_lines.
void keep_list_lines(bool on);
void forget_list_lines();
// The line on which the list x began when it was kept, else 0 (or the
// line of a dead list kept at the same address: ask only of lists kept).
long list_line(Obj x);

// ---- places of procedures read from files ----
// From now on port is the one being loaded, and the lambdas read from it
// are noted with the file name (none when it is #f); gives what to hand
// end_noting_places to go back. May allocate.
Obj begin_noting_places(Obj port, Obj file);
void end_noting_places(Obj previous);
// Where the lambda that made the closure proc was read: a vector
// #(name file line), name #f when the lambda was not named; #f when it
// came from no file (or proc is no closure). The vector is not to be
// changed. Neither allocates nor signals.
Obj closure_place(Obj proc);
// The backtrace that the report of the recorded error writes.
Obj& last_backtrace();
// Writes a line ";   in NAME at FILE:LINE" for each entry of the trace.
void print_backtrace(Obj trace, std::FILE* stream);

// ---- printer ----
// Writes obj on the stream, in the form of write when writing is set; in
// R7RS mode with datum labels for its cycles. May signal a pending
// interrupt between list and vector elements.
void print_obj(Obj obj, std::FILE* stream, bool writing);
// The same with labels for all its shared pairs and vectors (write-shared).
void print_shared(Obj obj, std::FILE* stream, bool writing);
// The same with no labels (write-simple): a cycle prints without end.
void print_simple(Obj obj, std::FILE* stream, bool writing);
// Forgets a labelled write that an error jumped out of.
void reset_printer();
// How a record kind prints, set by the folder that owns the kind.
using RecordPrinter = void (*)(Obj record, std::FILE* stream, bool writing);
extern RecordPrinter record_printers[REC_KIND_COUNT];
// Writes obj in the form of write, cut after limit bytes (at most
// REPORT_VALUE_CHARS) and then followed by "...": for error reports, which
// must end whatever the object (long, deep or circular). Raises no pending
// interrupt. May signal (a stack overflow in very deep data).
void print_bounded(Obj obj, std::FILE* stream, long limit);
// Writes prefix, the elements of a pair chain, a dotted tail, then close.
void print_list(const char* prefix, Obj list, int close, std::FILE* stream, bool writing);
// Writes a 32-bit integer in the radix.
void print_integer(long value, int radix, std::FILE* stream);
// Writes a NUL-terminated text as a block.
void print_text(const char* text, std::FILE* stream);

// Registers the primitives of this folder.
void register_io_primitives();
