// The read-eval-print loop, and loading source files datum by datum.
#include <cerrno>
#include <cstdio>

#include "../eval/eval.h"
#include "../io/io.h"
#include "../storage/storage.h"
#include "internal.h"
#include "toplevel.h"

// From the end of an evaluation until the next prompt is written, a keyboard
// interrupt is only recorded; it is raised once the prompt is out.
void repl() {
    for (;;) {
        interrupts_deferred = 1;
        write_prompt("> ");
        bool lost = standard_output_failed();
        interrupts_deferred = 0;
        if (interrupt_pending) raise_interrupt();
        if (lost) return;  // values can no longer be shown: end as at the end of input
        if (!is_open_input_port(current_input)) return;
        Obj x = read_object(current_input);
        if (x == IMM_EOF) return;
        scrub_stack();
        long start = clock_ticks();
        reset_cells_taken();
        gc_time_total = 0;
        Obj v = is_cell(x) ? eval_expr(x, IMM_EMPTY_LIST) : x;
        interrupts_deferred = 1;
        if (verbose_level) {
            std::printf(";Evaluation took %ld mSec (%ld in gc) %lu cons work\n", ms_from_ticks(clock_ticks() - start),
                        ms_from_ticks(gc_time_total), static_cast<unsigned long>(cells_taken()));
        }
        print_obj(v, stdout, true);
        std::fputc('\n', stdout);
    }
}

Obj open_load_port(std::FILE* (*open)(const void*), const void* arg) {
    Obj port = make_port(nullptr, TC_PORT | PORT_INPUT);
    open_port_stream(port, open, arg);
    return port;
}

std::FILE* load_port_stream(Obj port) { return (car(port) & PORT_OPEN) ? port_stream(port) : nullptr; }

static std::FILE* open_source(const void* name) { return fopen_collecting(*static_cast<const Obj*>(name), "r"); }

Obj load_file(Obj name) {
    check_string(name, ERR_ARG1, "load");
    sys_errno = 0;
    Obj port = open_load_port(open_source, &name);
    if (!load_port_stream(port)) {
        sys_errno = errno;
        return IMM_FALSE;
    }
    load_port(port, name, 1);
    return IMM_TRUE;
}

// A load that an error or a continuation leaves gives back the position
// of the file or console it was called from: (path line places).
static void leave_load(Obj saved) {
    set_symbol_value(load_pathname_symbol, car(saved));
    input_line_number = fixnum_value(car(cdr(saved)));
    end_noting_places(car(cdr(cdr(saved))));
}
static int load_wind = register_host_wind({nullptr, leave_load});

static Obj load_forms(Obj port) {
    for (;;) {
        Obj x = read_object(port);
        if (x == IMM_EOF) return IMM_TRUE;
        if (is_cell(x)) eval_expr(x, IMM_EMPTY_LIST);
    }
}

void load_port(Obj port, Obj name, long first_line) {
    Obj places = begin_noting_places(port, name);
    Obj saved = cons(symbol_value(load_pathname_symbol), cons(make_fixnum(input_line_number), cons(places, IMM_EMPTY_LIST)));
    set_symbol_value(load_pathname_symbol, name);
    input_line_number = first_line;
    host_dynamic_wind(load_wind, saved, load_forms, port);
    close_port(port);
}
