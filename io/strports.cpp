// String and bytevector ports: streams over memory. Each is a C stream of
// our own (fopencookie) whose buffer record the stream owns, so closing it,
// by a program or by the collector's sweep of a dropped port, frees the
// buffer; the port cell is an ordinary port with PORT_MEMORY set and its
// record's number in the upper half of the first word.
//
// An input port reads a copy of the string or bytevector it was opened on.
// An output port gathers what is written up to STRING_LIMIT bytes; past
// that a write fails, keeping what fitted, and the procedure that wrote
// reports "Could not allocate" (a writer flushes at once what its stream
// buffers past the limit, so the report comes from the write that did not
// fit; the printer checks between elements, so writing a circular list to
// a string port ends there instead of filling memory).
#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../storage/prims.h"
#include "../storage/signal.h"
#include "../storage/storage.h"
#include "internal.h"
#include "io.h"

struct MemoryRecord {
    unsigned char* bytes;
    std::size_t len;  // bytes held
    std::size_t cap;  // bytes allocated
    std::size_t pos;  // next byte read or written
    long number;      // index in the record table
    std::FILE* stream;
};
static_assert(std::is_trivially_destructible_v<MemoryRecord>);

long memory_port_refused = 0;
static std::FILE* refused_stream = nullptr;

// ---- the record table ----

// Records by number, and the numbers of closed ones, ready for reuse.
static MemoryRecord** records = nullptr;
static long* free_numbers = nullptr;
static long record_count = 0;
static long free_count = 0;
static long record_capacity = 0;

// A number for a new record, or -1 when the table cannot grow.
static long take_record_number() {
    if (free_count > 0) return free_numbers[--free_count];
    if (record_count == record_capacity) {
        long n = record_capacity ? 2 * record_capacity : 64;
        void* p = std::realloc(records, sizeof(MemoryRecord*) * std::size_t(n));
        if (p) records = static_cast<MemoryRecord**>(p);
        void* q = p ? std::realloc(free_numbers, sizeof(long) * std::size_t(n)) : nullptr;
        if (!q) return -1;
        free_numbers = static_cast<long*>(q);
        record_capacity = n;
    }
    return record_count++;
}

static MemoryRecord* record_of(Obj port) { return records[long(car(port) >> 32)]; }

// ---- the stream's functions ----

static ssize_t memory_read(void* cookie, char* buf, std::size_t size) {
    auto* r = static_cast<MemoryRecord*>(cookie);
    std::size_t n = r->pos < r->len ? r->len - r->pos : 0;
    if (n > size) n = size;
    if (n > 0) std::memcpy(buf, r->bytes + r->pos, n);
    r->pos += n;
    return ssize_t(n);
}

static bool make_room(MemoryRecord* r, std::size_t need) {
    if (need <= r->cap) return true;
    std::size_t cap = r->cap ? r->cap : 256;
    while (cap < need) cap *= 2;
    void* p = std::realloc(r->bytes, cap);
    if (!p) return false;
    r->bytes = static_cast<unsigned char*>(p);
    r->cap = cap;
    return true;
}

// A write past the limit keeps the bytes that fit and fails for the rest;
// one the system has no memory for fails with nothing written. The size it
// asked for waits for the writer's check (not while the collector flushes a
// dropped port).
static ssize_t memory_write(void* cookie, const char* buf, std::size_t size) {
    auto* r = static_cast<MemoryRecord*>(cookie);
    std::size_t end = r->pos + size;
    std::size_t limit = std::size_t(STRING_LIMIT);
    std::size_t n = end <= limit ? size : r->pos < limit ? limit - r->pos : 0;
    if (n > 0 && !make_room(r, r->pos + n)) n = 0;
    if (n < size) {
        if (restart_ok) {
            memory_port_refused = long(end);
            refused_stream = r->stream;
        }
        errno = ENOMEM;
    }
    if (n == 0) return 0;
    std::memcpy(r->bytes + r->pos, buf, n);
    r->pos += n;
    if (r->pos > r->len) r->len = r->pos;
    return ssize_t(n);
}

