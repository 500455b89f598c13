// pretty-print: the written form of a datum laid out within a line width.
// What fits in the rest of the line is written flat; a list that does not
// is broken into lines: a special form keeps its first operands beside its
// keyword and indents its body by two, a call keeps its first argument
// beside the operator and lines the others up under it, and a list of data
// fills its lines. Atoms are written by the printer, so they look as write
// shows them.
#include <cstdio>
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "internal.h"
#include "io.h"

// ---- measuring ----
// Atoms are measured by printing them on a stream that only counts.

static long counted = 0;
static std::FILE* counter = nullptr;

static ssize_t count_write(void*, const char*, std::size_t size) {
    counted += long(size);
    return ssize_t(size);
}

static long atom_width(Obj x) {
    if (!counter) {
        cookie_io_functions_t io{nullptr, count_write, nullptr, nullptr};
        counter = fopencookie(nullptr, "w", io);
        if (!counter) signal_error(IMM_UNDEFINED, ERR_NO_MEMORY, "pretty-print");
    }
    counted = 0;
    print_obj(x, counter, true);
    std::fflush(counter);
    return counted;
}

static void poll() {
    if (interrupt_pending) raise_interrupt();
}

// The width of x written flat, or more than limit once it is known to
// exceed it (so a circular list is measured in bounded time).
static long flat_width(Obj x, long limit) {
    check_stack("pretty-print");
    if (is_vector(x)) {
        long w = 2;
        for (long i = 0; i < vector_length(x) && w <= limit; ++i) w += 1 + flat_width(vector_elements(x)[i], limit - w);
        return vector_length(x) ? w : 3;
    }
    if (!is_list_cell(x)) return atom_width(x);
    long w = 1;
    for (; is_list_cell(x) && w <= limit; x = cdr(x)) {
        poll();
        w += flat_width(car(x), limit - w) + 1;
    }
    if (x != IMM_EMPTY_LIST && w <= limit) w += 2 + flat_width(x, limit - w);
    return w;
}

// ---- layout ----

struct Layout {
    std::FILE* out;
    long width;
};

static void new_line(Layout& p, long col) {
    std::fputc('\n', p.out);
    for (long i = 0; i < col; ++i) std::fputc(' ', p.out);
}

// How many operands of a special form stay beside its keyword (the body
// comes after them), or -1 for a name that is no such form.
static int distinguished(Obj head, Obj rest) {
    static const struct { const char* name; int count; } forms[] = {
        {"lambda", 1}, {"define", 1}, {"let", 1}, {"let*", 1}, {"letrec", 1}, {"letrec*", 1},
        {"when", 1}, {"unless", 1}, {"do", 2}, {"case", 1}, {"let-values", 1}, {"let*-values", 1},
        {"define-syntax", 1}, {"let-syntax", 1}, {"letrec-syntax", 1}, {"syntax-rules", 1},
        {"define-record-type", 2}, {"guard", 1}, {"parameterize", 1}, {"receive", 2},
        {"define-values", 1}, {"and-let*", 1}, {"test-group", 1}, {"begin", 0}, {"case-lambda", 0},
        {"define-library", 1}, {"with-exception-handler", 0}, {"dynamic-wind", 0},
    };
    const char* name = is_symbol_cell(head) ? string_chars(symbol_name(head))
                       : is_special(head)   ? special_names[marker_index(head)]
                                            : nullptr;
    if (!name) return -1;
    for (const auto& f : forms) {
        if (std::strcmp(f.name, name) != 0) continue;
        if (f.count == 1 && std::strcmp(name, "let") == 0 && is_pair(rest) && is_symbol_cell(car(rest))) return 2;
        return f.count;
    }
    return -1;
}

static long layout(Layout& p, Obj x, long col);

// Writes the elements from l on, the first at col already reached, each
// later one on a line of its own at indent (fill: as many to a line as
// fit); then the dotted tail and the closing parenthesis.
static long layout_rest(Layout& p, Obj l, long col, long indent, bool fill, bool first_placed) {
    bool first = first_placed;
    for (; is_list_cell(l); l = cdr(l)) {
        poll();
        if (!first) {
            long w = fill ? flat_width(car(l), p.width) : 0;
            if (fill && col + 1 + w < p.width) {
                std::fputc(' ', p.out);
                col += 1;
            } else {
                new_line(p, indent);
                col = indent;
            }
        }
        first = false;
        col = layout(p, car(l), col);
    }
    if (l != IMM_EMPTY_LIST) {
        std::fputs(" . ", p.out);
        col = layout(p, l, col + 3);
    }
    std::fputc(')', p.out);
    return col + 1;
}

