// Libraries: define-library, import, and the scope a library keeps.
//
// Globals are the value cells of symbols and code is memoized to point at
// them, so a library's scope is made by renaming. When a library is first
// imported, each name its body defines at its top level becomes a private
// symbol of the same name (entered in no table), and each name it imports
// from another library becomes that library's private symbol; the body is
// renamed so, in place, and then runs at top level. A macro it exports
// expands into those private names, which mean the library's bindings
// wherever the macro is used. A name the body neither defines nor imports
// from a library of files is the global one: the standard libraries and
// the SRFIs are built in, and their names are the global names.
//
// A program's own names are not renamed. An import at top level binds an
// unbound name to an import record of the library's private symbol, and
// the first lookup of the name memoizes the private symbol's cell: a
// global reference costs what it did, and a set! the library makes of a
// variable it exports is seen. A name that holds a value already takes
// the binding's value instead, since code may have memoized its own cell.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../data/data.h"
#include "../io/io.h"
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"

// The (scheme NAME) libraries of R7RS-small.
static const char* const scheme_libraries[] = {
    "base", "case-lambda", "char", "complex", "cxr", "eval", "file", "inexact", "lazy",
    "load", "process-context", "r5rs", "read", "repl", "time", "write", nullptr,
};

// The (srfi N) libraries whose procedures and forms kav has.
static const long srfi_libraries[] = {1, 2, 6, 8, 9, 23, 26, 39, 48, 64, 69, 87, 0};

static Obj sym_only, sym_except, sym_prefix, sym_rename, sym_scheme, sym_srfi;
static Obj sym_export, sym_import, sym_include, sym_include_ci, sym_include_decls, sym_cond_expand;
static Obj sym_define_library, sym_define_syntax, sym_define_values, sym_define_record_type;

// The state of this file, a collection root.
enum LibrarySlot : long {
    LIBS_REGISTRY,  // every library defined, as records below
    LIBS_LOADING,   // the names of the libraries whose bodies are being readied, innermost first
    LIBS_PRIVATES,  // every private symbol made: code refers to them through global references only
    LIBS_SLOTS,
};
static Obj libraries_vector = 0;

// A library: a vector of these fields.
enum LibraryField : long {
    LIB_NAME,
    LIB_STATE,    // fixnum: LIB_DEFINED, LIB_READYING or LIB_READY
    LIB_DECLARED, // the exports declared, as (internal . external)
    LIB_IMPORTS,  // the import sets, in order
    LIB_BODY,     // the body's forms, each (form file . line)
    LIB_EXPORTS,  // once ready: (external binding . library name) for each export
    LIB_FILE,     // the file it was read from, or #f
    LIB_ROOT,     // the directory its imports are looked for in first
    LIB_FIELDS,
};
enum LibraryState : long { LIB_DEFINED, LIB_READYING, LIB_READY };

static Obj slot(long i) { return vector_elements(libraries_vector)[i]; }
static void set_slot(long i, Obj v) { vector_store(libraries_vector, i, v); }
static Obj field(Obj lib, long i) { return vector_elements(lib)[i]; }

static bool symbol_is(Obj sym, const char* name) {
    return is_symbol_cell(sym) && std::strcmp(string_chars(symbol_name(sym)), name) == 0;
}

// Whether name, a proper list, names a library kav provides.
static bool known_library(Obj name) {
    if (list_length(name) != 2) return false;
    Obj head = car(name), part = car(cdr(name));
    if (head == sym_scheme) {
        for (const char* const* l = scheme_libraries; *l; ++l)
            if (symbol_is(part, *l)) return true;
        return false;
    }
    if (head == sym_srfi && is_fixnum(part)) {
        for (const long* n = srfi_libraries; *n; ++n)
            if (fixnum_value(part) == *n) return true;
    }
    return false;
}

// A library name: a list of symbols and exact non-negative integers.
static bool is_library_name(Obj name) {
    if (!is_pair(name) || list_length(name) < 1) return false;
    for (Obj l = name; is_pair(l); l = cdr(l))
        if (!is_symbol_cell(car(l)) && !(is_fixnum(car(l)) && fixnum_value(car(l)) >= 0)) return false;
    return true;
}

static bool same_name(Obj a, Obj b) {
    for (; is_pair(a) && is_pair(b); a = cdr(a), b = cdr(b))
        if (car(a) != car(b)) return false;
    return a == b;
}

// An identifier in an export or an import set; the special forms' names count.
static bool is_identifier(Obj x) { return is_symbol(x) && x != FORM_DOT; }

// An error object whose report shows the irritants in full, however long.
[[noreturn]] static void library_error_list(const char* message, Obj irritants, const char* who) {
    Obj text = make_string_from_cstr(message);
    raise_object(make_condition(COND_USER, text, irritants, who, 0, nullptr, IMM_UNDEFINED));
}

[[noreturn]] static void library_error(const char* message, Obj datum, const char* who) {
    library_error_list(message, cons(datum, IMM_EMPTY_LIST), who);
}

[[noreturn]] static void malformed(Obj set, const char* who) { library_error("malformed import set", set, who); }

