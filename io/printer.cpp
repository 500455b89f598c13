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

static void print_datum(Obj x, std::FILE* stream, bool writing);

// The stream print_bounded writes to, which takes no more once it holds
// bounded_limit bytes: printing into it stops there, circular data and all.
static std::FILE* bounded_stream = nullptr;
static long bounded_limit = 0;

static bool past_bound(std::FILE* f) { return f == bounded_stream && std::ftell(f) > bounded_limit; }

static void poll_interrupt(std::FILE* f) {
    if (f == bounded_stream) return;  // a report is being written: what is pending waits for its end
#ifdef KAV_FUZZ
    if (fuzz_cell_budget >= 0 && fuzz_cell_budget-- == 0) fuzz_budget_spent();  // a fuzz input's work
#endif
    if (interrupt_pending) raise_interrupt();
    if (memory_port_refused) refuse_memory_write("write");  // a circular list to a string port ends here
}

// ---- immediates ----

// R7RS's name of a character code, or null.
static const char* r7rs_char_name(unsigned c) {
    switch (c) {
    case 0: return "null";
    case 7: return "alarm";
    case 8: return "backspace";
    case 9: return "tab";
    case 10: return "newline";
    case 13: return "return";
    case 27: return "escape";
    case 32: return "space";
    case 127: return "delete";
    default: return nullptr;
    }
}

// "x" and the code in hexadecimal, as R7RS writes bytes without a name.
static void print_hex_code(unsigned c, std::FILE* f) {
    put_byte('x', f);
    print_integer(long(c), 16, f);
}

// In R7RS mode: R7RS's names, #\xHH for other control characters and
// bytes past 126, else the byte itself.
static void print_char(Obj x, std::FILE* f, bool writing) {
    unsigned c = char_code(x);
    if (!writing) {
        put_byte(int(c), f);
        return;
    }
    print_text("#\\", f);
    if (r7rs_mode) {
        if (const char* name = r7rs_char_name(c)) print_text(name, f);
        else if (c < 32 || c > 126) print_hex_code(c, f);
        else put_byte(int(c), f);
        return;
    }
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

// R7RS's escape of a byte between double quotes or bars (close being the
// one that ends them), or null when the byte stands for itself; hex gets
// the text of a \xHH; escape.
static const char* text_escape(unsigned char c, unsigned char close, char* hex) {
    switch (c) {
    case 7: return "\\a";
    case 8: return "\\b";
    case 9: return "\\t";
    case 10: return "\\n";
    case 13: return "\\r";
    case '\\': return "\\\\";
    default: break;
    }
    if (c == close) return close == '"' ? "\\\"" : "\\|";
    if (c >= 32 && c != 127) return nullptr;
    std::snprintf(hex, 8, "\\x%x;", unsigned(c));
    return hex;
}

// The bytes of a string or symbol name between close and close, escaped
// as R7RS reads them back.
static void print_escaped(const char* p, std::size_t n, unsigned char close, std::FILE* f) {
    char hex[8];
    put_byte(close, f);
    std::size_t run = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char* e = text_escape(static_cast<unsigned char>(p[i]), close, hex);
        if (!e) continue;
        put_block(p + run, i - run, f);
        print_text(e, f);
        run = i + 1;
    }
    put_block(p + run, n - run, f);
    put_byte(close, f);
}

// Whether R7RS mode's reader would read the name as something other than
// the symbol: a number (judged by its first bytes, erring towards bars),
// a prefix that starts other syntax, or a byte that ends or breaks a token.
static bool needs_bars(const char* p, std::size_t n) {
    if (n == 0) return true;
    unsigned char c0 = static_cast<unsigned char>(p[0]), c1 = n > 1 ? static_cast<unsigned char>(p[1]) : 0;
    if ((c0 >= '0' && c0 <= '9') || c0 == '#' || c0 == '\'' || c0 == '`' || c0 == ',') return true;
    if (n == 1 && c0 == '.') return true;
    if (c0 == '.' && c1 >= '0' && c1 <= '9') return true;
    if (c0 == '+' || c0 == '-') {
        if ((c1 >= '0' && c1 <= '9') || c1 == '.') return true;
        if ((c1 | 0x20) == 'i' || (c1 | 0x20) == 'n') return true;  // +i, +inf.0, +nan.0
    }
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (c <= 32 || c == 127 || c == '(' || c == ')' || c == '"' || c == ';' || c == '|' || c == '[' || c == ']')
            return true;
    }
    return false;
}

