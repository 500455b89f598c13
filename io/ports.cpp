// Ports: the port object over a C stream, the console ports, and the
// procedures that open, test, close, read, write and position ports, and
// file-exists?.
//
// Every file is a byte stream opened in binary mode; a character is one
// byte. Output procedures run with interrupts deferred so a keyboard
// interrupt never leaves a stream half written; reading does not defer,
// so an interrupt can end a read that waits for input.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "internal.h"
#include "io.h"

Obj make_port(std::FILE* stream, Obj first_word) {
    Cell* c = new_cell();
    fill_owner_cell(c, first_word, reinterpret_cast<Obj>(stream));
    return make_obj(c);
}

int output_errno = 0;

// A write that a signal cut short (EINTR: a Ctrl-C while a value is being
// printed) loses that output only; any other failure is for good.
bool standard_output_failed() {
    if (output_errno) return true;
    if (!std::ferror(stdout)) return false;
    if (errno == EINTR) {
        std::clearerr(stdout);
        return false;
    }
    output_errno = errno ? errno : EIO;
    return true;
}

// The name of the file behind a stream, for reports; the stream's own
// descriptor says it even when the program no longer holds the name.
static const char* stream_file_name(std::FILE* f) {
    static char path[PATH_MAX];
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(f));
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n < 0) n = 0;
    path[n] = 0;
    return path;
}

[[noreturn]] static void write_failed(Obj port, const char* file, int error, const char* name) {
    static char message[PATH_MAX + 32];
    std::snprintf(message, sizeof message, "could not write file \"%s\"", file);
    sys_errno = error;
    signal_error(port, message, name);
}

// After a write or flush on a port: standard output failing for good ends
// the program as the end of input does (kav then exits with status 74),
// once: what the end-of-program handler writes after it is lost quietly. A
// file that failed is an error naming it; the stream's error is cleared,
// so each failure is reported once.
void check_written(Obj port, std::FILE* f, const char* name) {
    if ((car(port) & (PORT_MEMORY | PORT_INPUT)) == PORT_MEMORY && memory_port_overfull(port)) std::fflush(f);
    if (!std::ferror(f)) return;
    if (car(port) & PORT_MEMORY) {
        std::clearerr(f);
        refuse_memory_write(name);
    }
    if (f == stdout) {
        static bool ending = false;
        if (standard_output_failed() && !ending) {
            ending = true;
            signal_error(IMM_UNDEFINED, ERR_EXIT, name);
        }
        return;
    }
    int error = errno ? errno : EIO;
    std::clearerr(f);
    write_failed(port, stream_file_name(f), error, name);
}

// The console ports keep their standard streams open: the loop and the
// error reports go on using them after a program closes the port.
void close_port(Obj p, const char* name) {
    if (!(car(p) & PORT_OPEN)) return;
    bool outer = defer_interrupts();
    std::FILE* f = port_stream(p);
    bool console = p == current_input || p == current_output || f == stderr;  // whatever port is current
    bool lost = (car(p) & (PORT_OUTPUT | PORT_MEMORY)) == PORT_OUTPUT && std::fflush(f) != 0 && !console;
    int error = errno;
    const char* file = lost ? stream_file_name(f) : nullptr;
    if (!console) std::fclose(f);
    set_cdr(p, 0);
    set_car(p, car(p) & ~PORT_OPEN);
    allow_interrupts(outer);
    if (lost) write_failed(p, file, error, name);
}

// ---- argument checks ----

Obj input_port_arg(Obj port, int code, const char* name) {
    if (port == IMM_UNDEFINED) port = current_ports[CURRENT_INPUT];
    if (!is_open_input_port(port)) signal_error(port, code, name);
    return port;
}

Obj output_port_arg(Obj port, int code, const char* name) {
    if (port == IMM_UNDEFINED) port = current_ports[CURRENT_OUTPUT];
    if (!is_open_output_port(port)) signal_error(port, code, name);
    return port;
}

static Obj check_port(Obj x, int code, const char* name) {
    if (!is_port(x)) signal_error(x, code, name);
    return x;
}

static std::FILE* open_stream(Obj port, const char* name) {
    if (!is_port(port) || !(car(port) & PORT_OPEN)) signal_error(port, ERR_ARG1, name);
    return port_stream(port);
}

static void check_file_name(Obj name, int code, const char* proc) {
    check_string(name, code, proc);
}

// ---- opening and closing ----