// ---- the registry ----

static Obj find_library(Obj name) {
    for (Obj l = slot(LIBS_REGISTRY); is_pair(l); l = cdr(l))
        if (same_name(field(car(l), LIB_NAME), name)) return car(l);
    return 0;
}

static void forget_library(Obj lib) {
    ListBuilder b;
    for (Obj l = slot(LIBS_REGISTRY); is_pair(l); l = cdr(l))
        if (car(l) != lib) add_elem(b, car(l));
    set_slot(LIBS_REGISTRY, b.head);
}

// A symbol cell named as sym, entered in no table, unbound.
static Obj private_symbol(Obj sym) {
    Cell* c = new_cell();
    fill_typed_cell(c, symbol_name(sym) + TC_SYMBOL_TAG, IMM_UNDEFINED);
    Obj p = make_obj(c);
    set_slot(LIBS_PRIVATES, cons(p, slot(LIBS_PRIVATES)));
    return p;
}

// ---- define-library ----

// What the declarations of one library gather.
struct Declarations {
    ListBuilder declared, imports, body;
    Obj file;
    long line;   // for forms whose own line is not known
    bool lines;  // the lines of the forms were kept as they were read
};

static void take_exports(Obj d, Declarations& s) {
    for (Obj l = cdr(d); is_pair(l); l = cdr(l)) {
        Obj e = car(l);
        if (is_identifier(e)) {
            add_elem(s.declared, cons(e, e));
        } else if (list_length(e) == 3 && car(e) == sym_rename && is_identifier(car(cdr(e))) &&
                   is_identifier(car(cdr(cdr(e))))) {
            add_elem(s.declared, cons(car(cdr(e)), car(cdr(cdr(e)))));
        } else {
            library_error("malformed export", e, "define-library");
        }
    }
}

static Obj included_forms(Obj d, bool fold, Obj file);

// The forms of a begin declaration; an include among them stands for its
// files' forms at once, so that they are renamed with the body.
static void take_forms(Obj forms, Declarations& s) {
    for (Obj l = forms; is_pair(l); l = cdr(l)) {
        Obj f = car(l);
        if (is_pair(f) && (car(f) == sym_include || car(f) == sym_include_ci) && list_length(f) >= 2) {
            for (Obj i = included_forms(f, car(f) == sym_include_ci, s.file); is_pair(i); i = cdr(i)) add_elem(s.body, car(i));
            continue;
        }
        long line = s.lines && is_pair(f) ? list_line(f) : 0;
        add_elem(s.body, cons(f, cons(s.file, make_fixnum(line ? line : s.line))));
    }
}

static void take_declarations(Obj decls, Declarations& s);

static Obj included_forms(Obj d, bool fold, Obj file) {
    ListBuilder b;
    for (Obj l = cdr(d); is_pair(l); l = cdr(l)) {
        if (!is_string(car(l))) library_error("malformed library declaration", d, "define-library");
        for (Obj f = read_source_forms(path_beside(file, car(l)), fold, "include"); is_pair(f); f = cdr(f))
            add_elem(b, car(f));
    }
    return b.head;
}

static void take_declaration(Obj d, Declarations& s) {
    const char* who = "define-library";
    if (!is_pair(d) || list_length(d) < 1) library_error("unknown library declaration", d, who);
    Obj h = car(d);
    if (h == sym_export) {
        take_exports(d, s);
    } else if (h == sym_import) {
        for (Obj l = cdr(d); is_pair(l); l = cdr(l)) add_elem(s.imports, car(l));
    } else if (h == FORM_BEGIN) {
        take_forms(cdr(d), s);
    } else if (h == sym_include || h == sym_include_ci) {
        if (list_length(d) < 2) library_error("malformed library declaration", d, who);
        for (Obj f = included_forms(d, h == sym_include_ci, s.file); is_pair(f); f = cdr(f)) add_elem(s.body, car(f));
    } else if (h == sym_include_decls) {
        if (list_length(d) < 2) library_error("malformed library declaration", d, who);
        for (Obj f = included_forms(d, false, s.file); is_pair(f); f = cdr(f)) take_declaration(car(car(f)), s);
    } else if (h == sym_cond_expand) {
        for (Obj l = cdr(d); is_pair(l); l = cdr(l)) {
            Obj cl = car(l);
            if (!is_pair(cl) || list_length(cl) < 1) library_error("malformed library declaration", d, who);
            if (car(cl) == FORM_ELSE || feature_requirement_holds(car(cl), d)) {
                take_declarations(cdr(cl), s);
                return;
            }
        }
    } else {
        library_error("unknown library declaration", d, who);
    }
}

static void take_declarations(Obj decls, Declarations& s) {
    check_stack("define-library");
    for (Obj l = decls; is_pair(l); l = cdr(l)) take_declaration(car(l), s);
}

