// The reader: bytes of an input stream to data, by recursive descent over
// single bytes with one byte of push-back.
//
// Tokens and string literals are collected in the shared tok_buf, so reading
// allocates only the objects it returns. List tails are read iteratively;
// only nesting recurses, behind a stack check, so a long list never deepens
// the stack and a deeply nested datum gives an error report, not a crash.
// Block comments, datum comments and directives count as blanks wherever
// blanks may stand.
//
// In R7RS mode symbols keep their case unless the port has read
// #!fold-case, strings take R7RS's escapes and |...| symbols are read;
// datum labels, datum comments, #true and #false and the R7RS character
// names are read in both modes.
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

// Codes 0 to 32 by index, then the reader's extra names, then del, then
// the names only R7RS has.
const CharName char_names[CHAR_NAME_COUNT] = {
    {"nul", 0},      {"soh", 1},     {"stx", 2},        {"etx", 3},      {"eot", 4},     {"enq", 5},
    {"ack", 6},      {"bel", 7},     {"bs", 8},         {"ht", 9},       {"nl", 10},     {"vt", 11},
    {"np", 12},      {"cr", 13},     {"so", 14},        {"si", 15},      {"dle", 16},    {"dc1", 17},
    {"dc2", 18},     {"dc3", 19},    {"dc4", 20},       {"nak", 21},     {"syn", 22},    {"etb", 23},
    {"can", 24},     {"em", 25},     {"sub", 26},       {"esc", 27},     {"fs", 28},     {"gs", 29},
    {"rs", 30},      {"us", 31},     {"space", 32},     {"newline", 10}, {"tab", 9},     {"backspace", 8},
    {"return", 13},  {"page", 12},   {"null", 0},       {"del", 127},     {"alarm", 7},   {"delete", 127},
    {"escape", 27},
};

// What a byte does to a token: part of it, or ends it (a blank or newline
// consumed, anything else pushed back). R7RS adds the bar and the square
// brackets to the enders.
enum TokenClass : unsigned char { TOKEN_PART, TOKEN_BLANK, TOKEN_NEWLINE, TOKEN_END };
struct TokenClasses {
    TokenClass of[256];
    constexpr explicit TokenClasses(bool r7rs) : of() {
        const char blanks[] = " \t\f\r", enders[] = "\"();";
        for (const char* c = blanks; *c; ++c) of[static_cast<unsigned char>(*c)] = TOKEN_BLANK;
        for (const char* c = enders; *c; ++c) of[static_cast<unsigned char>(*c)] = TOKEN_END;
        of[static_cast<unsigned char>('\n')] = TOKEN_NEWLINE;
        if (r7rs) of[static_cast<unsigned char>('|')] = of[static_cast<unsigned char>('[')] = of[static_cast<unsigned char>(']')] = TOKEN_END;
    }
};
static constexpr TokenClasses dialect_classes(false);
static constexpr TokenClasses r7rs_classes(true);

// Every byte to itself: a token read without folding.
struct IdentityTable {
    unsigned char of[256];
    constexpr IdentityTable() : of() {
        for (int i = 0; i < 256; ++i) of[i] = static_cast<unsigned char>(i);
    }
};
static constexpr IdentityTable identity_table;

// The port being read and how its tokens are read, set at each read (and
// by the directives that change them).
static Obj reading_port = IMM_UNDEFINED;
static const unsigned char* fold_table = downcase_table;
static const TokenClass* token_classes = dialect_classes.of;

// The datum labels of the datum being read: a list of entries
// (n placeholder . value), the value the placeholder itself until the
// labelled datum is read. A root, emptied at each read.
static Obj read_labels = IMM_EMPTY_LIST;

// A '#' together with the byte after it, as skip_atmosphere returns it.
inline constexpr int HASH = 0x100;

static int get_byte(std::FILE* f) { return getc_unlocked(f); }

// Whether the datum being read comes from a file whose procedures are
// noted; where it begins: on a line of the console or of what is being
// loaded, else at a character of a string or bytevector port, whose
// position costs no system call (0: not known, as in a file the program
// opened).
static bool noting_places = false;
static bool datum_by_line = false;
static long datum_line = 0;
static long datum_char = 0;