// Ports dropped without closing hold their descriptors until a collection
// closes them: when none is left, collect and try once more.
std::FILE* fopen_collecting(Obj name, const char* mode) {
    std::FILE* f = std::fopen(string_chars(name), mode);
    if (f || (errno != EMFILE && errno != ENFILE)) return f;
    gc_collect();
    f = std::fopen(string_chars(name), mode);
    keep_alive(name);
    return f;
}

std::FILE* open_port_stream(Obj port, std::FILE* (*open)(const void*), const void* arg) {
    bool outer = defer_interrupts();
    std::FILE* f = open(arg);
    int e = errno;
    if (f) {
        set_cdr(port, reinterpret_cast<Obj>(f));
        set_car(port, car(port) | PORT_OPEN);
    }
    allow_interrupts(outer);
    errno = e;
    return f;
}

// The port cell is made first, closed, so a stream is never left open
// without a cell that the collector can close it through. The stream's
// buffer is allocated here, deferred, rather than by the first read,
// which an interrupt may leave.
Obj open_file_port(Obj name, const char* mode, Obj flags, const char* proc) {
    check_file_name(name, ERR_ARG1, proc);
    Obj port = make_port(nullptr, TC_PORT | flags);
    sys_errno = 0;
    bool outer = defer_interrupts();
    std::FILE* f = fopen_collecting(name, mode);
    if (f) {
        std::setvbuf(f, nullptr, _IOFBF, BUFSIZ);
        set_cdr(port, reinterpret_cast<Obj>(f));
        set_car(port, car(port) | PORT_OPEN);
    } else {
        sys_errno = errno;
    }
    keep_alive(name);
    allow_interrupts(outer);
    if (!f) signal_error(name, ERR_OPEN_FAILED, proc);
    return port;
}

static Obj open_input_file(Obj name) { return open_file_port(name, "rb", PORT_INPUT, "open-input-file"); }
static Obj open_output_file(Obj name) { return open_file_port(name, "wb", PORT_OUTPUT, "open-output-file"); }
static Obj open_io_file(Obj name) { return open_file_port(name, "r+b", PORT_INPUT | PORT_OUTPUT, "open-io-file"); }

static Obj open_binary_input_file(Obj name) {
    return open_file_port(name, "rb", PORT_INPUT | PORT_BINARY, "open-binary-input-file");
}

static Obj open_binary_output_file(Obj name) {
    return open_file_port(name, "wb", PORT_OUTPUT | PORT_BINARY, "open-binary-output-file");
}

static Obj file_exists_p(Obj name) {
    check_string(name, ERR_ARG1, "file-exists?");
    bool there = access(string_chars(name), F_OK) == 0;
    keep_alive(name);
    return make_bool(there);
}

// Any port a program may close, open or closed already, either direction;
// name is the argument's report, flushing that of output lost at the close.
static Obj close_closable_port(Obj port, const char* name, const char* flushing) {
    if (!is_closable_port(port)) signal_error(port, ERR_ARG1, name);
    close_port(port, flushing);
    return IMM_UNSPECIFIED;
}

// One routine for all three close procedures.
static Obj close_input_port(Obj port) { return close_closable_port(port, "close-input-port", "close-output-port"); }
static Obj close_any_port(Obj port) { return close_closable_port(port, "close-port", "close-port"); }

// ---- tests ----

static Obj port_p(Obj x) { return make_bool(is_port(x)); }
static Obj input_port_p(Obj x) { return make_bool(is_port(x) && (car(x) & PORT_INPUT)); }
static Obj output_port_p(Obj x) { return make_bool(is_port(x) && (car(x) & PORT_OUTPUT)); }
static Obj textual_port_p(Obj x) { return make_bool(is_port(x) && !(car(x) & PORT_BINARY)); }
static Obj binary_port_p(Obj x) { return make_bool(is_port(x) && (car(x) & PORT_BINARY)); }

static Obj input_port_open_p(Obj p) {
    check_port(p, ERR_ARG1, "input-port-open?");
    return make_bool(is_open_input_port(p));
}

static Obj output_port_open_p(Obj p) {
    check_port(p, ERR_ARG1, "output-port-open?");
    return make_bool(is_open_output_port(p));
}

// ---- the current ports ----

static Obj current_input_port() { return current_ports[CURRENT_INPUT]; }
static Obj current_output_port() { return current_ports[CURRENT_OUTPUT]; }
static Obj current_error_port() { return current_ports[CURRENT_ERROR]; }