// Registers the library (define-library name declaration ...) read from
// file (a string, or #f), replacing one of the same name.
static void define_library(Obj form, Obj file, Obj root, long line, bool lines) {
    if (list_length(form) < 2 || !is_library_name(car(cdr(form)))) signal_error(form, ERR_ARG1, "define-library");
    Obj name = car(cdr(form));
    if (known_library(name)) library_error("a built-in library cannot be defined again", name, "define-library");
    Declarations s;
    s.file = file;
    s.line = line;
    s.lines = lines;
    take_declarations(cdr(cdr(form)), s);
    Obj lib = alloc_vector(LIB_FIELDS, IMM_FALSE, "define-library");
    vector_store(lib, LIB_NAME, name);
    vector_store(lib, LIB_STATE, make_fixnum(LIB_DEFINED));
    vector_store(lib, LIB_DECLARED, s.declared.head);
    vector_store(lib, LIB_IMPORTS, s.imports.head);
    vector_store(lib, LIB_BODY, s.body.head);
    vector_store(lib, LIB_EXPORTS, IMM_EMPTY_LIST);
    vector_store(lib, LIB_FILE, file);
    vector_store(lib, LIB_ROOT, root);
    if (Obj old = find_library(name)) forget_library(old);
    set_slot(LIBS_REGISTRY, cons(lib, slot(LIBS_REGISTRY)));
}

// What defining a file's libraries or running a body leaves to put back:
// the load position (path . line).
static void leave_position(Obj saved) {
    set_load_pathname_value(car(saved));
    input_line_number = fixnum_value(cdr(saved));
}
static int position_wind = register_host_wind({nullptr, leave_position});

static Obj saved_position() { return cons(load_pathname_value(), make_fixnum(input_line_number)); }

// Defines the libraries of (root form ...): each form read from a file,
// as (form path . line), must be a define-library.
static Obj define_file_libraries(Obj root_forms) {
    for (Obj f = cdr(root_forms); is_pair(f); f = cdr(f)) {
        Obj form = car(car(f)), path = car(cdr(car(f)));
        if (!is_pair(form) || car(form) != sym_define_library) library_error("not a library definition", form, "import");
        set_load_pathname_value(path);
        input_line_number = fixnum_value(cdr(cdr(car(f))));
        define_library(form, path, car(root_forms), input_line_number, true);
    }
    return IMM_UNSPECIFIED;
}

// Reads the file of a library, found in the directory root.
static void load_library_file(Obj path, Obj root, const char* who) {
    enter_r7rs_mode();  // a library's text is read as R7RS's
    Obj forms = read_source_forms(path, false, who);
    host_dynamic_wind(position_wind, saved_position(), define_file_libraries, cons(root, forms));
}

// ---- the names an import set gives ----

// The library an import set takes its names from.
static Obj set_library_name(Obj set) {
    while (!is_library_name(set)) set = car(cdr(set));
    return set;
}

static bool is_set_form(Obj set) {
    Obj head = car(set);
    return (head == sym_only || head == sym_except || head == sym_prefix || head == sym_rename) && is_pair(cdr(set)) &&
           is_pair(car(cdr(set)));
}

static void ready_library(Obj lib);

// Writes the library name in buf for a message.
static void format_name(char* buf, std::size_t cap, Obj name) {
    std::size_t n = 0;
    buf[n++] = '(';
    for (Obj l = name; is_pair(l) && n + 2 < cap; l = cdr(l)) {
        int k = is_fixnum(car(l)) ? std::snprintf(buf + n, cap - n, "%ld", fixnum_value(car(l)))
                                  : std::snprintf(buf + n, cap - n, "%s", string_chars(symbol_name(car(l))));
        n = k < 0 ? n : n + std::size_t(k);
        if (n + 2 >= cap) n = cap - 2;
        if (is_pair(cdr(l))) buf[n++] = ' ';
    }
    buf[n++] = ')';
    buf[n < cap ? n : cap - 1] = 0;
}

[[noreturn]] static void unknown_library(Obj name, Obj searched, const char* who) {
    char text[480], lib[200];
    format_name(lib, sizeof lib, name);
    Obj rel = library_relative_path(name);
    std::snprintf(text, sizeof text, "unknown library %s: no %s.sld or .scm in", lib,
                  is_string(rel) ? string_chars(rel) : "");
    library_error_list(text, searched, who);
}

// The library name of a user's library, found, read and readied for an
// importer whose libraries are looked for in dir first.
static Obj library_for(Obj name, Obj dir, const char* who) {
    Obj lib = find_library(name);
    if (!lib) {
        Obj searched = IMM_EMPTY_LIST, root = IMM_FALSE;
        Obj path = find_library_file(name, dir, &searched, &root);
        if (path == IMM_FALSE) unknown_library(name, searched, who);
        load_library_file(path, root, who);
        lib = find_library(name);
        if (!lib) library_error_list("file does not define the library", cons2(path, name, IMM_EMPTY_LIST), who);
    }
    ready_library(lib);
    return lib;
}

