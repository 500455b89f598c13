// The port procedures of today's Schemes beside the house's own: the
// predicates, close-port, call-with-port, current-error-port,
// flush-output-port, eof-object, binary file ports and file-exists?.
#include <unistd.h>

#include "../storage/prims.h"
#include "../storage/signal.h"
#include "../storage/storage.h"
#include "internal.h"
#include "io.h"

// Tests only that x is a port, open or closed, so the two predicates that call it can answer false
// for a closed port instead of signalling.
static Obj check_port(Obj x, int code, const char* name) {
    if (!is_port(x)) signal_error(x, code, name);
    return x;
}

static Obj port_p(Obj x) { return make_bool(is_port(x)); }
// Textual means a port without PORT_BINARY, so one opened by open-input-file counts as textual
// although it too is a byte stream; an object that is no port gets false here and from
// binary_port_p alike.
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

// Any port a program may close, open or closed already, either direction.
static Obj port_close_port(Obj p) {
    // An already closed port passes through harmlessly, since close_port returns at once when
    // PORT_OPEN is clear.
    if (!is_closable_port(p)) signal_error(p, ERR_ARG1, "close-port");
    close_port(p, "close-port");
    return IMM_UNSPECIFIED;
}

// (call-with-port port proc): the port is closed when proc returns; one
// left by an error or a continuation is left to the collector.
static Obj call_with_port(Obj p, Obj proc) {
    if (!is_closable_port(p)) signal_error(p, ERR_ARG1, "call-with-port");
    if (!procedure_p_test(proc)) signal_error(proc, ERR_ARG2, "call-with-port");
    Obj v = apply1(proc, p);
    // Does nothing if proc has closed p itself. When buffered output cannot be written, this
    // signals under call-with-port and v is not returned.
    close_port(p, "call-with-port");
    return v;
}

static Obj flush_output_port(Obj p) { return flush_port(p, "flush-output-port"); }
static Obj eof_object() { return IMM_EOF; }

static Obj open_binary_input_file(Obj name) {
    return open_file_port(name, "rb", PORT_INPUT | PORT_BINARY, "open-binary-input-file");
}

// Mode "wb" creates the file or empties an existing one; apart from PORT_BINARY the port is opened
// just as open-output-file does it.
static Obj open_binary_output_file(Obj name) {
    return open_file_port(name, "wb", PORT_OUTPUT | PORT_BINARY, "open-binary-output-file");
}

static Obj file_exists_p(Obj name) {
    check_string(name, ERR_ARG1, "file-exists?");
    // F_OK asks for existence, not for permission to read; a directory counts, and any failure of
    // access, such as a path that cannot be searched, gives false.
    bool there = access(string_chars(name), F_OK) == 0;
    keep_alive(name);
    return make_bool(there);
}

// ---- tables ----

static const PrimEntry<PK_ARGS0> portprocs_args0[] = {
    {"eof-object", eof_object},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> portprocs_args1[] = {
    {"port?", port_p},
    {"textual-port?", textual_port_p},
    {"binary-port?", binary_port_p},
    {"input-port-open?", input_port_open_p},
    {"output-port-open?", output_port_open_p},
    {"close-port", port_close_port},
    {"open-binary-input-file", open_binary_input_file},
    {"open-binary-output-file", open_binary_output_file},
    {"file-exists?", file_exists_p},
    {nullptr, nullptr},
};

// The port may be left out: flush_port then takes the current output port.
static const PrimEntry<PK_ARGS1_OPT> portprocs_args1_opt[] = {
    {"flush-output-port", flush_output_port},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> portprocs_args2[] = {
    {"call-with-port", call_with_port},
    {nullptr, nullptr},
};

// Reached through register_io_primitives; a new table needs its own line here.
void register_portproc_primitives() {
    register_primitives(portprocs_args0);
    register_primitives(portprocs_args1);
    register_primitives(portprocs_args1_opt);
    register_primitives(portprocs_args2);
}
