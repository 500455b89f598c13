// format: a control string with ~ directives, written to a new string, the
// current output or a port. The whole control string and every argument
// are checked before anything is written, so a bad directive or a missing
// argument writes nothing. Text for a string goes through a string port,
// with its size limit.
//
// A directive is ~, optional parameters separated by commas (decimal
// numbers, or 'c for a character), an optional @, and a letter in either
// case. Numbers in fixed and exponent notation are format's own; display
// and write keep the system's notation.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "../data/data.h"
#include "../numbers/numbers.h"
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "internal.h"
#include "io.h"

inline constexpr int MAX_PARAMS = 2;

struct Directive {
    int letter;  // folded to lower case
    long params[MAX_PARAMS];
    bool given[MAX_PARAMS];
    bool is_char[MAX_PARAMS];  // 'c rather than a number
    bool at;     // the @ modifier
    long index;  // of the ~ in the control string
    long end;    // just after the letter
};

// What each directive takes: its parameters (n: a count, c: a character),
// and whether it consumes an argument.
struct DirectiveKind {
    int letter;
    const char* params;
    bool consumes;
};

static const DirectiveKind KINDS[] = {
    {'a', "n", true}, {'s', "n", true}, {'w', "n", true}, {'d', "nc", true}, {'x', "nc", true},
    {'o', "nc", true}, {'b', "nc", true}, {'c', "", true}, {'f', "nn", true}, {'e', "nn", true},
    {'y', "", true}, {'?', "", true}, {'k', "", true}, {'%', "n", false}, {'~', "n", false},
    {'t', "", false}, {'_', "", false}, {'&', "", false}, {'h', "", false},
};

static const DirectiveKind* kind_of(int letter) {
    for (const auto& k : KINDS)
        if (k.letter == letter) return &k;
    return nullptr;
}

// The message of a report about one directive; kept until the next one.
static char message[96];

[[noreturn]] static void directive_error(const char* what, Obj, long index, int letter) {
    std::snprintf(message, sizeof message, "%s ~%c at index %ld", what, letter, index);
    signal_error(IMM_UNDEFINED, message, "format");
}

// The directive whose ~ is at index i of the control string.
static Directive parse_directive(Obj control, long i) {
    const char* p = string_chars(control);
    long n = string_length(control);
    Directive d{};
    d.index = i;
    long k = i + 1;
    int count = 0;
    for (;;) {
        if (k >= n) signal_error(IMM_UNDEFINED, "control string ends in ~", "format");
        if (p[k] == '\'' && k + 1 < n) {
            if (count < MAX_PARAMS) d.params[count] = static_cast<unsigned char>(p[k + 1]), d.given[count] = d.is_char[count] = true;
            k += 2;
        } else if (p[k] >= '0' && p[k] <= '9') {
            long v = 0;
            for (; k < n && p[k] >= '0' && p[k] <= '9'; ++k) v = v < 100000000 ? v * 10 + (p[k] - '0') : v;
            if (count < MAX_PARAMS) d.params[count] = v, d.given[count] = true;
        }
        if (k < n && p[k] == ',') {
            ++count;
            ++k;
            continue;
        }
        break;
    }
    if (k < n && p[k] == '@') d.at = true, ++k;
    if (k >= n) signal_error(IMM_UNDEFINED, "control string ends in ~", "format");
    d.letter = downcase_table[static_cast<unsigned char>(p[k])];
    d.end = k + 1;
    const DirectiveKind* kind = kind_of(d.letter);
    if (!kind) directive_error("unknown directive", control, i, p[k]);
    int allowed = int(std::strlen(kind->params));
    bool any = count > 0 || d.given[0];
    if (any && count + 1 > allowed) directive_error("too many parameters for", control, i, p[k]);
    for (int j = 0; j < allowed && j < MAX_PARAMS; ++j) {
        if (!d.given[j]) continue;
        if (d.is_char[j] != (kind->params[j] == 'c')) directive_error("wrong parameter for", control, i, p[k]);
        if (kind->params[j] == 'n' && d.params[j] > FORMAT_MAX_DIGITS * 100)
            directive_error("parameter too large for", control, i, p[k]);
    }
    if ((d.letter == 'f' || d.letter == 'e') && d.given[1] && d.params[1] > FORMAT_MAX_DIGITS)
        directive_error("too many digits for", control, i, p[k]);
    return d;
}