// Checks an import set, reading and readying the libraries it names.
static void check_import_set(Obj set, Obj dir, const char* who) {
    check_stack(who);
    if (!is_pair(set) || list_length(set) < 1) malformed(set, who);
    if (!is_set_form(set)) {
        if (!is_library_name(set)) malformed(set, who);
        if (known_library(set)) return;
        if (car(set) == sym_scheme || car(set) == sym_srfi) library_error("unknown library", set, who);
        library_for(set, dir, who);
        return;
    }
    Obj head = car(set), inner = car(cdr(set)), rest = cdr(cdr(set));
    if (head == sym_prefix) {
        if (list_length(rest) != 1 || !is_symbol_cell(car(rest))) malformed(set, who);
    } else if (head == sym_rename) {
        if (list_length(rest) < 0) malformed(set, who);
        for (Obj l = rest; is_pair(l); l = cdr(l)) {
            Obj p = car(l);
            if (list_length(p) != 2 || !is_identifier(car(p)) || !is_identifier(car(cdr(p)))) malformed(set, who);
        }
    } else {
        if (list_length(rest) < 0) malformed(set, who);
        for (Obj l = rest; is_pair(l); l = cdr(l))
            if (!is_identifier(car(l))) malformed(set, who);
    }
    check_import_set(inner, dir, who);
}

static Obj identifier_text(Obj id) {
    if (is_form_marker(id)) return make_string_from_cstr(special_names[marker_index(id)]);
    return symbol_name(id);
}

// Whether the global name is bound to something a standard library gives.
static bool global_name(Obj id) {
    if (is_form_marker(id)) return true;
    Obj v = symbol_value(id);
    return v != IMM_UNDEFINED && !is_record_of(v, REC_IMPORT);
}

// Every bound global name, each as (name name . library).
static Obj every_global_name(Obj libname) {
    Obj l = IMM_EMPTY_LIST;
    const Obj* buckets = vector_elements(symbol_table);
    for (long b = 0; b < vector_length(symbol_table); ++b)
        for (Obj s = buckets[b]; is_cell(s); s = cdr(s)) {
            Obj x = car(s);
            if (is_symbol_cell(x) && global_name(x)) l = cons(cons(x, cons(x, libname)), l);
        }
    return l;
}

static Obj entry_named(Obj entries, Obj id) {
    for (Obj l = entries; is_pair(l); l = cdr(l))
        if (car(car(l)) == id) return car(l);
    return 0;
}

// ---- a table of names, for one walk at a time ----
// Open addressing on the name's address, from a name to its entry in a
// list that keeps both alive; the arrays are kept for the next use, so a
// jump out of a walk leaks nothing. Without memory for them, the walks
// search the lists instead.
struct NameTable {
    Obj* keys;  // 0: a free slot
    Obj* values;
    std::size_t cap, used;
    bool failed;
};
static NameTable names = {nullptr, nullptr, 0, 0, false};

static std::size_t name_slot(Obj key, std::size_t cap) { return std::size_t((key >> 3) * 0x9E3779B97F4A7C15ull >> 20) & (cap - 1); }

static void names_clear() {
    for (std::size_t i = 0; i < names.cap; ++i) names.keys[i] = 0;
    names.used = 0;
    names.failed = false;
}

// The entry of key, 0 when it has none.
static Obj names_find(Obj key) {
    if (names.cap == 0) return 0;
    for (std::size_t i = name_slot(key, names.cap);; i = (i + 1) & (names.cap - 1)) {
        if (names.keys[i] == key) return names.values[i];
        if (names.keys[i] == 0) return 0;
    }
}

static void names_grow() {
    std::size_t n = names.cap ? 2 * names.cap : 256;
    auto* k = static_cast<Obj*>(std::calloc(n, sizeof(Obj)));
    auto* v = static_cast<Obj*>(std::calloc(n, sizeof(Obj)));
    if (!k || !v) {
        std::free(k);
        std::free(v);
        names.failed = true;
        return;
    }
    for (std::size_t i = 0; i < names.cap; ++i) {
        if (!names.keys[i]) continue;
        std::size_t j = name_slot(names.keys[i], n);
        while (k[j]) j = (j + 1) & (n - 1);
        k[j] = names.keys[i];
        v[j] = names.values[i];
    }
    std::free(names.keys);
    std::free(names.values);
    names.keys = k;
    names.values = v;
    names.cap = n;
}

// Enters key with its entry unless it has one.
static void names_put(Obj key, Obj entry) {
    if (names.failed) return;
    if (2 * (names.used + 1) > names.cap) names_grow();
    if (names.failed) return;
    std::size_t i = name_slot(key, names.cap);
    while (names.keys[i] && names.keys[i] != key) i = (i + 1) & (names.cap - 1);
    if (names.keys[i]) return;
    names.keys[i] = key;
    names.values[i] = entry;
    ++names.used;
}

// The entry named id among entries, which the table holds unless it failed.
static Obj entry_in(Obj entries, Obj id) { return names.failed ? entry_named(entries, id) : names_find(id); }

[[noreturn]] static void not_exported(Obj id, Obj set, const char* who) {
    library_error_list("not exported by", cons2(set_library_name(set), id, IMM_EMPTY_LIST), who);
}

