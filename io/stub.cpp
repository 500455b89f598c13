// Temporary stand-ins until ports, reader and printer land; that work replaces this file.
#include <cstdio>

#include "../storage/storage.h"
#include "../toplevel/toplevel.h"
#include "io.h"

// Wraps C streams in port cells and closes them, while reading yields end of file at once and
// printing handles only raw object words, integers and text.
long input_line_number = 1;
unsigned char upcase_table[256];
unsigned char downcase_table[256];
const CharName char_names[40] = {};
void init_case_tables() {}
Obj make_port(std::FILE* stream, Obj first_word) {
    Cell* c = new_cell();
    fill_typed_cell(c, first_word, reinterpret_cast<Obj>(stream));
    return make_obj(c);
}
// The open bit guards fclose, so closing the same port again does not close its stream twice.
void close_port(Obj p) {
    if (car(p) & PORT_OPEN) std::fclose(port_stream(p));
    car(p) &= ~PORT_OPEN;
    cdr(p) = 0;
}
Obj read_object(Obj) { return IMM_EOF; }
// Prints the word itself in hex without following it, so 255 gives #[obj ff].
void print_obj(Obj obj, std::FILE* stream, bool) { std::fprintf(stream, "#[obj %lx]", static_cast<unsigned long>(obj)); }
void print_list(const char*, Obj, int, std::FILE*, bool) {}
void print_integer(long value, int, std::FILE* stream) { std::fprintf(stream, "%ld", value); }
void print_text(const char* text, std::FILE* stream) { std::fputs(text, stream); }
void register_io_primitives() {}