// In R7RS mode, written between bars when the reader needs them.
static void print_symbol(Obj x, std::FILE* f, bool writing) {
    Obj name = symbol_name(x);
    const char* p = string_chars(name);
    std::size_t n = std::size_t(string_length(name));
    if (writing && r7rs_mode && needs_bars(p, n)) print_escaped(p, n, '|', f);
    else put_block(p, n, f);
}

// Written: between double quotes, a backslash before each '"' and '\',
// and in R7RS mode R7RS's escapes for control characters. Every byte of
// the length goes out, NUL bytes included.
static void print_string(Obj s, std::FILE* f, bool writing) {
    const char* p = string_chars(s);
    std::size_t n = std::size_t(string_length(s));
    if (!writing) {
        put_block(p, n, f);
        return;
    }
    if (r7rs_mode) {
        print_escaped(p, n, '"', f);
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
    for (long i = 0; i < n && !past_bound(f); ++i) {
        poll_interrupt(f);
        if (i) put_byte(' ', f);
        print_datum(vector_elements(v)[i], f, writing);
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
    else if ((first & 7) == TC_SYMBOL_TAG) print_symbol(x, f, writing);
    else if (tc == TC_VECTOR) print_vector(x, f, writing);
    else if (tc == TC_STRING) print_string(x, f, writing);
    else if (tc == TC_CONTINUATION) print_continuation(x, f);
    else if (is_primitive_code(tc)) print_primitive(x, f);
    else if (tc == TC_EXTENDED) print_extended(x, f, writing);
    else print_unknown("type", x, f);
}

// ---- datum labels ----
//
// A labelled write first walks the datum's pairs and vectors, noting in
// label_map each one it meets again: for write and display those met again
// while they are being walked (the datum holds a cycle through them), for
// write-shared every one. The print then writes "#n=" before the first of
// them and "#n#" for each later meeting, numbering them in the order it
// writes them.
static CellMap label_map;
static CellMap* active_labels = nullptr;  // the labelled write under way, or null
static int next_label = 0;
static bool label_all_shared = false;
static bool found_shared = false;
// Values in label_map: while walking, and after it.
inline constexpr int LABEL_OPEN = -3;    // on the walk's path
inline constexpr int LABEL_NONE = -2;    // walked, met once (or only off the path)
inline constexpr int LABEL_WANTED = -1;  // to be labelled; from 0: its number

static bool is_labelable(Obj x) { return is_pair(x) || is_vector(x); }

// Walks x recursively on cars and vector elements and along cdrs.
static void find_shared(Obj x) {
    check_stack("write");
    Obj head = x;
    long spine = 0;  // pairs of the cdr chain entered here, still open
    while (is_labelable(x)) {
        if (int* v = cell_map_find(label_map, x)) {
            if (label_all_shared || *v == LABEL_OPEN) {
                *v = LABEL_WANTED;
                found_shared = true;
            }
            break;
        }
        cell_map_add(label_map, x, LABEL_OPEN, "write");
        if (is_vector(x)) {
            for (long i = 0; i < vector_length(x); ++i) find_shared(vector_elements(x)[i]);
            int* v = cell_map_find(label_map, x);
            if (*v == LABEL_OPEN) *v = LABEL_NONE;
            break;
        }
        ++spine;
        find_shared(car(x));
        x = cdr(x);
    }
    for (Obj y = head; spine-- > 0; y = cdr(y)) {
        int* v = cell_map_find(label_map, y);
        if (*v == LABEL_OPEN) *v = LABEL_NONE;
    }
}

// With a labelled write under way: writes "#n#" and gives true when x was
// written already, or writes "#n=" when x is labelled and met first.
static bool print_label(Obj x, std::FILE* f) {
    int* v = cell_map_find(*active_labels, x);
    if (!v || *v == LABEL_NONE) return false;
    bool written = *v != LABEL_WANTED;
    if (!written) *v = next_label++;
    put_byte('#', f);
    print_integer(*v, 10, f);
    put_byte(written ? '#' : '=', f);
    return written;
}

static bool is_labelled(Obj x) {
    int* v = cell_map_find(*active_labels, x);
    return v && *v != LABEL_NONE;
}

static void print_datum(Obj x, std::FILE* stream, bool writing) {
    if (past_bound(stream)) return;
    check_stack("write");
    if (is_global_ref(x)) {
        print_text("#@", stream);
        x = global_ref_symbol(x);
    }
    if (is_immediate(x)) print_immediate(x, stream, writing);
    else if (active_labels && is_labelable(x) && print_label(x, stream)) return;
    else print_cell(x, stream, writing);
}

// A quick look for the common case, a datum without a cycle: a walk that
// remembers nothing, with Brent's test along each cdr chain, within
// bounds on car depth and on steps. True only when x surely has no cycle;
// shared parts are walked once for each way to them, as write prints them.
static long acyclic_steps = 0;

static bool surely_acyclic(Obj x, long depth) {
    check_stack("write");
    if (depth > ACYCLIC_DEPTH_MAX) return false;
    Obj mark = x;  // Brent's: the chain has a cycle if x comes back to it
    long run = 0, power = 1;
    while (is_labelable(x)) {
        if (--acyclic_steps < 0) return false;
        if (is_vector(x)) {
            for (long i = 0; i < vector_length(x); ++i)
                if (!surely_acyclic(vector_elements(x)[i], depth + 1)) return false;
            return true;
        }
        if (!surely_acyclic(car(x), depth + 1)) return false;
        x = cdr(x);
        if (x == mark) return false;
        if (++run == power) {
            mark = x;
            power *= 2;
            run = 0;
        }
    }
    return true;
}

// Writes x with labels for its cycles (all shared: for every pair and
// vector met more than once); plainly when it has none.
static void print_labelled(Obj x, std::FILE* stream, bool writing, bool all_shared) {
    acyclic_steps = ACYCLIC_STEPS_MAX;
    if (!all_shared && surely_acyclic(x, 0)) {
        print_datum(x, stream, writing);
        return;
    }
    cell_map_clear(label_map);
    label_all_shared = all_shared;
    found_shared = false;
    find_shared(x);
    if (!found_shared) {
        print_datum(x, stream, writing);
        return;
    }
    active_labels = &label_map;
    next_label = 0;
    print_datum(x, stream, writing);
    active_labels = nullptr;
}

void reset_printer() { active_labels = nullptr; }

// R7RS mode writes and displays cycles with labels; a print inside one
// (a record's printer) is part of it.
void print_obj(Obj x, std::FILE* stream, bool writing) {
    if (r7rs_mode && !active_labels && is_labelable(x)) print_labelled(x, stream, writing, false);
    else print_datum(x, stream, writing);
}

void print_shared(Obj x, std::FILE* stream, bool writing) {
    if (!active_labels && is_labelable(x)) print_labelled(x, stream, writing, true);
    else print_datum(x, stream, writing);
}

void print_simple(Obj x, std::FILE* stream, bool writing) { print_datum(x, stream, writing); }

void print_list(const char* prefix, Obj list, int close, std::FILE* stream, bool writing) {
    print_text(prefix, stream);
    Obj x = list;
    for (;;) {
        poll_interrupt(stream);
        print_datum(car(x), stream, writing);
        x = cdr(x);
        if (!is_list_cell(x) || past_bound(stream)) break;  // a global_ref in a cdr ends the list
        if (active_labels && is_labelled(x)) break;  // written as a dotted tail, with its label
        put_byte(' ', stream);
    }
    if (x != IMM_EMPTY_LIST) {
        print_text(" . ", stream);
        print_datum(x, stream, writing);
    }
    put_byte(close, stream);
}

// Written into a buffer of its own that holds a little more than limit
// bytes; what is longer is cut at limit and marked.
void print_bounded(Obj x, std::FILE* f, long limit) {
    static char buffer[REPORT_VALUE_CHARS + 64];
    static std::FILE* mem = nullptr;
    if (!mem) {
        mem = fmemopen(buffer, sizeof buffer, "w");
        if (!mem) {
            print_text("#[object]", f);
            return;
        }
        std::setvbuf(mem, nullptr, _IONBF, 0);
    }
    if (limit > REPORT_VALUE_CHARS) limit = REPORT_VALUE_CHARS;
    std::rewind(mem);
    bounded_stream = mem;
    bounded_limit = limit;
    print_datum(x, mem, true);  // no labels: the walk they need could be long, and allocates
    long n = std::ftell(mem);
    bounded_stream = nullptr;
    if (n < 0) n = 0;
    put_block(buffer, std::size_t(n > limit ? limit : n), f);
    if (n > limit) print_text("...", f);
}