static int memory_seek(void* cookie, off64_t* offset, int whence) {
    auto* r = static_cast<MemoryRecord*>(cookie);
    long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? long(r->pos) : long(r->len);
    long to = base + long(*offset);
    if (to < 0 || to > long(r->len)) return -1;
    r->pos = std::size_t(to);
    *offset = to;
    return 0;
}

static int memory_close(void* cookie) {
    auto* r = static_cast<MemoryRecord*>(cookie);
    if (refused_stream == r->stream) {  // its refusal goes with it
        refused_stream = nullptr;
        memory_port_refused = 0;
    }
    if (r->number >= 0) {
        records[r->number] = nullptr;
        free_numbers[free_count++] = r->number;
    }
    std::free(r->bytes);
    std::free(r);
    return 0;
}

// ---- opening ----

// The cell is made first, closed, so the stream never lacks a cell that
// the collector can close it through; the record and stream are made with
// interrupts deferred, and a failure is "Could not allocate".
static Obj open_memory_port(const unsigned char* bytes, long len, Obj flags, const char* name) {
    Obj port = make_port(nullptr, TC_PORT | PORT_MEMORY | flags);
    bool outer = defer_interrupts();
    auto* r = static_cast<MemoryRecord*>(std::calloc(1, sizeof(MemoryRecord)));
    std::FILE* f = nullptr;
    if (r && make_room(r, std::size_t(len))) {
        if (len > 0) std::memcpy(r->bytes, bytes, std::size_t(len));
        r->len = std::size_t(len);
        r->number = -1;
        cookie_io_functions_t io{memory_read, memory_write, memory_seek, memory_close};
        f = fopencookie(r, flags & PORT_INPUT ? "r" : "w", io);
    }
    if (f) r->stream = f;
    long number = f ? take_record_number() : -1;
    if (number >= 0) {
        r->number = number;
        records[number] = r;
    }
    if (number < 0 || std::setvbuf(f, nullptr, _IOFBF, BUFSIZ) != 0) {
        if (f) {
            std::fclose(f);  // frees the record
        } else if (r) {
            std::free(r->bytes);
            std::free(r);
        }
        allow_interrupts(outer);
        refuse_size(len + 1, name);
    }
    set_cdr(port, reinterpret_cast<Obj>(f));
    set_car(port, car(port) | (PORT_OPEN | (Obj(number) << 32)));
    allow_interrupts(outer);
    return port;
}

Obj open_memory_input(const unsigned char* bytes, long len, bool binary, const char* name) {
    return open_memory_port(bytes, len, PORT_INPUT | (binary ? PORT_BINARY : 0), name);
}

Obj open_memory_output(bool binary, const char* name) {
    return open_memory_port(nullptr, 0, PORT_OUTPUT | (binary ? PORT_BINARY : 0), name);
}

bool memory_port_overfull(Obj port) {
    MemoryRecord* r = record_of(port);
    return r && r->pos + __fpending(port_stream(port)) > std::size_t(STRING_LIMIT);
}

// The refused bytes still in the stream's buffer are dropped, so the port
// keeps what it held and takes later writes that fit.
void refuse_memory_write(const char* name) {
    long n = memory_port_refused;
    memory_port_refused = 0;
    if (refused_stream) {
        __fpurge(refused_stream);
        std::clearerr(refused_stream);
        refused_stream = nullptr;
    }
    refuse_size(n ? n : STRING_LIMIT + 1, name);
}

// What an open output memory port of the kind holds so far: its stream is
// flushed into the record first.
static MemoryRecord* output_record(Obj port, Obj binary, const char* name) {
    Obj want = PORT_OPEN | PORT_MEMORY | PORT_OUTPUT | binary;
    Obj mask = PORT_OPEN | PORT_MEMORY | PORT_OUTPUT | PORT_INPUT | PORT_BINARY;
    if (!is_port(port) || (car(port) & mask) != want) signal_error(port, ERR_ARG1, name);
    flush_port(port, name);
    return record_of(port);
}

// ---- string ports ----

static Obj open_input_string(Obj s) {
    check_string(s, ERR_ARG1, "open-input-string");
    Obj port = open_memory_input(string_bytes(s), string_length(s), false, "open-input-string");
    keep_alive(s);
    return port;
}

static Obj open_output_string() { return open_memory_output(false, "open-output-string"); }