static bool all_atoms(Obj l) {
    for (; is_list_cell(l); l = cdr(l))
        if (is_list_cell(car(l)) || is_vector(car(l))) return false;
    return true;
}

static long layout_list(Layout& p, Obj x, long col) {
    Obj head = car(x);
    std::fputc('(', p.out);
    int k = distinguished(head, cdr(x));
    if (k >= 0) {
        long body_indent = col + 2;
        col = layout(p, head, col + 1);
        Obj l = cdr(x);
        for (int i = 0; i < k && is_list_cell(l); ++i, l = cdr(l)) {
            std::fputc(' ', p.out);
            col = layout(p, car(l), col + 1);
        }
        return layout_rest(p, l, col, body_indent, false, false);
    }
    // a call: the arguments lined up under the first, when the operator is short
    if (is_symbol(head) && !all_atoms(cdr(x)) && is_list_cell(cdr(x))) {
        long w = atom_width(head);
        if (w <= 12 && col + w + 12 < p.width) {
            col = layout(p, head, col + 1);
            std::fputc(' ', p.out);
            return layout_rest(p, cdr(x), col + 1, col + 1, false, true);
        }
    }
    return layout_rest(p, x, col + 1, col + 1, all_atoms(x), true);
}

static long layout_vector(Layout& p, Obj v, long col) {
    std::fputs("#(", p.out);
    long indent = col + 2;
    col = indent;
    bool fill = true;
    for (long i = 0; i < vector_length(v); ++i)
        if (is_list_cell(vector_elements(v)[i]) || is_vector(vector_elements(v)[i])) fill = false;
    for (long i = 0; i < vector_length(v); ++i) {
        poll();
        Obj e = vector_elements(v)[i];
        if (i > 0) {
            if (fill && col + 1 + flat_width(e, p.width) < p.width) {
                std::fputc(' ', p.out);
                col += 1;
            } else {
                new_line(p, indent);
                col = indent;
            }
        }
        col = layout(p, e, col);
    }
    std::fputc(')', p.out);
    return col + 1;
}

// Whether the cdr chain of x comes round to itself.
static bool is_circular(Obj x) {
    Obj slow = x;
    for (long n = 0; is_list_cell(x); ++n) {
        x = cdr(x);
        if (n & 1) slow = cdr(slow);
        if (x == slow) return true;
    }
    return false;
}

// Writes x starting at column col; returns the column after it. A
// circular list goes to the printer, which writes it as write does.
static long layout(Layout& p, Obj x, long col) {
    check_stack("pretty-print");
    long w = flat_width(x, p.width - col);
    if (col + w <= p.width || (!is_list_cell(x) && !is_vector(x)) || (is_list_cell(x) && is_circular(x))) {
        print_obj(x, p.out, true);
        return col + w;
    }
    if (is_vector(x)) return layout_vector(p, x, col);
    return layout_list(p, x, col);
}

void pretty_print(Obj x, std::FILE* f, long width) {
    Layout p{f, width};
    layout(p, x, 0);
    std::fputc('\n', f);
}

// (pretty-print obj [port]), also called pp.
static Obj pretty_print_prim(Obj x, Obj port) {
    port = output_port_arg(port, ERR_ARG2, "pretty-print");
    std::FILE* f = port_stream(port);
    bool outer = defer_interrupts();
    pretty_print(x, f, PRETTY_WIDTH);
    if (port == current_output) std::fflush(f);
    allow_interrupts(outer);
    check_written(port, f, "pretty-print");
    return IMM_UNSPECIFIED;
}

static const PrimEntry<PK_ARGS2_OPT> pretty_args2_opt[] = {
    {"pretty-print", pretty_print_prim},
    {"pp", pretty_print_prim},  // pretty-print's routine
    {nullptr, nullptr},
};

void register_pretty_primitives() { register_primitives(pretty_args2_opt); }