// The report names where the unclosed datum begins, which is where the
// missing parenthesis or quote belongs.
[[noreturn]] static void eof_in(const char* name) {
    static char text[80];
    if (datum_by_line) std::snprintf(text, sizeof text, "end of file in the datum begun on line %ld", datum_line);
    else if (datum_char > 0) std::snprintf(text, sizeof text, "end of file in the datum begun at character %ld", datum_char);
    else std::snprintf(text, sizeof text, "end of file in ");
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

static Obj read_datum(std::FILE* f);
static long read_token(int first, std::FILE* f);

// How the tokens of the port are read from now on, by its own folding
// (set by #!fold-case or #!no-fold-case) or else by the mode's.
static void take_port_conventions(Obj port) {
    Obj flags = car(port);
    bool fold = flags & PORT_FOLD_SET ? (flags & PORT_FOLD) != 0 : !r7rs_mode;
    fold_table = fold ? downcase_table : identity_table.of;
    token_classes = r7rs_mode ? r7rs_classes.of : dialect_classes.of;
}

// After "#!": #!fold-case and #!no-fold-case set the port's folding,
// #!r7rs turns R7RS mode on; no other directive is known.
__attribute__((noinline, cold)) static void read_directive(std::FILE* f) {
    int c = get_byte(f);
    if (c == EOF || token_classes[c] != TOKEN_PART) {
        if (c != EOF) std::ungetc(c, f);
        signal_read_error(make_char('!'), "unknown # object", "");
    }
    long n = read_token(c, f);
    for (long i = 0; i < n; ++i) tok_buf[i] = char(downcase_table[static_cast<unsigned char>(tok_buf[i])]);
    if (std::strcmp(tok_buf, "r7rs") == 0) {
        enter_r7rs_mode();
    } else if (std::strcmp(tok_buf, "fold-case") == 0) {
        set_car(reading_port, car(reading_port) | (PORT_FOLD_SET | PORT_FOLD));
    } else if (std::strcmp(tok_buf, "no-fold-case") == 0) {
        set_car(reading_port, (car(reading_port) | PORT_FOLD_SET) & ~PORT_FOLD);
    } else {
        signal_read_error(IMM_UNDEFINED, "unknown # object: #!", tok_buf);
    }
    take_port_conventions(reading_port);
}

// As skip_whitespace, block comments, datum comments (#; and the datum
// after it) and directives skipped too. A '#' comes back as HASH | the byte
// after it, since only one byte can be pushed back.
static int skip_atmosphere(std::FILE* f, const char* name) {
    for (;;) {
        int c = skip_whitespace(f, name);
        if (c != '#') return c;
        int s = get_byte(f);
        if (s == EOF) eof_in("read");
        if (s != '|' && s != ';' && s != '!') return HASH | s;
        if (s == '|') skip_block_comment(f);
        else if (s == ';') read_datum(f);
        else read_directive(f);
    }
}

// Collects a token that starts with first into tok_buf, folded to lower
// case and NUL-terminated; returns its length. A blank or newline ending
// it is consumed, a parenthesis, '"' or ';' pushed back.
static long read_token(int first, std::FILE* f) {
    char* buf = tok_buf;
    const unsigned char* fold = fold_table;
    const TokenClass* classes = token_classes;
    buf[0] = char(fold[first]);
    long i = 1;
    for (;;) {
        if (i + 1 >= tok_buf_len) buf = grow_tok_buf("symbol");
        int d = get_byte(f);
        if (d == EOF) break;
        TokenClass k = classes[d];
        if (k == TOKEN_PART) {
            buf[i++] = char(fold[d]);
            continue;
        }
        if (k == TOKEN_NEWLINE) ++*line_counter;
        else if (k == TOKEN_END) std::ungetc(d, f);
        break;
    }
    buf[i] = 0;
    return i;
}

static Obj read_from(int b, std::FILE* f);

static Obj read_datum(std::FILE* f) { return read_from(skip_atmosphere(f, "read"), f); }

// In R7RS mode a list opened by a square bracket closes with one, as other
// Schemes read them; a closer of the other kind is an error.
static bool ends_list(int b, int close) {
    if (b == close) return true;
    if (r7rs_mode && (b == ')' || b == ']')) signal_read_error(make_char(unsigned(b)), "list closed by the wrong bracket", "");
    return false;
}

// Elements up to the closing parenthesis (or close); name ("list" or
// "vector") names the end-of-file error. The tail grows in place, so
// length costs no stack.
static Obj read_list(std::FILE* f, const char* name, int close = ')') {
    Obj head = IMM_EMPTY_LIST;
    Obj tail = IMM_EMPTY_LIST;
    for (;;) {
        int b = skip_atmosphere(f, name);
        if (ends_list(b, close)) return head;
        Obj x = read_from(b, f);
        if (x == FORM_DOT) {
            Obj y = read_datum(f);
            if (!ends_list(skip_atmosphere(f, name), close)) signal_read_error(IMM_UNDEFINED, "missing close paren", "");
            if (tail == IMM_EMPTY_LIST) return y;
            set_cdr(tail, y);
            return head;
        }
        Obj cell = cons(x, IMM_EMPTY_LIST);
        if (tail == IMM_EMPTY_LIST) head = cell;
        else set_cdr(tail, cell);
        tail = cell;
    }
}

// The lines on which lists begin, while a library's file is read.
static CellMap list_lines;
static bool keeping_list_lines = false;

void keep_list_lines(bool on) { keeping_list_lines = on; }

void forget_list_lines() { cell_map_clear(list_lines); }

long list_line(Obj x) {
    int* line = cell_map_find(list_lines, x);
    return line ? *line : 0;
}

static Obj read_code_list(std::FILE* f, int close = ')') {
    if (!noting_places) return read_list(f, "list", close);
    long line = input_line_number;
    Obj x = read_list(f, "list", close);
    if (is_pair(x)) {
        note_place(x, line);
        if (keeping_list_lines && line <= 0x7FFFFFFF) {
            // an address a dead list held may come back: its line is this one's
            if (int* l = cell_map_find(list_lines, x)) *l = int(line);
            else cell_map_add(list_lines, x, int(line), "read");
        }
    }
    return x;
}

// (marker datum) for the quotation marks.
static Obj read_quoted(Obj marker, std::FILE* f) {
    Obj x = read_datum(f);
    return cons2(marker, x, IMM_EMPTY_LIST);
}

static int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A malformed escape is reported once the closing byte is read, so that
// what follows the string is read as what it is. The escape routines give
// BAD_ESCAPE after pushing back the byte that ended the escape.
inline constexpr int BAD_ESCAPE = -2;
inline constexpr int NO_BYTE = -1;

// After "\x": hex digits and ';', naming a byte.
static int read_hex_escape(std::FILE* f, const char* name) {
    int v = 0, digits = 0;
    for (;;) {
        int c = get_byte(f);
        if (c == EOF) eof_in(name);
        if (c == ';' && digits > 0) return v;
        int h = hex_value(c);
        if (h < 0 || (v = v * 16 + h) > 0xFF) {
            std::ungetc(c, f);
            return BAD_ESCAPE;
        }
        ++digits;
    }
}

// After a backslash and the blank b: more blanks, a line end, and the
// blanks that begin the next line all stand for nothing.
static int skip_line_continuation(int b, std::FILE* f) {
    while (b == ' ' || b == '\t') b = get_byte(f);
    if (b == '\r') b = get_byte(f);
    if (b != '\n') {
        if (b != EOF) std::ungetc(b, f);
        return BAD_ESCAPE;
    }
    ++*line_counter;
    do b = get_byte(f);
    while (b == ' ' || b == '\t');
    if (b != EOF) std::ungetc(b, f);
    return NO_BYTE;
}

// The byte an R7RS escape stands for (after its backslash), NO_BYTE for a
// line continuation, or BAD_ESCAPE. Any byte without a meaning of its own
// is itself.
static int read_escape(std::FILE* f, const char* name) {
    int d = get_byte(f);
    switch (d) {
    case EOF: eof_in(name);
    case 'a': return 7;
    case 'b': return 8;
    case 't': return 9;
    case 'n': return 10;
    case 'r': return 13;
    case 'x': case 'X': return read_hex_escape(f, name);
    case ' ': case '\t': case '\r': case '\n': return skip_line_continuation(d, f);
    default: return d;
    }
}

// Bytes up to the closing byte, R7RS's escapes read, into tok_buf; the length.
static long read_escaped_text(std::FILE* f, int close, const char* name) {
    char* buf = tok_buf;
    long i = 0;
    bool bad = false;
    for (;;) {
        int d = get_byte(f);
        if (d == close) break;
        if (d == EOF) eof_in(name);
        if (d == '\\') {
            d = read_escape(f, name);
            bad |= d == BAD_ESCAPE;
            if (d < 0) continue;
        } else if (d == '\n') {
            ++*line_counter;
        }
        if (i + 1 >= tok_buf_len) buf = grow_tok_buf(name);
        buf[i++] = char(d);
    }
    if (bad) signal_read_error(IMM_UNDEFINED, "bad escape after a backslash", name);
    buf[i] = 0;
    return i;
}

// After "|" in R7RS mode: a symbol of the bytes up to the next bar, as
// they are, with the escapes of strings.
__attribute__((noinline)) static Obj read_bar_symbol(std::FILE* f) {
    long n = read_escaped_text(f, '|', "symbol");
    return intern(tok_buf, n);
}

// After the opening '"': in the dialect a backslash makes the next byte
// literal, with no other escapes; R7RS mode reads R7RS's escapes. Newlines
// are kept, and counted as lines.
static Obj read_string_literal(std::FILE* f) {
    if (r7rs_mode) {
        long n = read_escaped_text(f, '"', "string");
        return n == 0 ? empty_string : make_string_from(tok_buf, n);
    }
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

// After "#\": one byte is taken whatever it is; a longer token is a name,
// in either case, or x and the byte's code in hexadecimal.
static Obj read_char_literal(std::FILE* f) {
    int d = get_byte(f);
    if (d == EOF) eof_in("read");
    long n = read_token(d, f);
    if (n == 1) return make_char(unsigned(d));
    for (long i = 0; i < n; ++i) tok_buf[i] = char(downcase_table[static_cast<unsigned char>(tok_buf[i])]);
    for (const CharName& c : char_names)
        if (long(std::strlen(c.name)) == n && std::memcmp(c.name, tok_buf, std::size_t(n)) == 0)
            return make_char(unsigned(c.code));
    if (tok_buf[0] == 'x' && n <= 3) {
        int v = 0;
        for (long i = 1; i < n && v >= 0; ++i) v = hex_value(tok_buf[i]) < 0 ? -1 : v * 16 + hex_value(tok_buf[i]);
        if (v >= 0) return make_char(unsigned(v));
    }
    signal_read_error(IMM_UNDEFINED, "unknown # object: #\\", tok_buf);
}

// After "#t" or "#f": the rest of #true or #false, if the next byte starts
// it; anything else after the letter is the next datum.
__attribute__((noinline)) static Obj read_boolean(int s, std::FILE* f) {
    bool value = s == 't' || s == 'T';
    const char* rest = value ? "rue" : "alse";
    int c = get_byte(f);
    if ((c | 0x20) != rest[0]) {
        if (c != EOF) std::ungetc(c, f);
        return make_bool(value);
    }
    long n = read_token(c, f);
    bool whole = n == long(std::strlen(rest));
    for (long i = 0; whole && i < n; ++i) whole = downcase_table[static_cast<unsigned char>(tok_buf[i])] == rest[i];
    if (!whole) {
        static char text[40];
        std::snprintf(text, sizeof text, "#%c%.30s", s, tok_buf);
        signal_read_error(IMM_UNDEFINED, "unknown # object", text);
    }
    return make_bool(value);
}

// ---- datum labels ----

static CellMap patch_seen;

// Replaces the placeholder wherever it stands among the pairs and vectors
// reachable from y by x, visiting each once, so cycles end the walk.
static void patch_walk(Obj y, Obj placeholder, Obj x) {
    for (;;) {
        check_stack("read");
        if (!is_pair(y) && !is_vector(y)) return;
        if (cell_map_find(patch_seen, y)) return;
        cell_map_add(patch_seen, y, 0, "read");
        if (is_vector(y)) {
            for (long i = 0; i < vector_length(y); ++i) {
                Obj e = vector_elements(y)[i];
                if (e == placeholder) vector_store(y, i, x);
                else patch_walk(e, placeholder, x);
            }
            return;
        }
        if (car(y) == placeholder) set_car(y, x);
        else patch_walk(car(y), placeholder, x);
        if (cdr(y) == placeholder) {
            set_cdr(y, x);
            return;
        }
        y = cdr(y);
    }
}

// After "#n=": the datum, which references to n inside it stand for.
static Obj read_labelled(long n, std::FILE* f) {
    Obj placeholder = cons(IMM_FALSE, IMM_UNDEFINED);  // car #t once referred to
    Obj entry = cons2(make_fixnum(n), placeholder, placeholder);
    read_labels = cons(entry, read_labels);
    Obj x = read_datum(f);
    if (x == placeholder) signal_read_error(make_fixnum(n), "datum label stands for nothing but itself:", "");
    set_cdr(cdr(entry), x);
    if (car(placeholder) == IMM_TRUE) {
        cell_map_clear(patch_seen);
        patch_walk(x, placeholder, x);
    }
    return x;
}

// "#n#": the datum labelled n, or its placeholder while it is being read.
static Obj label_reference(long n) {
    for (Obj l = read_labels; is_pair(l); l = cdr(l)) {
        Obj e = car(l);
        if (car(e) != make_fixnum(n)) continue;
        Obj placeholder = car(cdr(e));
        if (cdr(cdr(e)) == placeholder) set_car(placeholder, IMM_TRUE);
        return cdr(cdr(e));
    }
    signal_read_error(make_fixnum(n), "unknown datum label", "");
}

// After "#" and the digit first: "#n=" or "#n#".
__attribute__((noinline)) static Obj read_label(int first, std::FILE* f) {
    long n = first - '0';
    int c;
    while ((c = get_byte(f)) >= '0' && c <= '9') {
        n = n * 10 + (c - '0');
        if (n > FIXNUM_MAX / 10) signal_read_error(IMM_UNDEFINED, "datum label too large", "");
    }
    if (c == '=') return read_labelled(n, f);
    if (c == '#') return label_reference(n);
    if (c != EOF) std::ungetc(c, f);
    signal_read_error(make_char(unsigned(first)), "unknown # object", "");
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
    case 't': case 'T': case 'f': case 'F': return read_boolean(s, f);
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        return read_label(s, f);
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
        if (r7rs_mode && b == '[') return read_code_list(f, ']');
        if (r7rs_mode && b == ']') {
            signal_warning("unexpected \"]\"", "");
            b = skip_atmosphere(f, "read");
            continue;
        }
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
        case '|':
            if (r7rs_mode) return read_bar_symbol(f);
            [[fallthrough]];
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
    reading_port = port;
    take_port_conventions(port);
    read_labels = IMM_EMPTY_LIST;
    datum_by_line = port == current_input || is_loading(port);
    for (;;) {
        int b = skip_atmosphere(f, nullptr);
        if (b == -1) return IMM_EOF;
        datum_line = input_line_number;
        datum_char = 0;
        if (!datum_by_line && (car(port) & PORT_MEMORY)) {
            long at = std::ftell(f);  // just past the datum's first byte, or its first two
            datum_char = at < 0 ? 0 : at - (b & HASH ? 1 : 0);
        }
        if (b != ')') {
            Obj x = read_from(b, f);
            keep_alive(port);  // a collection while reading must not close the stream
            read_labels = IMM_EMPTY_LIST;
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

void init_reader() { add_root(&read_labels); }