Obj port_string(Obj port, const char* name) {
    MemoryRecord* r = output_record(port, 0, name);
    Obj s = make_string_from(reinterpret_cast<const char*>(r->bytes), long(r->len));
    keep_alive(port);
    return s;
}

static Obj get_output_string(Obj port) { return port_string(port, "get-output-string"); }

// (call-with-output-string proc): proc gets a new string port; the value
// is what it wrote there. The string ports of this and the with- procedures
// are left to the collector rather than closed, so a continuation that
// re-enters the procedure finds its port still open.
static Obj call_with_output_string(Obj proc) {
    check_procedure(proc, ERR_ARG1, "call-with-output-string");
    Obj port = open_output_string();
    apply1(proc, port);
    return port_string(port, "call-with-output-string");
}

// Runs thunk with the current port of the slot set to port, and back.
static Obj with_current_port(int slot, Obj port, Obj thunk) {
    Obj outer = current_ports[slot];
    current_ports[slot] = port;
    Obj v = apply0(thunk);
    current_ports[slot] = outer;
    return v;
}

static Obj with_output_to_string(Obj thunk) {
    check_procedure(thunk, ERR_ARG1, "with-output-to-string");
    Obj port = open_output_string();
    with_current_port(CURRENT_OUTPUT, port, thunk);
    return port_string(port, "with-output-to-string");
}

static Obj with_input_from_string(Obj s, Obj thunk) {
    check_string(s, ERR_ARG1, "with-input-from-string");
    check_procedure(thunk, ERR_ARG2, "with-input-from-string");
    Obj port = open_memory_input(string_bytes(s), string_length(s), false, "with-input-from-string");
    keep_alive(s);
    return with_current_port(CURRENT_INPUT, port, thunk);
}

// ---- bytevector ports ----

static Obj open_input_bytevector(Obj b) {
    check_bytevector(b, ERR_ARG1, "open-input-bytevector");
    Obj port = open_memory_input(bytevector_bytes(b), bytevector_length(b), true, "open-input-bytevector");
    keep_alive(b);
    return port;
}

static Obj open_output_bytevector() { return open_memory_output(true, "open-output-bytevector"); }

static Obj get_output_bytevector(Obj port) {
    MemoryRecord* r = output_record(port, PORT_BINARY, "get-output-bytevector");
    long n = long(r->len);
    Obj b = make_bytevector(n, "get-output-bytevector");
    r = record_of(port);  // the collection a new cell may run keeps the port, but re-read
    if (n > 0) std::memcpy(bytevector_bytes(b), r->bytes, std::size_t(n));
    keep_alive(port);
    return b;
}

// ---- with- for files ----

static Obj with_file(Obj name, Obj thunk, int slot, const char* mode, Obj flags, const char* proc) {
    check_string(name, ERR_ARG1, proc);
    check_procedure(thunk, ERR_ARG2, proc);
    Obj port = open_file_port(name, mode, flags, proc);
    Obj v = with_current_port(slot, port, thunk);
    close_port(port, proc);
    return v;
}

static Obj with_output_to_file(Obj name, Obj thunk) {
    return with_file(name, thunk, CURRENT_OUTPUT, "wb", PORT_OUTPUT, "with-output-to-file");
}

static Obj with_input_from_file(Obj name, Obj thunk) {
    return with_file(name, thunk, CURRENT_INPUT, "rb", PORT_INPUT, "with-input-from-file");
}

// ---- tables ----

static const PrimEntry<PK_ARGS0> strport_args0[] = {
    {"open-output-string", open_output_string},
    {"open-output-bytevector", open_output_bytevector},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> strport_args1[] = {
    {"open-input-string", open_input_string},
    {"get-output-string", get_output_string},
    {"call-with-output-string", call_with_output_string},
    {"with-output-to-string", with_output_to_string},
    {"open-input-bytevector", open_input_bytevector},
    {"get-output-bytevector", get_output_bytevector},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> strport_args2[] = {
    {"with-input-from-string", with_input_from_string},
    {"with-output-to-file", with_output_to_file},
    {"with-input-from-file", with_input_from_file},
    {nullptr, nullptr},
};

void register_strport_primitives() {
    register_primitives(strport_args0);
    register_primitives(strport_args1);
    register_primitives(strport_args2);
}
