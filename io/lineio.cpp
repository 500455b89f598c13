// Line and block input and output, and bytes: read-line, read-string,
// write-string, the u8 procedures, the bytevector transfers and char-ready?.
//
// A character is a byte, so the character and byte procedures work on
// every port; textual-port? and binary-port? only tell how it was opened.
// Reading collects into a string that doubles as it fills, so an error or
// an interrupt in the middle leaves nothing behind but garbage.
#include <poll.h>

#include <cstdio>
#include <cstring>

#include "../storage/prims.h"
#include "../storage/signal.h"
#include "../storage/storage.h"
#include "internal.h"
#include "io.h"

// ---- reading into a growing string ----

// Bytes from f into a string until the byte stop (not kept; -1 for none),
// max bytes, or the end of input. The string, or IMM_EOF when the input
// ended before a single byte (or stop) came.
static Obj read_bytes(std::FILE* f, int stop, long max, const char* name) {
    long cap = max < 256 ? max : 256;
    Obj buf = make_string(cap);
    long n = 0;
    int c = 0;
    while (n < max) {
        c = getc_unlocked(f);
        if (c == EOF || c == stop) break;
        if (n == cap) {
            if (cap >= STRING_LIMIT) refuse_size(cap + 2, name);
            long bigger = cap * 2 < max ? cap * 2 : max;
            if (bigger > STRING_LIMIT) bigger = STRING_LIMIT;
            Obj b = make_string(bigger);
            std::memcpy(string_chars(b), string_chars(buf), std::size_t(n));
            buf = b;
            cap = bigger;
        }
        string_chars(buf)[n++] = char(c);
    }
    if (n == 0 && c == EOF) return IMM_EOF;
    if (n == cap) return buf;
    Obj s = make_string_from(string_chars(buf), n);
    keep_alive(buf);
    return s;
}

// (read-line [port]): the line without its newline; a last line without
// one is still a line; the eof object once nothing is left.
static Obj read_line(Obj port) {
    std::FILE* f = input_stream(port, ERR_ARG1, "read-line");
    Obj s = read_bytes(f, '\n', STRING_LIMIT + 1, "read-line");
    keep_alive(port);  // a collection while reading must not close the stream
    return s;
}

// (read-string k [port]): up to k characters, fewer at the end of input.
static Obj read_string(Obj k, Obj port) {
    long n = check_fixnum(k, ERR_ARG1, "read-string");
    if (n < 0) signal_error(k, ERR_OUT_OF_RANGE, "read-string");
    std::FILE* f = input_stream(port, ERR_ARG2, "read-string");
    if (n == 0) return empty_string;
    Obj s = read_bytes(f, -1, n, "read-string");
    keep_alive(port);
    return s;
}

// (read-bytevector k [port]): up to k bytes, fewer at the end of input.
static Obj read_bytevector(Obj k, Obj port) {
    long n = check_fixnum(k, ERR_ARG1, "read-bytevector");
    if (n < 0) signal_error(k, ERR_OUT_OF_RANGE, "read-bytevector");
    std::FILE* f = input_stream(port, ERR_ARG2, "read-bytevector");
    if (n == 0) return make_bytevector(0, "read-bytevector");
    Obj s = read_bytes(f, -1, n, "read-bytevector");
    keep_alive(port);
    if (s == IMM_EOF) return s;
    Obj b = make_bytevector(string_length(s), "read-bytevector");
    std::memcpy(bytevector_bytes(b), string_chars(s), std::size_t(string_length(s)));
    keep_alive(s);
    return b;
}

// (read-bytevector! bv [port [start [end]]]): bytes read into bv from
// start; their count, or the eof object when none were left.
static Obj read_bytevector_x(Obj args) {
    const char* name = "read-bytevector!";
    Obj a[4];
    take_args(args, a, 1, 4, name);
    Obj b = a[0];
    check_bytevector(b, ERR_ARG1, name);
    std::FILE* f = input_stream(a[1], ERR_ARG2, name);
    Range s = check_range(bytevector_length(b), a[2], a[3], ERR_ARG3, name);
    if (s.start == s.end) return make_fixnum(0);
    std::size_t got = fread_unlocked(bytevector_bytes(b) + s.start, 1, std::size_t(s.end - s.start), f);
    keep_alive(b);
    return got == 0 ? IMM_EOF : make_fixnum(long(got));
}

