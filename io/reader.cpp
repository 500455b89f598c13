// The reader: bytes of an input stream to data, by recursive descent over
// single bytes with one byte of push-back.
//
// Tokens and string literals are collected in the shared tok_buf, so reading
// allocates only the objects it returns. List tails are read iteratively;
// only nesting recurses, behind a stack check, so a long list never deepens
// the stack and a deeply nested datum gives an error report, not a crash.
// Block comments count as blanks wherever blanks may stand.
#include <cstdio>
#include <cstring>

#include "../data/data.h"
#include "../storage/prims.h"
#include "../numbers/numbers.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "internal.h"
#include "io.h"

long input_line_number = 1;
// Where the reader counts newlines: input_line_number, or a scratch count
// for memory ports; set at the start of every read.
static long memory_port_lines = 0;
static long* line_counter = &input_line_number;

// Codes 0 to 32 by index, then the reader's extra names, then del.
const CharName char_names[40] = {
    {"nul", 0},      {"soh", 1},     {"stx", 2},        {"etx", 3},      {"eot", 4},     {"enq", 5},
    {"ack", 6},      {"bel", 7},     {"bs", 8},         {"ht", 9},       {"nl", 10},     {"vt", 11},
    {"np", 12},      {"cr", 13},     {"so", 14},        {"si", 15},      {"dle", 16},    {"dc1", 17},
    {"dc2", 18},     {"dc3", 19},    {"dc4", 20},       {"nak", 21},     {"syn", 22},    {"etb", 23},
    {"can", 24},     {"em", 25},     {"sub", 26},       {"esc", 27},     {"fs", 28},     {"gs", 29},
    {"rs", 30},      {"us", 31},     {"space", 32},     {"newline", 10}, {"tab", 9},     {"backspace", 8},
    {"return", 13},  {"page", 12},   {"null", 0},       {"del", 127},
};

// A '#' together with the byte after it, as skip_atmosphere returns it.
inline constexpr int HASH = 0x100;

static int get_byte(std::FILE* f) { return getc_unlocked(f); }

// Whether the datum being read comes from a file whose procedures are
// noted, and the line it begins on.
static bool noting_places = false;
static long datum_line = 0;

// In a loaded file the report names where the unclosed datum begins, which
// is where the missing parenthesis or quote belongs.
[[noreturn]] static void eof_in(const char* name) {
    static char text[80];
    if (!noting_places || datum_line >= input_line_number) signal_read_error(IMM_UNDEFINED, "end of file in ", name);
    std::snprintf(text, sizeof text, "end of file in the datum begun on line %ld", datum_line);
    signal_read_error(IMM_UNDEFINED, text, name);
}

static bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r'; }

// The first byte that is not blank or inside a ';' comment, or -1 at the
// end of input; with a name, the end of input is an error under it.
static int skip_whitespace(std::FILE* f, const char* name) {
    for (;;) {
        int c = get_byte(f);
        if (is_blank(c)) continue;
        if (c == '\n') {
            ++*line_counter;
            continue;
        }
        if (c == ';') {
            do c = get_byte(f);
            while (c != '\n' && c != EOF);
            if (c == '\n') {
                ++*line_counter;
                continue;
            }
        }
        if (c == EOF) {
            if (name) eof_in(name);
            return -1;
        }
        return c;
    }
}

// After "#|": up to the matching "|#", nested pairs counted. A '#' or '|'
// not followed by its partner leaves the next byte to be looked at afresh.
static void skip_block_comment(std::FILE* f) {
    int depth = 1;
    int c = get_byte(f);
    for (;;) {
        if (c == EOF) eof_in("balanced comment");
        if (c == '\n') ++*line_counter;
        if (c == '#') {
            c = get_byte(f);
            if (c == '|') {
                ++depth;
                c = get_byte(f);
            }
        } else if (c == '|') {
            c = get_byte(f);
            if (c == '#') {
                if (--depth == 0) return;
                c = get_byte(f);
            }
        } else {
            c = get_byte(f);
        }
    }
}