static long param(const Directive& d, int j, long otherwise) { return d.given[j] ? d.params[j] : otherwise; }
static int pad_char(const Directive& d) { return d.given[1] ? int(d.params[1]) : ' '; }

// Exact numbers past the fixnums (R7RS mode's) are made inexact for ~F and ~E.
static bool is_real(Obj x) { return is_fixnum(x) || is_real_flonum(x) || is_exact_number(x); }
static bool is_plain_number(Obj x) { return is_real(x) || is_flonum(x); }
static double real_value(Obj x) {
    return is_fixnum(x) ? double(fixnum_value(x)) : is_flonum(x) ? flonum_value(x) : exact_to_double(x);
}

// ---- checking ----

static void check_control(Obj control, Obj args, int first_code, int depth);

// The argument of directive d, x, which is argument number code.
static void check_argument(const Directive& d, Obj control, Obj x, Obj* rest, long code, int depth) {
    switch (d.letter) {
    case 'x': case 'o': case 'b':
        if (!is_exact_integer(x)) wrong_type_in_arg(x, code, "format");
        break;
    case 'd':
        if (!is_number(x)) wrong_type_in_arg(x, code, "format");
        break;
    case 'c':
        if (!is_char(x)) wrong_type_in_arg(x, code, "format");
        break;
    case 'f':
        if (!is_string(x) && !(d.given[1] ? is_plain_number(x) : is_number(x))) wrong_type_in_arg(x, code, "format");
        break;
    case 'e':
        if (!is_real(x)) wrong_type_in_arg(x, code, "format");
        break;
    case '?': case 'k': {
        if (!is_string(x)) wrong_type_in_arg(x, code, "format");
        if (!is_pair(*rest)) directive_error("no argument list for", control, d.index, d.letter);
        Obj list = car(*rest);
        if (list_length(list) < 0) wrong_type_in_arg(list, code + 1, "format");
        if (depth > 50) directive_error("too deep an indirection in", control, d.index, d.letter);
        check_control(x, list, int(code + 1), depth + 1);
        *rest = cdr(*rest);
        break;
    }
    default:
        break;
    }
}

// Checks the directives of the control string against the arguments;
// first_code is the argument number of the first of them.
static void check_control(Obj control, Obj args, int first_code, int depth) {
    const char* p = string_chars(control);
    long n = string_length(control);
    long code = first_code;
    for (long i = 0; i < n; ++i) {
        if (p[i] != '~') continue;
        Directive d = parse_directive(control, i);
        i = d.end - 1;
        if (!kind_of(d.letter)->consumes) continue;
        if (!is_pair(args)) directive_error("no argument for", control, d.index, string_chars(control)[d.end - 1]);
        Obj x = car(args);
        args = cdr(args);
        check_argument(d, control, x, &args, code, depth);
        code += (d.letter == '?' || d.letter == 'k') ? 2 : 1;
        p = string_chars(control);
    }
    if (args != IMM_EMPTY_LIST) signal_error(args, "too many arguments", "format");
}

// ---- writing ----

struct Out {
    std::FILE* f;
    int last;  // the last character written, for ~&; -1 before any
};

static void put_text(Out& o, const char* text, long n) {
    if (n <= 0) return;
    std::fwrite(text, 1, std::size_t(n), o.f);
    o.last = static_cast<unsigned char>(text[n - 1]);
}

static void put_char(Out& o, int c) {
    std::fputc(c, o.f);
    o.last = c;
}

// text padded with fill to mincol characters, on the left or the right.
static void put_padded(Out& o, const char* text, long n, long mincol, int fill, bool left) {
    if (!left) put_text(o, text, n);
    for (long i = n; i < mincol; ++i) put_char(o, fill);
    if (left) put_text(o, text, n);
}

using Printer = void (*)(Obj x, std::FILE* stream, bool writing);

// The printed form of x as a string (written or displayed).
static Obj printed(Obj x, bool writing, Printer print = print_obj) {
    Obj port = open_memory_output(false, "format");
    print(x, port_stream(port), writing);
    Obj s = port_string(port, "format");
    close_port(port);
    return s;
}