int current_port_slot(Obj proc) {
    if (!is_primitive(proc)) return -1;
    void* r = primitive_routine(proc);
    if (r == reinterpret_cast<void*>(current_input_port)) return CURRENT_INPUT;
    if (r == reinterpret_cast<void*>(current_output_port)) return CURRENT_OUTPUT;
    if (r == reinterpret_cast<void*>(current_error_port)) return CURRENT_ERROR;
    return -1;
}

// ---- reading ----

static Obj port_read(Obj port) { return read_object(port); }

static Obj read_char(Obj port) {
    std::FILE* f = input_stream(port, ERR_ARG1, "read-char");
    int c = getc_unlocked(f);
    return c == EOF ? IMM_EOF : make_char(unsigned(c));
}

static Obj peek_char(Obj port) {
    std::FILE* f = input_stream(port, ERR_ARG1, "peek-char");
    int c = getc_unlocked(f);
    if (c == EOF) return IMM_EOF;
    std::ungetc(c, f);
    return make_char(unsigned(c));
}

static Obj eof_object_p(Obj x) { return make_bool(x == IMM_EOF); }
static Obj eof_object() { return IMM_EOF; }

// Reads up to the string's length straight into its bytes.
static Obj read_string_x(Obj s, Obj port) {
    std::FILE* f = input_stream(port, ERR_ARG2, "read-string!");
    check_string(s, ERR_ARG1, "read-string!");
    std::size_t n = std::size_t(string_length(s));
    std::size_t got = n ? fread_unlocked(string_chars(s), 1, n, f) : 0;
    keep_alive(s);
    return make_fixnum(long(got));
}

// ---- writing ----

using Printer = void (*)(Obj, std::FILE*, bool);

static Obj print_to_port(Obj x, Obj port, bool writing, const char* name, Printer print = print_obj) {
    port = output_port_arg(port, ERR_ARG2, name);
    std::FILE* f = port_stream(port);
    bool outer = defer_interrupts();
    print(x, f, writing);
    allow_interrupts(outer);
    check_written(port, f, name);
    return IMM_UNSPECIFIED;
}

static Obj port_write(Obj x, Obj port) { return print_to_port(x, port, true, "write"); }
static Obj port_display(Obj x, Obj port) { return print_to_port(x, port, false, "display"); }
static Obj write_shared(Obj x, Obj port) { return print_to_port(x, port, true, "write-shared", print_shared); }
static Obj write_simple(Obj x, Obj port) { return print_to_port(x, port, true, "write-simple", print_simple); }

// Only the console is flushed, so output to files stays buffered.
static Obj newline(Obj port) {
    port = output_port_arg(port, ERR_ARG1, "newline");
    std::FILE* f = port_stream(port);
    bool outer = defer_interrupts();
    putc_unlocked('\n', f);
    if (port == current_output) std::fflush(f);
    allow_interrupts(outer);
    check_written(port, f, "newline");
    return IMM_UNSPECIFIED;
}

static Obj write_char(Obj c, Obj port) {
    port = output_port_arg(port, ERR_ARG2, "write-char");
    std::FILE* f = port_stream(port);
    check_char(c, ERR_ARG1, "write-char");
    bool outer = defer_interrupts();
    putc_unlocked(int(char_code(c)), f);
    allow_interrupts(outer);
    check_written(port, f, "write-char");
    return IMM_UNSPECIFIED;
}

Obj flush_port(Obj port, const char* name) {
    port = output_port_arg(port, ERR_ARG1, name);
    std::FILE* f = port_stream(port);
    bool outer = defer_interrupts();
    std::fflush(f);
    allow_interrupts(outer);
    check_written(port, f, name);
    return IMM_UNSPECIFIED;
}

static Obj force_output(Obj port) { return flush_port(port, "force-output"); }
static Obj flush_output_port(Obj p) { return flush_port(p, "flush-output-port"); }

// ---- positioning ----

// A position past the fixnum range would come back as a wrong number.
static Obj file_position(Obj port) {
    std::FILE* f = open_stream(port, "file-position");
    long pos = std::ftell(f);
    if (!fixnum_fits(pos)) signal_error(port, ERR_OVERFLOW, "file-position");
    return make_fixnum(pos);
}

static Obj file_set_position(Obj port, Obj pos) {
    std::FILE* f = open_stream(port, "file-set-position");
    check_fixnum(pos, ERR_ARG2, "file-set-position");
    bool outer = defer_interrupts();
    int r = std::fseek(f, fixnum_value(pos), SEEK_SET);
    allow_interrupts(outer);
    return make_bool(r == 0);
}

