// The printer: the written and displayed forms of every object, internal
// values included, so the loop and the error reports can show anything.
//
// Lists are walked along the cdr chain; only cars and vector elements
// recurse, behind a stack check so deeply nested data gives an error
// report rather than a crash. A pending interrupt is raised before each
// list or vector element, which keeps a circular list interruptible.
#include <cstdio>
#include <cstring>

#include "../storage/prims.h"
#include "../data/data.h"
#include "../numbers/numbers.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "internal.h"
#include "io.h"

static void put_byte(int c, std::FILE* f) { putc_unlocked(c, f); }

static void put_block(const char* bytes, std::size_t n, std::FILE* f) {
    if (n) std::fwrite(bytes, 1, n, f);
}

void print_text(const char* text, std::FILE* stream) { put_block(text, std::strlen(text), stream); }

void print_integer(long value, int radix, std::FILE* stream) {
    int n = format_integer(value, radix, number_buffer);
    put_block(number_buffer, std::size_t(n), stream);
}

// A whole word in hexadecimal, signed as the host's word is.
static void print_hex(Obj w, std::FILE* f) { print_integer(long(w), 16, f); }

void print_unknown(const char* kind, Obj x, std::FILE* f) {
    print_text("#[unknown-", f);
    print_text(kind, f);
    if (is_cell_pointer(x)) {
        print_text(" (0x", f);
        print_hex(car(x), f);
        print_text(" . 0x", f);
        print_hex(cdr(x), f);
        print_text(") @", f);
    }
    print_text(" 0x", f);
    print_hex(x, f);
    put_byte(']', f);
}

static void poll_interrupt() {
#ifdef KAV_FUZZ
    if (fuzz_cell_budget >= 0 && fuzz_cell_budget-- == 0) fuzz_budget_spent();  // a fuzz input's work
#endif
    if (interrupt_pending) raise_interrupt();
    if (memory_port_refused) refuse_memory_write("write");  // a circular list to a string port ends here
}

// ---- immediates ----

static void print_char(Obj x, std::FILE* f, bool writing) {
    unsigned c = char_code(x);
    if (!writing) {
        put_byte(int(c), f);
        return;
    }
    print_text("#\\", f);
    if (c <= 32) print_text(char_names[c].name, f);
    else if (c == 127) print_text(char_names[39].name, f);
    else put_byte(int(c), f);
}

// "#@" depth, "-" for a rest reference or "+", then the position.
static void print_local_ref(Obj x, std::FILE* f) {
    print_text("#@", f);
    print_integer(long(local_ref_depth(x)), 10, f);
    put_byte(local_ref_rest(x) ? '-' : '+', f);
    print_integer(long(local_ref_pos(x)), 10, f);
}

static void print_immediate(Obj x, std::FILE* f, bool writing) {
    if (is_fixnum(x)) print_integer(fixnum_value(x), 10, f);
    else if ((x & 7) != 4) print_unknown("immediate", x, f);
    else if (is_char(x)) print_char(x, f, writing);
    else if (is_special(x)) print_text(special_names[marker_index(x)], f);
    else if (is_local_ref(x)) print_local_ref(x, f);
    else print_unknown("immediate", x, f);
}

// ---- cells ----

static void print_symbol(Obj x, std::FILE* f) {
    Obj name = symbol_name(x);
    put_block(string_chars(name), std::size_t(string_length(name)), f);
}

// Written: between double quotes, a backslash before each '"' and '\'.
// Every byte of the length goes out, NUL bytes included.
static void print_string(Obj s, std::FILE* f, bool writing) {
    const char* p = string_chars(s);
    std::size_t n = std::size_t(string_length(s));
    if (!writing) {
        put_block(p, n, f);
        return;
    }
    put_byte('"', f);
    std::size_t run = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] != '"' && p[i] != '\\') continue;
        put_block(p + run, i - run, f);
        put_byte('\\', f);
        run = i;
    }
    put_block(p + run, n - run, f);
    put_byte('"', f);
}

static void print_vector(Obj v, std::FILE* f, bool writing) {
    print_text("#(", f);
    long n = vector_length(v);
    for (long i = 0; i < n; ++i) {
        poll_interrupt();
        if (i) put_byte(' ', f);
        print_obj(vector_elements(v)[i], f, writing);
    }
    put_byte(')', f);
}

static void print_continuation(Obj k, std::FILE* f) {
    print_text("#[continuation ", f);
    print_integer(long(length_field(k)), 10, f);
    print_text(" @ ", f);
    print_hex(cdr(k), f);
    put_byte(']', f);
}

