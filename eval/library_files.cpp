// Where libraries and included files are found, and how their text is
// read. The library (a b) is the file a/b.sld, or else a/b.scm, in the
// first of these directories that has one: the one of the file that
// imports it (for a library found in a directory, that directory), each of
// KAV_LIBRARY_PATH's (colon-separated), each -I of the command line. An
// included file is found beside the file that includes it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../io/io.h"
#include "../storage/config.h"
#include "../storage/signal.h"
#include "../storage/storage.h"
#include "internal.h"

static const char* command_line_dirs[LIBRARY_DIRS_LIMIT];
static int command_line_dir_count = 0;

bool add_library_directory(const char* dir) {
    if (command_line_dir_count == LIBRARY_DIRS_LIMIT) return false;
    command_line_dirs[command_line_dir_count++] = dir;
    return true;
}

// Looked up at each use: the top level makes the symbol after this folder starts.
static Obj load_pathname_symbol() { return intern("*load-pathname*", 15); }
Obj load_pathname_value() { return symbol_value(load_pathname_symbol()); }
void set_load_pathname_value(Obj v) { set_symbol_value(load_pathname_symbol(), v); }

Obj current_source_file() {
    Obj v = load_pathname_value();
    return is_string(v) ? v : IMM_FALSE;
}

Obj directory_of(Obj file) {
    if (!is_string(file)) return make_string_from_cstr(".");
    const char* s = string_chars(file);
    long n = string_length(file);
    while (n > 0 && s[n - 1] != '/') --n;
    if (n == 0) return make_string_from_cstr(".");
    return make_string_from(s, n == 1 ? 1 : n - 1);
}

// dir/name in buf, or name alone when it is absolute; false when the
// result does not fit or holds a NUL byte.
static bool join_path(char* buf, Obj dir, const char* name, long name_len) {
    std::size_t d = std::size_t(string_length(dir));
    std::size_t n = std::size_t(name_len);
    if (std::memchr(name, 0, n) || std::memchr(string_chars(dir), 0, d)) return false;
    if (n > 0 && name[0] == '/') d = 0;
    if (d + 1 + n + 1 > LIBRARY_PATH_LIMIT) return false;
    std::memcpy(buf, string_chars(dir), d);
    if (d > 0) buf[d++] = '/';
    std::memcpy(buf + d, name, n);
    buf[d + n] = 0;
    return true;
}

Obj path_beside(Obj file, Obj name) {
    char buf[LIBRARY_PATH_LIMIT];
    if (!join_path(buf, directory_of(file), string_chars(name), string_length(name)))
        signal_error(name, ERR_OUT_OF_RANGE, "include");
    return make_string_from_cstr(buf);
}

// ---- reading a file's forms ----

static std::FILE* open_source(const void* path) { return fopen_collecting(*static_cast<const Obj*>(path), "r"); }

// What reading a file leaves to put back: (path line places).
static void leave_source(Obj saved) {
    keep_list_lines(false);
    set_load_pathname_value(car(saved));
    input_line_number = fixnum_value(car(cdr(saved)));
    end_noting_places(car(cdr(cdr(saved))));
}
static int source_wind = register_host_wind({nullptr, leave_source});

static Obj read_forms(Obj port) {
    Obj path = load_pathname_value();
    ListBuilder b;
    keep_list_lines(true);
    for (;;) {
        Obj x = read_object(port);
        if (x == IMM_EOF) return b.head;
        long line = is_pair(x) ? list_line(x) : 0;
        add_elem(b, cons(x, cons(path, make_fixnum(line ? line : input_line_number))));
    }
}

Obj read_source_forms(Obj path, bool fold, const char* who) {
    Obj port = make_port(nullptr, TC_PORT | PORT_INPUT | (fold ? PORT_FOLD_SET | PORT_FOLD : 0));
    sys_errno = 0;
    if (!open_port_stream(port, open_source, &path)) {
        sys_errno = errno;
        signal_error(path, ERR_OPEN_FAILED, who);
    }
    Obj places = begin_noting_places(port, path);
    Obj saved = cons(load_pathname_value(), cons(make_fixnum(input_line_number), cons(places, IMM_EMPTY_LIST)));
    set_load_pathname_value(path);
    input_line_number = 1;
    Obj forms = host_dynamic_wind(source_wind, saved, read_forms, port);
    close_port(port, who);
    return forms;
}