// As skip_whitespace, block comments skipped too. A '#' comes back as
// HASH | the byte after it, since only one byte can be pushed back.
static int skip_atmosphere(std::FILE* f, const char* name) {
    for (;;) {
        int c = skip_whitespace(f, name);
        if (c != '#') return c;
        int s = get_byte(f);
        if (s == EOF) eof_in("read");
        if (s != '|') return HASH | s;
        skip_block_comment(f);
    }
}

// Collects a token that starts with first into tok_buf, folded to lower
// case and NUL-terminated; returns its length. A blank or newline ending
// it is consumed, a parenthesis, '"' or ';' pushed back.
static long read_token(int first, std::FILE* f) {
    char* buf = tok_buf;
    buf[0] = char(downcase_table[first]);
    long i = 1;
    for (;;) {
        if (i + 1 >= tok_buf_len) buf = grow_tok_buf("symbol");
        int d = get_byte(f);
        if (d == EOF || is_blank(d)) break;
        if (d == '\n') {
            ++*line_counter;
            break;
        }
        if (d == '"' || d == '(' || d == ')' || d == ';') {
            std::ungetc(d, f);
            break;
        }
        buf[i++] = char(downcase_table[d]);
    }
    buf[i] = 0;
    return i;
}

static Obj read_from(int b, std::FILE* f);

static Obj read_datum(std::FILE* f) { return read_from(skip_atmosphere(f, "read"), f); }

// Elements up to the closing parenthesis; name ("list" or "vector") names
// the end-of-file error. The tail grows in place, so length costs no stack.
static Obj read_list(std::FILE* f, const char* name) {
    Obj head = IMM_EMPTY_LIST;
    Obj tail = IMM_EMPTY_LIST;
    for (;;) {
        int b = skip_atmosphere(f, name);
        if (b == ')') return head;
        Obj x = read_from(b, f);
        if (x == FORM_DOT) {
            Obj y = read_datum(f);
            if (skip_atmosphere(f, name) != ')') signal_read_error(IMM_UNDEFINED, "missing close paren", "");
            if (tail == IMM_EMPTY_LIST) return y;
            cdr(tail) = y;
            return head;
        }
        Obj cell = cons(x, IMM_EMPTY_LIST);
        if (tail == IMM_EMPTY_LIST) head = cell;
        else cdr(tail) = cell;
        tail = cell;
    }
}

static Obj read_code_list(std::FILE* f) {
    if (!noting_places) return read_list(f, "list");
    long line = input_line_number;
    Obj x = read_list(f, "list");
    if (is_pair(x)) note_place(x, line);
    return x;
}

// (marker datum) for the quotation marks.
static Obj read_quoted(Obj marker, std::FILE* f) {
    Obj x = read_datum(f);
    return cons2(marker, x, IMM_EMPTY_LIST);
}

// After the opening '"': a backslash makes the next byte literal, and
// there are no other escapes. Newlines are kept, and counted as lines.
static Obj read_string_literal(std::FILE* f) {
    char* buf = tok_buf;
    long i = 0;
    for (;;) {
        int d = get_byte(f);
        if (d == '"') break;
        if (d == EOF) eof_in("string");
        if (i + 1 >= tok_buf_len) buf = grow_tok_buf("string");
        if (d == '\\') {
            d = get_byte(f);
            if (d == EOF) eof_in("string");
        }
        if (d == '\n') ++*line_counter;
        buf[i++] = char(d);
    }
    if (i == 0) return empty_string;
    buf[i] = 0;
    return make_string_from(buf, i);
}

// A token that may be a number; first is '+', '-', '.', a digit or '#'.
static Obj read_number(int first, std::FILE* f) {
    long n = read_token(first, f);
    Obj v = parse_number(tok_buf, n, 10);
    if (v != IMM_FALSE) return v;
    if (first == '#') signal_read_error(IMM_UNDEFINED, "unknown # object", tok_buf);
    return intern(tok_buf, n);
}