static void print_primitive(Obj p, std::FILE* f) {
    print_text("#[primitive-procedure ", f);
    print_text(primitive_name(p), f);
    put_byte(']', f);
}

// #[input-port 0], #[input-output-port 5], #[output-port closed],
// #[output-port string] ...
static void print_port(Obj p, std::FILE* f) {
    Obj flags = car(p);
    print_text("#[", f);
    if (flags & PORT_INPUT) print_text("input-", f);
    if (flags & PORT_OUTPUT) print_text("output-", f);
    print_text(flags & PORT_PIPE ? "pipe " : "port ", f);
    if ((flags & (PORT_OPEN | PORT_MEMORY)) == (PORT_OPEN | PORT_MEMORY)) print_text(flags & PORT_BINARY ? "bytevector" : "string", f);
    else if (flags & PORT_OPEN) print_integer(long(fileno(port_stream(p))), 10, f);
    else print_text("closed", f);
    put_byte(']', f);
}

static void print_flonum(Obj x, std::FILE* f) {
    int n = format_flonum(x, number_buffer);
    put_block(number_buffer, std::size_t(n), f);
}

static void print_exact(Obj x, std::FILE* f) {
    long n;
    const char* text = exact_text(x, 10, &n);
    put_block(text, std::size_t(n), f);
}

RecordPrinter record_printers[REC_KIND_COUNT];

// #[hash-table N], N the number of associations: the tables live in data/,
// which cannot print.
static void print_hash_table(Obj t, std::FILE* f, bool) {
    print_text("#[hash-table ", f);
    print_integer(hash_table_count(t), 10, f);
    put_byte(']', f);
}

void register_io_record_printers() { record_printers[REC_HASH_TABLE] = print_hash_table; }

static void print_bytevector(Obj x, std::FILE* f) {
    print_text("#u8(", f);
    for (long i = 0; i < bytevector_length(x); ++i) {
        if (i) put_byte(' ', f);
        print_integer(bytevector_bytes(x)[i], 10, f);
    }
    put_byte(')', f);
}

// A record kind whose owner registered no printer shows its kind number.
static void print_record(Obj x, std::FILE* f, bool writing) {
    unsigned kind = record_kind(x);
    if (kind < REC_KIND_COUNT && record_printers[kind]) {
        record_printers[kind](x, f, writing);
        return;
    }
    print_text("#[record ", f);
    print_integer(long(kind), 10, f);
    put_byte(']', f);
}

static void print_extended(Obj x, std::FILE* f, bool writing) {
    unsigned sub = unsigned(car(x)) & 0xFFFF;
    if (sub == TC_PORT) print_port(x, f);
    else if (sub == TC_FLONUM) print_flonum(x, f);
    else if (sub == TC_BIGNUM || sub == TC_RATNUM) print_exact(x, f);
    else if (sub == TC_RECORD) print_record(x, f, writing);
    else if (sub == TC_BYTEVECTOR) print_bytevector(x, f);
    else print_unknown("type", x, f);
}

static void print_cell(Obj x, std::FILE* f, bool writing) {
    Obj first = car(x);
    unsigned tc = unsigned(first) & 0x7F;
    if (is_list_first_word(first)) print_list("(", x, ')', f, writing);
    else if ((first & 7) == TC_CLOSURE_TAG) print_list("#[CLOSURE ", closure_code(x), ']', f, writing);
    else if ((first & 7) == TC_SYMBOL_TAG) print_symbol(x, f);
    else if (tc == TC_VECTOR) print_vector(x, f, writing);
    else if (tc == TC_STRING) print_string(x, f, writing);
    else if (tc == TC_CONTINUATION) print_continuation(x, f);
    else if (is_primitive_code(tc)) print_primitive(x, f);
    else if (tc == TC_EXTENDED) print_extended(x, f, writing);
    else print_unknown("type", x, f);
}

void print_obj(Obj x, std::FILE* stream, bool writing) {
    check_stack("write");
    if (is_global_ref(x)) {
        print_text("#@", stream);
        x = global_ref_symbol(x);
    }
    if (is_immediate(x)) print_immediate(x, stream, writing);
    else print_cell(x, stream, writing);
}

void print_list(const char* prefix, Obj list, int close, std::FILE* stream, bool writing) {
    print_text(prefix, stream);
    Obj x = list;
    for (;;) {
        poll_interrupt();
        print_obj(car(x), stream, writing);
        x = cdr(x);
        if (!is_list_cell(x)) break;  // a global_ref in a cdr ends the list
        put_byte(' ', stream);
    }
    if (x != IMM_EMPTY_LIST) {
        print_text(" . ", stream);
        print_obj(x, stream, writing);
    }
    put_byte(close, stream);
}