// ---- call-with-... ----

// The port is closed when the procedure returns; a procedure left by an
// error or a continuation leaves it to the collector.
static Obj call_with_file(Obj name, Obj proc, Obj (*opener)(Obj), const char* who) {
    check_file_name(name, ERR_ARG1, who);
    check_procedure(proc, ERR_ARG2, who);
    Obj port = opener(name);
    Obj v = apply1(proc, port);
    close_port(port, who);
    return v;
}

static Obj call_with_input_file(Obj name, Obj proc) {
    return call_with_file(name, proc, open_input_file, "call-with-input-file");
}
static Obj call_with_output_file(Obj name, Obj proc) {
    return call_with_file(name, proc, open_output_file, "call-with-output-file");
}

// (call-with-port port proc): the port is closed when proc returns; one
// left by an error or a continuation is left to the collector.
static Obj call_with_port(Obj p, Obj proc) {
    if (!is_closable_port(p)) signal_error(p, ERR_ARG1, "call-with-port");
    check_procedure(proc, ERR_ARG2, "call-with-port");
    Obj v = apply1(proc, p);
    close_port(p, "call-with-port");
    return v;
}

// ---- tables ----

static const PrimEntry<PK_ARGS0> port_args0[] = {
    {"current-input-port", current_input_port},
    {"current-output-port", current_output_port},
    {"current-error-port", current_error_port},
    {"eof-object", eof_object},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> port_args1[] = {
    {"input-port?", input_port_p},
    {"output-port?", output_port_p},
    {"open-input-file", open_input_file},
    {"open-output-file", open_output_file},
    {"open-io-file", open_io_file},
    {"close-input-port", close_input_port},
    {"close-output-port", close_input_port},  // same routine
    {"close-io-port", close_input_port},      // same routine
    {"eof-object?", eof_object_p},
    {"file-position", file_position},
    {"port?", port_p},
    {"textual-port?", textual_port_p},
    {"binary-port?", binary_port_p},
    {"input-port-open?", input_port_open_p},
    {"output-port-open?", output_port_open_p},
    {"close-port", close_any_port},
    {"open-binary-input-file", open_binary_input_file},
    {"open-binary-output-file", open_binary_output_file},
    {"file-exists?", file_exists_p},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> port_args2[] = {
    {"call-with-input-file", call_with_input_file},
    {"call-with-output-file", call_with_output_file},
    {"file-set-position", file_set_position},
    {"call-with-port", call_with_port},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1_OPT> port_args1_opt[] = {
    {"read", port_read},
    {"read-char", read_char},
    {"peek-char", peek_char},
    {"newline", newline},
    {"force-output", force_output},
    {"flush-output-port", flush_output_port},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> port_args2_opt[] = {
    {"write", port_write},
    {"display", port_display},
    {"write-shared", write_shared},
    {"write-simple", write_simple},
    {"write-char", write_char},
    {"read-string!", read_string_x},
    {nullptr, nullptr},
};

Obj* current_ports = nullptr;

// The vector of this file's state, a collection root.
static Obj current_ports_vector = 0;

// The current ports live in a vector that is a collection root.
void init_console_ports(std::FILE* input) {
    current_input = make_port(input, TC_PORT | PORT_OPEN | PORT_INPUT);
    current_output = make_port(stdout, TC_PORT | PORT_OPEN | PORT_OUTPUT);
    Obj v = alloc_vector(CURRENT_PORT_COUNT, IMM_FALSE, "vector");
    current_ports_vector = v;
    add_root(&current_ports_vector);
    current_ports = vector_elements_for_stores(v);  // a root: walked at every collection
    current_ports[CURRENT_ERROR] = make_port(stderr, TC_PORT | PORT_OPEN | PORT_OUTPUT);
    reset_current_ports();
}

void reset_current_ports() {
    if (!current_ports) return;
    current_ports[CURRENT_INPUT] = current_input;
    current_ports[CURRENT_OUTPUT] = current_output;
}

void register_port_primitives() {
    register_primitives(port_args0);
    register_primitives(port_args1);
    register_primitives(port_args2);
    register_primitives(port_args1_opt);
    register_primitives(port_args2_opt);
    register_format_primitives();
}

void register_io_primitives() {
    init_places();
    init_reader();
    register_io_record_printers();
    register_port_primitives();
    register_strport_primitives();
    register_lineio_primitives();
    register_pretty_primitives();
}
