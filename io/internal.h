// What the files of io/ share with one another and no other folder calls.
#pragma once
#include <cstdio>

#include "../storage/object.h"
#include "io.h"

// ---- port arguments (ports.cpp) ----
inline bool is_open_output_port(Obj p) {
    return is_port(p) && (car(p) & PORT_OPEN) && (car(p) & PORT_OUTPUT);
}
// The open input port given, or the current input when it is missing;
// anything else is the wrong-type error of argument code. May signal.
Obj input_port_arg(Obj port, int code, const char* name);
// The stream of input_port_arg's port. May signal.
inline std::FILE* input_stream(Obj port, int code, const char* name) {
    return port_stream(input_port_arg(port, code, name));
}
// The same for output ports. May signal.
Obj output_port_arg(Obj port, int code, const char* name);
// After a write on the port's stream f: a failed write is an error under name. May signal.
void check_written(Obj port, std::FILE* f, const char* name);
// The routine of force-output under another name. May signal.
Obj flush_port(Obj port, const char* name);
// Opens the named file with the mode as a port with the flags (PORT_INPUT,
// PORT_OUTPUT, PORT_BINARY); a failure is reported under proc. May signal.
Obj open_file_port(Obj name, const char* mode, Obj flags, const char* proc);
// Whether a port may be closed by a program (pipes may not).
inline bool is_closable_port(Obj x) { return is_port(x) && !(car(x) & PORT_PIPE); }

// ---- memory ports (strports.cpp) ----
inline bool is_memory_port(Obj p) { return is_port(p) && (car(p) & PORT_MEMORY); }
// An input port over a copy of len bytes, binary for a bytevector port.
// May allocate, may signal.
Obj open_memory_input(const unsigned char* bytes, long len, bool binary, const char* name);
// An output port that gathers what is written, binary for a bytevector port.
// May allocate, may signal.
Obj open_memory_output(bool binary, const char* name);
// What an output string port gathered, as a new string. May allocate, may signal.
Obj port_string(Obj port, const char* name);
// Bytes of a failed write to a memory port since the last check (its size
// past the limit, or the memory the system refused); 0 when none.
extern long memory_port_refused;
// Reports a memory port's failed write as "Could not allocate"; never returns.
[[noreturn]] void refuse_memory_write(const char* name);
// Whether an output memory port holds and buffers more than it may keep.
bool memory_port_overfull(Obj port);

// ---- procedure places (places.cpp) ----
// Makes the table of where procedures were read; once, before the
// primitives are registered. May allocate.
void init_places();

// ---- maps from cells to small integers (cellmap.cpp) ----
// Kept between uses: clear it before each one. Entries hold no reference
// the collector sees, so every key must stay reachable otherwise.
struct CellMap {
    Obj* keys;  // 0 marks a free slot
    int* values;
    long cap;   // a power of two, or 0 before the first use
    long used;
};
void cell_map_clear(CellMap& m);
// The value of key, or null when it has none.
int* cell_map_find(CellMap& m, Obj key);
// Adds key with value unless it is there already; its value's slot, valid
// until the next add. Memory refused is ERR_NO_MEMORY under name. May signal.
int* cell_map_add(CellMap& m, Obj key, int value, const char* name);

// ---- pretty printing (pretty.cpp) ----
// Writes x as write does, laid out in lines of width columns, then a
// newline. May signal (a pending interrupt, a stack overflow).
void pretty_print(Obj x, std::FILE* f, long width);

// ---- registration ----
void register_pretty_primitives();
// Makes the reader's labels a root; once, at start-up.
void init_reader();
void register_port_primitives();
void register_strport_primitives();
void register_lineio_primitives();
// Sets the printers of the record kinds that folders below io own (printer.cpp).
void register_io_record_printers();

// ---- places of procedures read from files (places.cpp) ----
// Whether the reader notes the places of what it reads from port.
bool notes_places_of(Obj port);
// Whether port is the one being loaded (a file, or the text of -e), whose
// lines input_line_number counts.
bool is_loading(Obj port);
// Notes the place of the list x read from line, if it makes a procedure. May allocate.
void note_place(Obj x, long line);

// ---- printer (printer.cpp) and format (format.cpp) ----
// The fallback form "#[unknown-KIND ... 0x...]" with the raw words in hexadecimal.
void print_unknown(const char* kind, Obj obj, std::FILE* stream);
// Registers format.
void register_format_primitives();