static Obj read_u8(Obj port) {
    int c = getc_unlocked(input_stream(port, ERR_ARG1, "read-u8"));
    return c == EOF ? IMM_EOF : make_fixnum(c);
}

static Obj peek_u8(Obj port) {
    std::FILE* f = input_stream(port, ERR_ARG1, "peek-u8");
    int c = getc_unlocked(f);
    if (c == EOF) return IMM_EOF;
    std::ungetc(c, f);
    return make_fixnum(c);
}

// Whether a read would not wait: bytes in the stream's buffer, a memory
// port, or a descriptor with input (or its end) ready.
static bool input_ready(Obj port) {
    std::FILE* f = port_stream(port);
    if ((car(port) & PORT_MEMORY) || f->_IO_read_ptr < f->_IO_read_end) return true;
    pollfd p{fileno(f), POLLIN, 0};
    return p.fd < 0 || poll(&p, 1, 0) != 0;
}

static Obj char_ready_p(Obj port) { return make_bool(input_ready(input_port_arg(port, ERR_ARG1, "char-ready?"))); }
static Obj u8_ready_p(Obj port) { return make_bool(input_ready(input_port_arg(port, ERR_ARG1, "u8-ready?"))); }

// ---- writing ----

// Writes len bytes on an output port, deferred, then checks the stream.
static Obj write_block(Obj port, const void* bytes, long len, const char* name) {
    std::FILE* f = port_stream(port);
    bool outer = defer_interrupts();
    if (len > 0) fwrite_unlocked(bytes, 1, std::size_t(len), f);
    allow_interrupts(outer);
    check_written(port, f, name);
    return IMM_UNSPECIFIED;
}

// (write-string string [port [start [end]]])
static Obj write_string(Obj args) {
    const char* name = "write-string";
    Obj a[4];
    take_args(args, a, 1, 4, name);
    Obj s = check_string(a[0], ERR_ARG1, name);
    Obj port = output_port_arg(a[1], ERR_ARG2, name);
    Range r = check_range(string_length(s), a[2], a[3], ERR_ARG3, name);
    write_block(port, string_chars(s) + r.start, r.end - r.start, name);
    keep_alive(s);
    return IMM_UNSPECIFIED;
}

// (write-bytevector bv [port [start [end]]])
static Obj write_bytevector(Obj args) {
    const char* name = "write-bytevector";
    Obj a[4];
    take_args(args, a, 1, 4, name);
    Obj b = a[0];
    check_bytevector(b, ERR_ARG1, name);
    Obj port = output_port_arg(a[1], ERR_ARG2, name);
    Range r = check_range(bytevector_length(b), a[2], a[3], ERR_ARG3, name);
    write_block(port, bytevector_bytes(b) + r.start, r.end - r.start, name);
    keep_alive(b);
    return IMM_UNSPECIFIED;
}

static Obj write_u8(Obj byte, Obj port) {
    port = output_port_arg(port, ERR_ARG2, "write-u8");
    long v = check_fixnum(byte, ERR_ARG1, "write-u8");
    if (v < 0 || v > 255) signal_error(byte, ERR_OUT_OF_RANGE, "write-u8");
    unsigned char c = static_cast<unsigned char>(v);
    return write_block(port, &c, 1, "write-u8");
}

// ---- tables ----

static const PrimEntry<PK_ARGS1_OPT> lineio_args1_opt[] = {
    {"read-line", read_line},
    {"read-u8", read_u8},
    {"peek-u8", peek_u8},
    {"char-ready?", char_ready_p},
    {"u8-ready?", u8_ready_p},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> lineio_args2_opt[] = {
    {"read-string", read_string},
    {"read-bytevector", read_bytevector},
    {"write-u8", write_u8},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> lineio_list[] = {
    {"read-bytevector!", read_bytevector_x},
    {"write-string", write_string},
    {"write-bytevector", write_bytevector},
    {nullptr, nullptr},
};

void register_lineio_primitives() {
    register_primitives(lineio_args1_opt);
    register_primitives(lineio_args2_opt);
    register_primitives(lineio_list);
}