// The names a checked import set gives, each as (name binding . library),
// binding being the symbol whose cell holds it. *open tells whether the
// set gives every global name as itself, as a standard library does.
static Obj set_names(Obj set, bool* open, const char* who) {
    check_stack(who);
    if (!is_set_form(set)) {
        *open = find_library(set) == 0;
        if (*open) return IMM_EMPTY_LIST;
        return field(find_library(set), LIB_EXPORTS);
    }
    Obj head = car(set), inner = car(cdr(set)), rest = cdr(cdr(set));
    Obj names = set_names(inner, open, who);
    Obj libname = set_library_name(set);
    ListBuilder b;
    if (head == sym_only) {
        for (Obj l = rest; is_pair(l); l = cdr(l)) {
            Obj e = entry_named(names, car(l));
            if (!e && *open && global_name(car(l))) e = cons(car(l), cons(car(l), libname));
            if (!e) not_exported(car(l), set, who);
            add_elem(b, e);
        }
        *open = false;
        return b.head;
    }
    if (head == sym_except) {
        for (Obj l = rest; is_pair(l); l = cdr(l))
            if (!entry_named(names, car(l)) && !(*open && global_name(car(l)))) not_exported(car(l), set, who);
        for (Obj l = names; is_pair(l); l = cdr(l))
            if (memv(car(car(l)), rest) == IMM_FALSE) add_elem(b, car(l));
        return b.head;
    }
    if (head == sym_prefix) {
        if (*open) names = every_global_name(libname);
        *open = false;
        Obj p = symbol_name(car(rest));
        for (Obj l = names; is_pair(l); l = cdr(l)) {
            Obj t = identifier_text(car(car(l)));
            long n = string_length(p), k = string_length(t);
            char buf[512];
            if (n + k >= long(sizeof buf)) library_error("name too long", car(car(l)), who);
            std::memcpy(buf, string_chars(p), std::size_t(n));
            std::memcpy(buf + n, string_chars(t), std::size_t(k));
            add_elem(b, cons(intern(buf, n + k), cdr(car(l))));
        }
        return b.head;
    }
    // rename: each (from to) pair
    for (Obj l = rest; is_pair(l); l = cdr(l)) {
        Obj from = car(car(l));
        if (*open && is_special(from)) library_error("a special form cannot be renamed", from, who);
        if (!entry_named(names, from) && !(*open && global_name(from))) {
            if (*open) library_error("not a global binding, cannot rename", from, who);
            not_exported(from, set, who);
        }
    }
    for (Obj l = names; is_pair(l); l = cdr(l)) {
        Obj e = car(l), to = car(e);
        for (Obj r = rest; is_pair(r); r = cdr(r))
            if (car(car(r)) == car(e)) to = car(cdr(car(r)));
        add_elem(b, to == car(e) ? e : cons(to, cdr(e)));
    }
    if (*open)
        for (Obj r = rest; is_pair(r); r = cdr(r))
            if (!entry_named(names, car(car(r)))) add_elem(b, cons(car(cdr(car(r))), cons(car(car(r)), libname)));
    return b.head;
}

[[noreturn]] static void conflict(Obj name, Obj lib1, Obj lib2, const char* who) {
    library_error_list("two different bindings imported under one name:", cons(name, cons2(lib1, lib2, IMM_EMPTY_LIST)),
                       who);
}

// The names of all the sets, (name binding . library) each, a name given
// twice with different bindings refused; *open when any set is open.
static Obj names_of_sets(Obj sets, bool* open, Obj start, const char* who) {
    Obj all = start;
    *open = false;
    names_clear();
    for (Obj l = all; is_pair(l); l = cdr(l)) names_put(car(car(l)), car(l));
    for (Obj s = sets; is_pair(s); s = cdr(s)) {
        bool o = false;
        for (Obj l = set_names(car(s), &o, who); is_pair(l); l = cdr(l)) {
            Obj e = car(l);
            if (Obj old = entry_in(all, car(e))) {
                if (car(cdr(old)) != car(cdr(e))) conflict(car(e), cdr(cdr(old)), cdr(cdr(e)), who);
                continue;
            }
            all = cons(e, all);
            names_put(car(e), e);
        }
        *open = *open || o;
    }
    return all;
}

// ---- renaming a body in place ----

struct Renaming {
    Obj map;   // (name binding . library) entries
    bool open; // a name not in the map stands for itself
    Obj file;  // the library's file, beside which its includes are read, or #f
};

static Obj renamed(Obj s, Renaming& r) {
    if (Obj e = entry_in(r.map, s)) return car(cdr(e));
    if (r.open || !is_symbol_cell(s) || is_alias(s)) return s;
    // a name the environment does not give is unbound there, and a
    // definition there binds it there alone
    Obj p = private_symbol(s);
    r.map = cons(cons(s, cons(p, IMM_FALSE)), r.map);
    names_put(s, car(r.map));
    return p;
}

static void rename_code(Obj x, Renaming& r);

// Renames the expression in the car of cell.
static void rename_at(Obj cell, Renaming& r) {
    Obj e = car(cell);
    if (is_symbol(e)) {
        Obj n = renamed(e, r);
        if (n != e) set_car(cell, n);
    } else if (is_pair(e)) {
        rename_code(e, r);
    }
}