// After "#\": one byte is taken whatever it is; a longer token is a name.
static Obj read_char_literal(std::FILE* f) {
    int d = get_byte(f);
    if (d == EOF) eof_in("read");
    long n = read_token(d, f);
    if (n == 1) return make_char(unsigned(d));
    for (const CharName& c : char_names)
        if (long(std::strlen(c.name)) == n && std::memcmp(c.name, tok_buf, std::size_t(n)) == 0)
            return make_char(unsigned(c.code));
    signal_read_error(IMM_UNDEFINED, "unknown # object: #\\", tok_buf);
}

// After "#u": "8(" and bytes up to the closing parenthesis.
static Obj read_bytevector_literal(std::FILE* f) {
    int c = get_byte(f);
    if (c == '8') c = get_byte(f);
    else c = 'u';
    if (c != '(') signal_read_error(make_char('u'), "unknown # object", "");
    Obj elements = read_list(f, "bytevector");
    return list_to_bytevector(elements);
}

// The syntax after '#', s being the byte that follows it.
static Obj read_hash(int s, std::FILE* f) {
    switch (s) {
    case '(': {
        Obj elements = read_list(f, "vector");
        return list_to_vector(elements);
    }
    case 'u': case 'U': return read_bytevector_literal(f);
    case 't': case 'T': return IMM_TRUE;
    case 'f': case 'F': return IMM_FALSE;
    case 'b': case 'B': case 'd': case 'D': case 'e': case 'E':
    case 'i': case 'I': case 'o': case 'O': case 'x': case 'X':
        std::ungetc(s, f);
        return read_number('#', f);
    case '\\': return read_char_literal(f);
    case '|':
        skip_block_comment(f);
        return read_datum(f);
    default: signal_read_error(make_char(unsigned(s)), "unknown # object", "");
    }
}

// The datum that starts with b (a byte, or HASH | byte).
static Obj read_from(int b, std::FILE* f) {
    check_stack("read");
    for (;;) {
        if (b & HASH) return read_hash(b & 0xFF, f);
        switch (b) {
        case '(': return read_code_list(f);
        case ')':
            signal_warning("unexpected \")\"", "");
            b = skip_atmosphere(f, "read");
            continue;
        case '\'': return read_quoted(FORM_QUOTE, f);
        case '`': return read_quoted(FORM_QUASIQUOTE, f);
        case ',': {
            int c = get_byte(f);
            if (c == '@') return read_quoted(FORM_UNQUOTE_SPLICING, f);
            if (c != EOF) std::ungetc(c, f);
            return read_quoted(FORM_UNQUOTE, f);
        }
        case '"': return read_string_literal(f);
        case '+': case '-': case '.':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            return read_number(b, f);
        default: {
            long n = read_token(b, f);
            return intern(tok_buf, n);
        }
        }
    }
}

// Blanks, comments and stray ')' before the datum are passed over, so
// input that ends in a comment of either kind ends with IMM_EOF.
static Obj read_from_port(Obj port) {
    std::FILE* f = port_stream(port);
    noting_places = notes_places_of(port);
    for (;;) {
        int b = skip_atmosphere(f, nullptr);
        if (b == -1) return IMM_EOF;
        datum_line = input_line_number;
        if (b != ')') {
            Obj x = read_from(b, f);
            keep_alive(port);  // a collection while reading must not close the stream
            return x;
        }
        signal_warning("unexpected \")\"", "");
    }
}

// Only the console and files count lines: a string read in the middle of
// loading a file leaves the file's line number as it was.
Obj read_object(Obj port) {
    if (port == IMM_UNDEFINED) port = current_ports[CURRENT_INPUT];
    if (!is_open_input_port(port)) signal_error(port, ERR_ARG1, "read");
    line_counter = car(port) & PORT_MEMORY ? &memory_port_lines : &input_line_number;
    return read_from_port(port);
}
