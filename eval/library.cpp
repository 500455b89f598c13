// Libraries: import and define-library. Every library kav knows is built
// in and its bindings are the global ones, so an import checks its sets,
// binds the names a rename asks for, and turns on R7RS mode, which the
// first import or define-library of a session does.
#include <cstring>

#include "../data/data.h"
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
static Obj sym_export, sym_import;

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

// An error object whose report shows the datum in full, however long.
[[noreturn]] static void library_error(const char* message, Obj datum, const char* who) {
    Obj text = make_string_from_cstr(message);
    Obj irritants = cons(datum, IMM_EMPTY_LIST);
    raise_object(make_condition(COND_USER, text, irritants, who, 0, nullptr, IMM_UNDEFINED));
}

[[noreturn]] static void malformed(Obj set, const char* who) { library_error("malformed import set", set, who); }

static void check_identifiers(Obj l, Obj set, const char* who) {
    for (; is_pair(l); l = cdr(l))
        if (!is_symbol_cell(car(l))) malformed(set, who);
}

// (rename set (from to) ...): each to is bound to what from is bound to
// globally; a name that is bound to nothing there cannot be renamed.
static void bind_renames(Obj pairs, Obj set, const char* who) {
    for (Obj l = pairs; is_pair(l); l = cdr(l)) {
        Obj p = car(l);
        if (list_length(p) == 2 && is_special(car(p))) library_error("a special form cannot be renamed", car(p), who);
        if (list_length(p) != 2 || !is_symbol_cell(car(p)) || !is_symbol_cell(car(cdr(p)))) malformed(set, who);
    }
    for (Obj l = pairs; is_pair(l); l = cdr(l)) {
        Obj from = car(car(l));
        if (symbol_value(from) == IMM_UNDEFINED) library_error("not a global binding, cannot rename", from, who);
    }
    for (Obj l = pairs; is_pair(l); l = cdr(l)) symbol_value(car(cdr(car(l)))) = symbol_value(car(car(l)));
}

// Checks one import set; with bind, an import set already checked, binds
// the names its renames ask for, the innermost first.
static void check_import_set(Obj set, const char* who, bool bind) {
    check_stack(who);
    if (!is_pair(set) || list_length(set) < 1) malformed(set, who);
    Obj head = car(set);
    bool form = (head == sym_only || head == sym_except || head == sym_prefix || head == sym_rename) &&
                is_pair(cdr(set)) && is_pair(car(cdr(set)));
    if (!form) {
        if (!is_library_name(set)) malformed(set, who);
        if (!known_library(set)) library_error("unknown library", set, who);
        return;
    }
    Obj inner = car(cdr(set)), rest = cdr(cdr(set));
    if (head == sym_prefix) {
        if (list_length(rest) != 1) malformed(set, who);
        check_identifiers(rest, set, who);
    } else if (head != sym_rename) {
        check_identifiers(rest, set, who);
    }
    check_import_set(inner, who, bind);
    if (bind && head == sym_rename) bind_renames(rest, set, who);
}

// Every set is checked before any rename is bound, so a failed import
// changes nothing; only then does the mode change.
static void import_sets(Obj sets, const char* who) {
    for (Obj l = sets; is_pair(l); l = cdr(l)) check_import_set(car(l), who, false);
    for (Obj l = sets; is_pair(l); l = cdr(l)) check_import_set(car(l), who, true);
    enter_r7rs_mode();
}

static Obj expand_import(Obj x, Obj, Obj) {
    Obj form = strip_syntax(x);
    if (list_length(form) < 0) signal_error(x, ERR_ARG1, "import");
    import_sets(cdr(form), "import");
    return cons(FORM_BEGIN, IMM_EMPTY_LIST);
}

// (define-library name declaration ...): until libraries of their own
// exist, its imports are imports, its exports are passed over and its
// begin bodies are evaluated at top level.
static Obj expand_define_library(Obj x, Obj, Obj) {
    Obj form = strip_syntax(x);
    if (list_length(form) < 2 || !is_library_name(car(cdr(form)))) signal_error(x, ERR_ARG1, "define-library");
    for (Obj l = cdr(cdr(form)); is_pair(l); l = cdr(l)) {
        Obj d = car(l);
        if (!is_pair(d) || list_length(d) < 1 || !(car(d) == sym_export || car(d) == sym_import || car(d) == FORM_BEGIN))
            library_error("unknown library declaration", d, "define-library");
    }
    enter_r7rs_mode();
    Obj forms = IMM_EMPTY_LIST;  // the bodies' forms, last first
    for (Obj l = cdr(cdr(form)); is_pair(l); l = cdr(l)) {
        Obj d = car(l);
        if (car(d) == sym_import) import_sets(cdr(d), "define-library");
        else if (car(d) == FORM_BEGIN)
            for (Obj b = cdr(d); is_pair(b); b = cdr(b)) forms = cons(car(b), forms);
    }
    Obj e = IMM_EMPTY_LIST;
    for (; is_pair(forms); forms = cdr(forms)) e = cons(car(forms), e);
    return cons(FORM_BEGIN, e);
}

static Obj r7rs_mode_p() { return make_bool(r7rs_mode); }

static const PrimEntry<PK_ARGS0> library_args0[] = {
    {"r7rs-mode?", r7rs_mode_p},
    {nullptr, nullptr},
};

void init_libraries() {
    register_primitives(library_args0);
    define_builtin_syntax("import", expand_import);
    define_builtin_syntax("define-library", expand_define_library);
    sym_only = intern("only", 4);
    sym_except = intern("except", 6);
    sym_prefix = intern("prefix", 6);
    sym_rename = intern("rename", 6);
    sym_scheme = intern("scheme", 6);
    sym_srfi = intern("srfi", 4);
    sym_export = intern("export", 6);
    sym_import = intern("import", 6);
}