// Renames every element of the list x, and a symbol ending it.
static void rename_elements(Obj x, Renaming& r) {
    Obj slow = x;
    for (long steps = 0;; ++steps) {
        rename_at(x, r);
        Obj next = cdr(x);
        if (is_symbol_cell(next)) {
            Obj n = renamed(next, r);
            if (n != next) set_cdr(x, n);
            return;
        }
        if (!is_pair(next)) return;
        x = next;
        if (steps & 1) slow = cdr(slow);
        if (x == slow) return;  // circular: every cell has been seen
    }
}

// The unquoted parts of the quasiquote template in the car of cell.
static void rename_template(Obj cell, long depth, Renaming& r) {
    Obj t = car(cell);
    if (is_vector(t)) {  // each element through a cell of its own
        for (long i = 0; i < vector_length(t); ++i) {
            Obj c = cons(vector_elements(t)[i], IMM_EMPTY_LIST);
            rename_template(c, depth, r);
            if (car(c) != vector_elements(t)[i]) vector_store(t, i, car(c));
        }
        return;
    }
    if (!is_pair(t)) return;
    check_stack("import");
    Obj h = car(t);
    if ((h == FORM_UNQUOTE || h == FORM_UNQUOTE_SPLICING) && is_pair(cdr(t))) {
        if (depth == 1) rename_at(cdr(t), r);
        else rename_template(cdr(t), depth - 1, r);
        return;
    }
    if (h == FORM_QUASIQUOTE && is_pair(cdr(t))) {
        rename_template(cdr(t), depth + 1, r);
        return;
    }
    Obj slow = t;
    for (long steps = 0; is_pair(t); t = cdr(t), ++steps) {
        if (car(t) == FORM_UNQUOTE && is_pair(cdr(t))) {  // a dotted ,x
            if (depth == 1) rename_at(cdr(t), r);
            return;
        }
        rename_template(t, depth, r);
        if (steps & 1) slow = cdr(slow);
        if (steps > 0 && cdr(t) == slow) return;
    }
}

static void rename_code(Obj x, Renaming& r) {
    check_stack("import");
    Obj h = car(x);
    if (h == FORM_QUOTE) return;
    if ((h == sym_include || h == sym_include_ci) && is_string(r.file) && renamed(h, r) == h && list_length(x) >= 2) {
        // an include inside a library's code: its forms are renamed with the body
        ListBuilder b;
        for (Obj f = included_forms(x, h == sym_include_ci, r.file); is_pair(f); f = cdr(f)) add_elem(b, car(car(f)));
        bool outer = defer_interrupts();
        set_car(x, FORM_BEGIN);
        set_cdr(x, b.head);
        allow_interrupts(outer);
        if (!is_pair(cdr(x))) return;
    }
    if (h == FORM_QUASIQUOTE) {
        if (is_pair(cdr(x))) rename_template(cdr(x), 1, r);
        return;
    }
    if (h == FORM_CASE && is_pair(cdr(x))) {  // the clauses' data stay as they are
        rename_at(cdr(x), r);
        for (Obj l = cdr(cdr(x)); is_pair(l); l = cdr(l))
            if (is_pair(car(l)) && is_pair(cdr(car(l)))) rename_elements(cdr(car(l)), r);
        return;
    }
    rename_elements(x, r);
}

// ---- a library's own definitions ----

static void add_name(Obj n, ListBuilder& defined) {
    if (!is_symbol_cell(n) || is_alias(n)) return;
    if (names.failed) {
        if (memv(n, defined.head) != IMM_FALSE) return;
    } else if (names_find(n)) {
        return;
    }
    add_elem(defined, n);
    names_put(n, n);
}

// The names the body form x defines at the library's top level.
static void scan_definitions(Obj x, ListBuilder& defined) {
    if (!is_pair(x)) return;
    check_stack("define-library");
    Obj h = car(x), o = cdr(x);
    if (h == FORM_BEGIN) {
        for (; is_pair(o); o = cdr(o)) scan_definitions(car(o), defined);
        return;
    }
    if (!is_pair(o)) return;
    if (h == FORM_DEFINE) {
        Obj t = car(o);
        while (is_pair(t)) t = car(t);
        add_name(t, defined);
    } else if (h == sym_define_syntax) {
        add_name(car(o), defined);
    } else if (h == sym_define_values) {
        Obj f = car(o);
        for (; is_pair(f); f = cdr(f)) add_name(car(f), defined);
        add_name(f, defined);
    } else if (h == sym_define_record_type && is_pair(cdr(o))) {
        add_name(car(o), defined);
        Obj c = car(cdr(o));
        add_name(is_pair(c) ? car(c) : c, defined);
        Obj rest = cdr(cdr(o));
        if (!is_pair(rest)) return;
        add_name(car(rest), defined);
        for (Obj f = cdr(rest); is_pair(f); f = cdr(f))
            if (is_pair(car(f)))
                for (Obj a = cdr(car(f)); is_pair(a); a = cdr(a)) add_name(car(a), defined);
    }
}

// ---- readying a library: its body renamed and run, once ----

