// The symbol table: symbols unique by name, the special-form markers among
// them, and the symbol primitives.
#include "../eval/eval.h"
#include "../toplevel/toplevel.h"
#include "storage.h"

const char* const special_names[SPECIAL_COUNT] = {
    "and", "begin", "case", "cond", "define", "do", "if", "lambda", "let", "let*",
    "letrec", "or", "quote", "set!", "quasiquote", "defined?", "=>", "else", "unquote",
    "unquote-splicing", ".", "#f", "#t", "#[undefined]", "#[eof]", "()", "#[unspecified]"};

unsigned symbol_hash(const char* bytes, long len) {
    unsigned h = 0;
    for (long i = 0; i < len; ++i) h = (((h * 17) & 0xFFFF) ^ static_cast<unsigned char>(bytes[i])) % SYMBOL_TABLE_SIZE;
    return h;
}

static Obj& bucket(unsigned h) { return vector_elements(symbol_table)[h]; }

static bool name_matches(Obj entry, const char* bytes, long len) {
    if (is_form_marker(entry)) {
        const char* name = special_names[marker_index(entry)];
        return long(std::strlen(name)) == len && std::memcmp(name, bytes, std::size_t(len)) == 0;
    }
    Obj name = symbol_name(entry);
    if (string_length(name) != len) return false;
    const char* s = string_chars(name);
    for (long i = len - 1; i >= 0; --i)
        if (s[i] != bytes[i]) return false;
    return true;
}

// Makes a symbol cell for a name string and pushes it on its bucket.
static Obj add_symbol(Obj name, unsigned h) {
    Cell* c = new_cell();
    bool outer = defer_interrupts();
    c->car = name + TC_SYMBOL_TAG;
    c->cdr = IMM_UNDEFINED;
    Obj sym = make_obj(c);
    bucket(h) = cons(sym, bucket(h));
    allow_interrupts(outer);
    return sym;
}

Obj intern(const char* bytes, long len) {
    unsigned h = symbol_hash(bytes, len);
    for (Obj l = bucket(h); is_cell(l); l = cdr(l))
        if (name_matches(car(l), bytes, len)) return car(l);
    Obj name = make_string_from(bytes, len);
    return add_symbol(name, h);
}

// Built-in names get their own copy of the text: a program may change a
// symbol's name string, and constant text cannot be written.
Obj intern_builtin_name(const char* name) {
    long len = long(std::strlen(name));
    Obj str = make_string_from(name, len);
    return add_symbol(str, symbol_hash(name, len));
}

void enter_form_names() {
    for (int k = int(FORM_MARKER_COUNT) - 1; k >= 0; --k) {
        const char* name = special_names[k];
        unsigned h = symbol_hash(name, long(std::strlen(name)));
        bucket(h) = cons(special_immediate(unsigned(k)), bucket(h));
    }
}

static Obj symbol_p(Obj x) { return make_bool(is_symbol(x)); }

static Obj symbol_to_string(Obj x) {
    if (is_form_marker(x)) return make_string_from_cstr(special_names[marker_index(x)]);
    if (!is_symbol_cell(x)) signal_error(x, ERR_ARG1, "symbol->string");
    return symbol_name(x);
}

static Obj string_to_symbol(Obj s) {
    if (!is_string(s)) signal_error(s, ERR_ARG1, "string->symbol");
    Obj sym = intern(string_chars(s), string_length(s));
    keep_alive(s);
    return sym;
}

static const Prim1Entry symbol_args1[] = {
    {"symbol?", symbol_p},
    {"symbol->string", symbol_to_string},
    {"string->symbol", string_to_symbol},
    {nullptr, nullptr},
};

void register_symbol_primitives() { register_primitives(symbol_args1, PK_ARGS1); }
