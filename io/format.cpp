// format: a control string with ~ directives, written to a new string, the
// current output or a port. The whole control string and every argument
// are checked before anything is written, so a bad directive or a missing
// argument writes nothing. Text for a string goes through a string port,
// with its size limit.
#include <cstdio>

#include "../data/data.h"
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "internal.h"
#include "io.h"

// The directive letter folded to lower case, or 0 for one format does not know.
static int directive(int c) {
    c = downcase_table[static_cast<unsigned char>(c)];
    switch (c) {
    case 'a': case 's': case 'd': case 'x': case 'b': case 'o': case '%': case '~': return c;
    default: return 0;
    }
}

static bool takes_argument(int d) { return d != '%' && d != '~'; }

// Checks the directives of the control string against the arguments;
// first_code is the argument number of the first of them.
static void check_directives(Obj control, Obj args, int first_code) {
    const char* p = string_chars(control);
    long n = string_length(control);
    long k = first_code;
    for (long i = 0; i < n; ++i) {
        if (p[i] != '~') continue;
        if (i + 1 == n) signal_error(IMM_UNDEFINED, "control string ends in ~", "format");
        int d = directive(p[++i]);
        if (!d) signal_error(make_char(static_cast<unsigned char>(p[i])), "unknown directive", "format");
        if (!takes_argument(d)) continue;
        if (!is_pair(args)) signal_error(make_char(static_cast<unsigned char>(p[i])), "no argument for directive", "format");
        Obj x = car(args);
        if ((d == 'x' || d == 'b' || d == 'o') && !is_fixnum(x)) wrong_type_in_arg(x, k, "format");
        if (d == 'd' && !is_number(x)) wrong_type_in_arg(x, k, "format");
        args = cdr(args);
        ++k;
    }
    if (args != IMM_EMPTY_LIST) signal_error(args, "too many arguments", "format");
}

// Writes the checked control string and its arguments on f.
static void write_directives(Obj control, Obj args, std::FILE* f) {
    const char* p = string_chars(control);
    long n = string_length(control);
    long run = 0;
    for (long i = 0; i < n; ++i) {
        if (p[i] != '~') continue;
        std::fwrite(p + run, 1, std::size_t(i - run), f);
        int d = directive(p[++i]);
        run = i + 1;
        if (d == '%') std::fputc('\n', f);
        else if (d == '~') std::fputc('~', f);
        else {
            Obj x = car(args);
            args = cdr(args);
            if (d == 'x') print_integer(fixnum_value(x), 16, f);
            else if (d == 'b') print_integer(fixnum_value(x), 2, f);
            else if (d == 'o') print_integer(fixnum_value(x), 8, f);
            else print_obj(x, f, d == 's');
        }
    }
    std::fwrite(p + run, 1, std::size_t(n - run), f);
}

static Obj format_to_port(Obj port, Obj control, Obj args) {
    std::FILE* f = port_stream(port);
    bool outer = defer_interrupts();
    write_directives(control, args, f);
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
        check_directives(dest, cdr(args), 2);
        return format_to_string(dest, cdr(args));
    }
    if (!is_pair(cdr(args))) signal_error(args, ERR_WRONG_NUM_ARGS, "format");
    if (dest == IMM_TRUE) dest = current_ports[CURRENT_OUTPUT];
    if (dest != IMM_FALSE && !is_open_output_port(dest)) signal_error(dest, ERR_ARG1, "format");
    Obj control = check_string(car(cdr(args)), ERR_ARG2, "format");
    Obj rest = cdr(cdr(args));
    check_directives(control, rest, 3);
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