static void put_object(Out& o, Obj x, bool writing, Printer print = print_obj) {
    print(x, o.f, writing);
    if (!writing && is_string(x)) {
        if (string_length(x) > 0) o.last = string_bytes(x)[string_length(x) - 1];
    }
    else if (!writing && is_char(x)) o.last = int(char_code(x));
    else o.last = 'x';
}

static void put_padded_object(Out& o, Obj x, bool writing, const Directive& d, Printer print = print_obj) {
    if (!d.given[0]) return put_object(o, x, writing, print);
    Obj s = printed(x, writing, print);
    put_padded(o, string_chars(s), string_length(s), d.params[0], ' ', d.at);
}

// ~d ~x ~o ~b: the digits in the radix, a + before a positive number with @.
// The text of an exact number past the fixnums stays in the numbers'
// shared buffer, which writing to a port does not touch.
static void put_integer(Out& o, Obj x, int radix, const Directive& d) {
    char text[NUMBER_BUFFER_SIZE + 2];
    long n;
    const char* t = text + 1;
    if (is_fixnum(x)) {
        n = format_integer(fixnum_value(x), radix, text + 1);
    } else if (is_flonum(x)) {
        n = format_flonum(x, text + 1);
    } else if (is_exact_number(x)) {
        t = exact_text(x, radix, &n);
    } else {
        Obj s = printed(x, true);
        return put_padded(o, string_chars(s), string_length(s), param(d, 0, 0), pad_char(d), true);
    }
    bool plus = d.at && !is_flonum(x) && t[0] != '-';
    for (long i = n + plus; i < param(d, 0, 0); ++i) put_char(o, pad_char(d));
    if (plus) put_char(o, '+');
    put_text(o, t, n);
}

// A real in fixed notation, or in exponent notation without places when
// it is very large or small.
static int fixed_text(double x, int places, char* buf) {
    double m = x < 0 ? -x : x;
    if (places < 0 && m != 0.0 && (m < 1e-7 || m >= 1e21)) return format_scientific(x, -1, buf);
    return format_fixed(x, places, buf);
}

// ~w,dF: a number with d places (made inexact), or as it is without d;
// a string padded to w.
static void put_fixed(Out& o, Obj x, const Directive& d) {
    long width = param(d, 0, 0);
    if (is_string(x)) return put_padded(o, string_chars(x), string_length(x), width, ' ', true);
    int places = d.given[1] ? int(d.params[1]) : -1;
    char buf[2 * FORMAT_FIXED_SIZE + 2];
    int n;
    if (is_fixnum(x) && places < 0) {
        n = format_integer(fixnum_value(x), 10, buf);
    } else if (is_real(x) && (places >= 0 || !is_exact_number(x))) {
        n = fixed_text(real_value(x), places, buf);
    } else if (is_flonum(x)) {
        n = fixed_text(flonum_value(x), places, buf);
        double im = flonum_imag(x);
        if (!std::signbit(im)) buf[n++] = '+';
        n += fixed_text(im, places, buf + n);
        buf[n++] = 'i';
    } else {
        Obj s = printed(x, false);
        return put_padded(o, string_chars(s), string_length(s), width, ' ', true);
    }
    put_padded(o, buf, n, width, ' ', true);
}

static void put_exponent(Out& o, Obj x, const Directive& d) {
    char buf[FORMAT_FIXED_SIZE];
    int n = format_scientific(real_value(x), d.given[1] ? int(d.params[1]) : -1, buf);
    put_padded(o, buf, n, param(d, 0, 0), ' ', true);
}

static const char* const HELP_LINES[] = {
    "(format [port] control arg ...): port #t, #f (a new string) or an output port",
    "~a display  ~s write  ~w write with labels for shared parts  (~wA: padded to w on the right, ~w@A on the left)",
    "~d ~x ~o ~b an exact integer in radix 10, 16, 8, 2 (~w,'cD: w wide, padded with c; ~@d: a + sign)",
    "~w,dF fixed point, d places; ~w,dE exponent notation; ~c a character",
    "~y pretty-printed  ~? ~k a control string and a list of its arguments",
    "~% newline  ~& newline unless at a line's start  ~t tab  ~_ space  ~~ tilde  ~h this text",
    nullptr,
};