static Obj run_body(Obj body) {
    for (; is_pair(body); body = cdr(body)) {
        Obj e = car(body);
        if (is_string(car(cdr(e)))) set_load_pathname_value(car(cdr(e)));
        input_line_number = fixnum_value(cdr(cdr(e)));
        if (is_cell(car(e))) eval_expr(car(e), IMM_EMPTY_LIST);
    }
    return IMM_UNSPECIFIED;
}

[[noreturn]] static void import_cycle(Obj lib) {
    Obj cycle = cons(field(lib, LIB_NAME), IMM_EMPTY_LIST);
    for (Obj l = slot(LIBS_LOADING); is_pair(l); l = cdr(l)) {
        cycle = cons(car(l), cycle);
        if (same_name(car(l), field(lib, LIB_NAME))) break;
    }
    library_error_list("libraries import each other in a cycle:", cycle, "import");
}

static Obj ready_body(Obj lib) {
    Obj name = field(lib, LIB_NAME);
    Obj imports = field(lib, LIB_IMPORTS);
    for (Obj l = imports; is_pair(l); l = cdr(l)) check_import_set(car(l), field(lib, LIB_ROOT), "import");
    bool open = false;
    Obj imported = names_of_sets(imports, &open, IMM_EMPTY_LIST, "import");
    // the names the body defines, each once; they hide the imported ones
    names_clear();
    ListBuilder own;
    for (Obj l = field(lib, LIB_BODY); is_pair(l); l = cdr(l)) scan_definitions(car(car(l)), own);
    Obj map = IMM_EMPTY_LIST;
    for (Obj l = own.head; is_pair(l); l = cdr(l)) map = cons(cons(car(l), cons(private_symbol(car(l)), name)), map);
    for (Obj l = imported; is_pair(l); l = cdr(l))
        if (!(names.failed ? memv(car(car(l)), own.head) != IMM_FALSE : names_find(car(car(l)))) &&
            car(cdr(car(l))) != car(car(l)))
            map = cons(car(l), map);
    names_clear();
    for (Obj l = map; is_pair(l); l = cdr(l)) names_put(car(car(l)), car(l));
    Renaming r{map, true, field(lib, LIB_FILE)};
    for (Obj l = field(lib, LIB_BODY); is_pair(l); l = cdr(l))
        if (is_pair(car(car(l)))) rename_code(car(car(l)), r);
    ListBuilder exports;
    for (Obj l = field(lib, LIB_DECLARED); is_pair(l); l = cdr(l)) {
        Obj internal = car(car(l)), external = cdr(car(l));
        Obj e = entry_in(map, internal);
        Obj binding = e ? car(cdr(e)) : internal;
        if (!is_symbol_cell(binding)) library_error_list("cannot export the special form", cons2(internal, name, IMM_EMPTY_LIST), "import");
        add_elem(exports, cons(external, cons(binding, e ? cdr(cdr(e)) : name)));
    }
    host_dynamic_wind(position_wind, saved_position(), run_body, field(lib, LIB_BODY));
    for (Obj l = exports.head; is_pair(l); l = cdr(l)) {
        Obj b = car(cdr(car(l)));
        if (symbol_value(imported_binding(b)) == IMM_UNDEFINED)
            library_error_list("exports a name it does not define:", cons2(name, car(car(l)), IMM_EMPTY_LIST), "import");
    }
    vector_store(lib, LIB_EXPORTS, exports.head);
    vector_store(lib, LIB_STATE, make_fixnum(LIB_READY));
    return IMM_UNSPECIFIED;
}

// A library whose readying an error or a continuation leaves is forgotten,
// so that the next import reads it afresh.
static void leave_readying(Obj lib) {
    Obj l = slot(LIBS_LOADING);
    if (is_pair(l)) set_slot(LIBS_LOADING, cdr(l));
    if (field(lib, LIB_STATE) != make_fixnum(LIB_READY)) {
        vector_store(lib, LIB_STATE, make_fixnum(LIB_DEFINED));
        forget_library(lib);
    }
}
static int readying_wind = register_host_wind({nullptr, leave_readying});

static void ready_library(Obj lib) {
    Obj state = field(lib, LIB_STATE);
    if (state == make_fixnum(LIB_READY)) return;
    if (state == make_fixnum(LIB_READYING)) import_cycle(lib);
    vector_store(lib, LIB_STATE, make_fixnum(LIB_READYING));
    set_slot(LIBS_LOADING, cons(field(lib, LIB_NAME), slot(LIBS_LOADING)));
    host_dynamic_wind(readying_wind, lib, ready_body, lib);
}

// ---- import at top level ----

static Obj make_import(Obj binding, Obj libname) {
    Obj r = make_record(REC_IMPORT, 2, IMM_FALSE);
    record_field_set(r, 0, binding);
    record_field_set(r, 1, libname);
    return r;
}