// ---- finding a library's file ----

// The directories a library is looked for in, in order, as strings.
static Obj library_directories(Obj first) {
    ListBuilder b;
    add_elem(b, first);
    if (const char* p = std::getenv("KAV_LIBRARY_PATH")) {
        while (*p) {
            const char* end = std::strchr(p, ':');
            long n = end ? long(end - p) : long(std::strlen(p));
            if (n > 0) add_elem(b, make_string_from(p, n));
            p += n + (end ? 1 : 0);
        }
    }
    for (int i = 0; i < command_line_dir_count; ++i) add_elem(b, make_string_from_cstr(command_line_dirs[i]));
    return b.head;
}

// The library name as a relative path without its suffix, a/b for (a b),
// in buf; false when it does not fit.
static bool name_path(char* buf, std::size_t cap, Obj name) {
    std::size_t n = 0;
    for (Obj l = name; is_pair(l); l = cdr(l)) {
        char part[32];
        const char* s;
        std::size_t k;
        if (is_fixnum(car(l))) {
            k = std::size_t(std::snprintf(part, sizeof part, "%ld", fixnum_value(car(l))));
            s = part;
        } else {
            s = string_chars(symbol_name(car(l)));
            k = std::size_t(string_length(symbol_name(car(l))));
        }
        if (n + k + 2 > cap || std::memchr(s, 0, k)) return false;
        if (n > 0) buf[n++] = '/';
        std::memcpy(buf + n, s, k);
        n += k;
    }
    buf[n] = 0;
    return true;
}

Obj library_relative_path(Obj name) {
    char rel[LIBRARY_PATH_LIMIT];
    if (!name_path(rel, sizeof rel - 4, name)) return IMM_FALSE;
    return make_string_from_cstr(rel);
}

Obj find_library_file(Obj name, Obj dir, Obj* searched, Obj* found_in) {
    *searched = library_directories(dir);
    char rel[LIBRARY_PATH_LIMIT];
    if (!name_path(rel, sizeof rel - 4, name)) return IMM_FALSE;
    std::size_t n = std::strlen(rel);
    for (Obj d = *searched; is_pair(d); d = cdr(d)) {
        static const char* const suffixes[] = {".sld", ".scm"};
        for (const char* suffix : suffixes) {
            std::memcpy(rel + n, suffix, 5);
            char buf[LIBRARY_PATH_LIMIT];
            if (join_path(buf, car(d), rel, long(n + 4)) && access(buf, R_OK) == 0) {
                *found_in = car(d);
                return make_string_from_cstr(buf);
            }
        }
    }
    return IMM_FALSE;
}

// ---- include and include-ci ----

// (include "file" ...): (begin form ...) of the files' forms, each found
// beside the file being read or run.
static Obj expand_include_with(Obj x, bool fold, const char* who) {
    Obj form = strip_syntax(x);
    if (list_length(form) < 2) signal_error(x, ERR_ARG1, who);
    for (Obj l = cdr(form); is_pair(l); l = cdr(l))
        if (!is_string(car(l))) signal_error(car(l), ERR_ARG1, who);
    Obj file = current_source_file();
    ListBuilder b;
    add_elem(b, FORM_BEGIN);
    for (Obj l = cdr(form); is_pair(l); l = cdr(l))
        for (Obj f = read_source_forms(path_beside(file, car(l)), fold, who); is_pair(f); f = cdr(f))
            add_elem(b, car(car(f)));
    return b.head;
}

static Obj expand_include(Obj x, Obj, Obj) { return expand_include_with(x, false, "include"); }
static Obj expand_include_ci(Obj x, Obj, Obj) { return expand_include_with(x, true, "include-ci"); }

void init_library_files() {
    define_builtin_syntax("include", expand_include);
    define_builtin_syntax("include-ci", expand_include_ci);
}