static void write_control(Out& o, Obj control, Obj args);

// Writes one checked directive; returns the arguments after its own.
static Obj write_directive(Out& o, const Directive& d, Obj args) {
    long count = param(d, 0, 1);
    switch (d.letter) {
    case '%': for (long i = 0; i < count; ++i) put_char(o, '\n'); return args;
    case '~': for (long i = 0; i < count; ++i) put_char(o, '~'); return args;
    case 't': put_char(o, '\t'); return args;
    case '_': put_char(o, ' '); return args;
    case '&': if (o.last != '\n') put_char(o, '\n'); return args;
    case 'h':
        for (int i = 0; HELP_LINES[i]; ++i) {
            put_text(o, HELP_LINES[i], long(std::strlen(HELP_LINES[i])));
            put_char(o, '\n');
        }
        return args;
    default: break;
    }
    Obj x = car(args);
    args = cdr(args);
    switch (d.letter) {
    case 'a': put_padded_object(o, x, false, d); break;
    case 's': put_padded_object(o, x, true, d); break;
    case 'w': put_padded_object(o, x, true, d, print_shared); break;  // with datum labels
    case 'd': put_integer(o, x, 10, d); break;
    case 'x': put_integer(o, x, 16, d); break;
    case 'o': put_integer(o, x, 8, d); break;
    case 'b': put_integer(o, x, 2, d); break;
    case 'c': put_object(o, x, d.at); break;
    case 'f': put_fixed(o, x, d); break;
    case 'e': put_exponent(o, x, d); break;
    case 'y':
        pretty_print(x, o.f, PRETTY_WIDTH);
        o.last = '\n';
        break;
    default:  // ~? and ~k
        write_control(o, x, car(args));
        args = cdr(args);
        break;
    }
    return args;
}

// Writes the checked control string and its arguments.
static void write_control(Out& o, Obj control, Obj args) {
    long n = string_length(control);
    long run = 0;
    for (long i = 0; i < n; ++i) {
        if (string_chars(control)[i] != '~') continue;
        put_text(o, string_chars(control) + run, i - run);
        Directive d = parse_directive(control, i);
        args = write_directive(o, d, args);
        i = d.end - 1;
        run = d.end;
    }
    put_text(o, string_chars(control) + run, n - run);
}

static Obj format_to_port(Obj port, Obj control, Obj args) {
    std::FILE* f = port_stream(port);
    bool outer = defer_interrupts();
    Out o{f, -1};
    write_control(o, control, args);
    if (port == current_output) std::fflush(f);  // the console
    allow_interrupts(outer);
    check_written(port, f, "format");
    return IMM_UNSPECIFIED;
}

// The text as a new string.
static Obj format_to_string(Obj control, Obj args) {
    Obj port = open_memory_output(false, "format");
    format_to_port(port, control, args);
    Obj s = port_string(port, "format");
    close_port(port);  // its buffer goes now, not at a collection
    return string_length(s) ? s : empty_string;
}

// (format destination control arg ...): #f for a string, #t for the
// current output, or an output port; (format control arg ...) gives a string.
static Obj format(Obj args) {
    if (!is_pair(args)) signal_error(args, ERR_WRONG_NUM_ARGS, "format");
    Obj dest = car(args);
    if (is_string(dest)) {
        check_control(dest, cdr(args), 2, 0);
        return format_to_string(dest, cdr(args));
    }
    if (!is_pair(cdr(args))) signal_error(args, ERR_WRONG_NUM_ARGS, "format");
    if (dest == IMM_TRUE) dest = current_ports[CURRENT_OUTPUT];
    if (dest != IMM_FALSE && !is_open_output_port(dest)) signal_error(dest, ERR_ARG1, "format");
    Obj control = check_string(car(cdr(args)), ERR_ARG2, "format");
    Obj rest = cdr(cdr(args));
    check_control(control, rest, 3, 0);
    if (dest == IMM_FALSE) return format_to_string(control, rest);
    return format_to_port(dest, control, rest);
}

static const PrimEntry<PK_LIST> format_list[] = {
    {"format", format},
    {nullptr, nullptr},
};

void register_format_primitives() {
    register_primitives(format_list);
}