// A name the top level holds imported from a library other than the one of e.
static void check_top_name(Obj e, const char* who) {
    Obj name = car(e);
    if (!is_symbol_cell(name) || !is_symbol_cell(car(cdr(e)))) return;
    Obj v = symbol_value(name);
    Obj b = imported_binding(car(cdr(e)));
    // a library defined again replaces what the name held of it
    if (is_record_of(v, REC_IMPORT) && record_field(v, 0) != b && !same_name(record_field(v, 1), cdr(cdr(e))))
        conflict(name, record_field(v, 1), cdr(cdr(e)), who);
}

// Binds the name of e to its binding, unless it stands for itself.
static void bind_top_name(Obj e) {
    Obj name = car(e);
    if (!is_symbol_cell(name) || !is_symbol_cell(car(cdr(e)))) return;  // a special form's name stays the form
    Obj b = imported_binding(car(cdr(e)));
    if (b == name) return;
    Obj v = symbol_value(name);
    if (v == IMM_UNDEFINED || is_record_of(v, REC_IMPORT)) set_symbol_value(name, make_import(b, cdr(cdr(e))));
    else set_symbol_value(name, symbol_value(b));
}

// Every set is checked, and its libraries readied, before any name is
// bound, so an import that fails binds nothing; only then does the mode change.
static void import_sets(Obj sets, const char* who) {
    if (!is_pair(slot(LIBS_LOADING))) forget_list_lines();
    Obj dir = directory_of(current_source_file());
    for (Obj l = sets; is_pair(l); l = cdr(l)) check_import_set(car(l), dir, who);
    bool open = false;
    Obj names = names_of_sets(sets, &open, IMM_EMPTY_LIST, who);
    for (Obj l = names; is_pair(l); l = cdr(l)) check_top_name(car(l), who);
    for (Obj l = names; is_pair(l); l = cdr(l)) bind_top_name(car(l));
    enter_r7rs_mode();
}

static Obj expand_import(Obj x, Obj, Obj) {
    Obj form = strip_syntax(x);
    if (list_length(form) < 0) signal_error(x, ERR_ARG1, "import");
    import_sets(cdr(form), "import");
    return cons(FORM_BEGIN, IMM_EMPTY_LIST);
}

// (define-library name declaration ...) registers the library; its body
// runs when it is first imported.
static Obj expand_define_library(Obj x, Obj, Obj) {
    Obj form = strip_syntax(x);
    enter_r7rs_mode();
    Obj file = current_source_file();
    define_library(form, file, directory_of(file), input_line_number, false);
    return cons(FORM_BEGIN, IMM_EMPTY_LIST);
}

// ---- environments of import sets ----

Obj import_set_bindings(Obj sets, bool* open) {
    Obj dir = directory_of(current_source_file());
    for (Obj l = sets; is_pair(l); l = cdr(l)) check_import_set(car(l), dir, "environment");
    return names_of_sets(sets, open, IMM_EMPTY_LIST, "environment");
}

Obj rename_for_environment(Obj code, Obj* map, bool open) {
    names_clear();
    for (Obj l = *map; is_pair(l); l = cdr(l)) names_put(car(car(l)), car(l));
    Renaming r{*map, open, IMM_FALSE};
    if (is_symbol(code)) code = renamed(code, r);
    else if (is_pair(code)) rename_code(code, r);
    *map = r.map;
    return code;
}

bool library_available(Obj name) {
    if (known_library(name)) return true;
    if (!is_library_name(name)) return false;
    if (find_library(name)) return true;
    Obj searched = IMM_EMPTY_LIST, root = IMM_FALSE;
    return find_library_file(name, directory_of(current_source_file()), &searched, &root) != IMM_FALSE;
}

static Obj r7rs_mode_p() { return make_bool(r7rs_mode); }

static void print_import(Obj r, std::FILE* f, bool) {
    print_text("#[import ", f);
    print_obj(record_field(r, 0), f, false);
    std::fputc(']', f);
}

static const PrimEntry<PK_ARGS0> library_args0[] = {
    {"r7rs-mode?", r7rs_mode_p},
    {nullptr, nullptr},
};

static Obj intern_name(const char* name) { return intern(name, long(std::strlen(name))); }

void init_libraries() {
    register_primitives(library_args0);
    define_builtin_syntax("import", expand_import);
    define_builtin_syntax("define-library", expand_define_library);
    record_printers[REC_IMPORT] = print_import;
    Obj v = alloc_vector(LIBS_SLOTS, IMM_EMPTY_LIST, "libraries");
    libraries_vector = v;
    add_root(&libraries_vector);
    sym_only = intern_name("only");
    sym_except = intern_name("except");
    sym_prefix = intern_name("prefix");
    sym_rename = intern_name("rename");
    sym_scheme = intern_name("scheme");
    sym_srfi = intern_name("srfi");
    sym_export = intern_name("export");
    sym_import = intern_name("import");
    sym_include = intern_name("include");
    sym_include_ci = intern_name("include-ci");
    sym_include_decls = intern_name("include-library-declarations");
    sym_cond_expand = intern_name("cond-expand");
    sym_define_library = intern_name("define-library");
    sym_define_syntax = intern_name("define-syntax");
    sym_define_values = intern_name("define-values");
    sym_define_record_type = intern_name("define-record-type");
    init_library_files();
}
