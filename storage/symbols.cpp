// The symbol table: symbols unique by name, the special-form markers among
// them, and the symbol procedures.
#include <cstdlib>

#include "internal.h"
#include "prims.h"
#include "signal.h"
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

static Obj bucket(unsigned h) { return vector_elements(symbol_table)[h]; }
static void set_bucket(unsigned h, Obj chain) { vector_store(symbol_table, h, chain); }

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

// ---- the name index ----
// The buckets are fixed in number and lengthen as programs intern more
// names, so a second, growing open-addressing index over the same entries
// answers most lookups. Interned symbols are never freed and stay
// reachable from the buckets, so the index (outside the heap) never holds
// the only reference. A hit is checked against the entry's current name; a miss
// falls back to the buckets.
static Obj* name_index = nullptr;
static std::size_t index_mask = 0;
static std::size_t index_count = 0;
// A miss is final while every entry is indexed (names cannot change); once
// the index could not grow, misses walk the bucket too.
static bool index_exact = true;

static std::size_t name_hash(const char* bytes, long len) {
    std::uint64_t h = 1469598103934665603ull;
    for (long i = 0; i < len; ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return std::size_t(h ^ (h >> 29));
}

static void entry_name(Obj entry, const char** bytes, long* len) {
    if (is_form_marker(entry)) {
        *bytes = special_names[marker_index(entry)];
        *len = long(std::strlen(*bytes));
    } else {
        *bytes = string_chars(symbol_name(entry));
        *len = string_length(symbol_name(entry));
    }
}

static void index_place(Obj* table, std::size_t mask, Obj entry) {
    const char* b;
    long n;
    entry_name(entry, &b, &n);
    std::size_t i = name_hash(b, n) & mask;
    while (table[i]) i = (i + 1) & mask;
    table[i] = entry;
}

// Enters an entry (interrupts deferred by the caller); a later entry of the
// same name shadows the earlier one, as in the buckets.
static void index_add(Obj entry) {
    if (2 * (index_count + 1) > index_mask + 1) {
        std::size_t cap = index_mask ? 2 * (index_mask + 1) : NAME_INDEX_INITIAL;
        Obj* t = static_cast<Obj*>(std::calloc(cap, sizeof(Obj)));
        if (!t) {  // the buckets still find everything
            index_exact = false;
            return;
        }
        for (std::size_t i = 0; name_index && i <= index_mask; ++i)
            if (name_index[i]) index_place(t, cap - 1, name_index[i]);
        std::free(name_index);
        name_index = t;
        index_mask = cap - 1;
    }
    const char* b;
    long n;
    entry_name(entry, &b, &n);
    std::size_t i = name_hash(b, n) & index_mask;
    for (; name_index[i]; i = (i + 1) & index_mask) {
        if (name_matches(name_index[i], b, n)) {
            name_index[i] = entry;
            return;
        }
    }
    name_index[i] = entry;
    ++index_count;
}

static Obj index_find(const char* bytes, long len) {
    if (!name_index) return 0;
    for (std::size_t i = name_hash(bytes, len) & index_mask; name_index[i]; i = (i + 1) & index_mask)
        if (name_matches(name_index[i], bytes, len)) return name_index[i];
    return 0;
}

// Makes a symbol cell for a name string and pushes it on its bucket.
static Obj add_symbol(Obj name, unsigned h) {
    Cell* c = new_cell();
    bool outer = defer_interrupts();
    set_car(name, car(name) | STRING_SYMBOL_NAME);
    c->car = name + TC_SYMBOL_TAG;
    c->cdr = IMM_UNDEFINED;
    Obj sym = make_obj(c);
    set_bucket(h, cons(sym, bucket(h)));
    index_add(sym);
    allow_interrupts(outer);
    return sym;
}

Obj intern(const char* bytes, long len) {
    if (Obj hit = index_find(bytes, len)) return hit;
    unsigned h = symbol_hash(bytes, len);
    if (!index_exact || !name_index)
        for (Obj l = bucket(h); is_cell(l); l = cdr(l))
            if (name_matches(car(l), bytes, len)) return car(l);
    Obj name = make_string_from(bytes, len);
    return add_symbol(name, h);
}

// Built-in names get their own copy of the text, as every name does.
Obj intern_builtin_name(const char* name) {
    long len = long(std::strlen(name));
    Obj str = make_string_from(name, len);
    return add_symbol(str, symbol_hash(name, len));
}

void enter_form_names() {
    for (int k = int(FORM_MARKER_COUNT) - 1; k >= 0; --k) {
        const char* name = special_names[k];
        unsigned h = symbol_hash(name, long(std::strlen(name)));
        set_bucket(h, cons(special_immediate(unsigned(k)), bucket(h)));
        bool outer = defer_interrupts();
        index_add(special_immediate(unsigned(k)));
        allow_interrupts(outer);
    }
}

Obj errobj_symbol = IMM_UNDEFINED;

// errobj holds whatever the last error was about, so it names nothing.
Obj symbol_bound_to(Obj value) {
    Obj table = symbol_table;
    long n = vector_length(table);
    for (long h = 0; h < n; ++h)
        for (Obj l = vector_elements(table)[h]; is_pair(l); l = cdr(l))
            if (is_symbol_cell(car(l)) && car(l) != errobj_symbol && symbol_value(car(l)) == value)
                return car(l);
    return 0;
}

static Obj symbol_p(Obj x) { return make_bool(is_symbol(x)); }

static Obj symbol_to_string(Obj x) {
    if (is_form_marker(x)) return make_string_from_cstr(special_names[marker_index(x)]);
    if (!is_symbol_cell(x)) signal_error(x, ERR_ARG1, "symbol->string");
    return symbol_name(x);  // a symbol's name cannot be changed, so the index stays exact
}

static Obj string_to_symbol(Obj s) {
    check_string(s, ERR_ARG1, "string->symbol");
    Obj sym = intern(string_chars(s), string_length(s));
    keep_alive(s);
    return sym;
}

Obj all_same(Obj a, Obj b, Obj rest, bool (*is_kind)(Obj), const char* name) {
    if (!is_kind(a)) signal_error(a, ERR_ARG1, name);
    for (;;) {
        if (!is_kind(b)) signal_error(b, ERR_ARG2, name);
        if (b != a) return IMM_FALSE;
        if (!is_pair(rest)) return IMM_TRUE;
        b = car(rest);
        rest = cdr(rest);
    }
}

static bool is_symbol_obj(Obj x) { return is_symbol(x); }
static Obj symbol_eq_p(Obj a, Obj b, Obj rest) { return all_same(a, b, rest, is_symbol_obj, "symbol=?"); }

static const PrimEntry<PK_ARGS1> symbol_args1[] = {
    {"symbol?", symbol_p},
    {"symbol->string", symbol_to_string},
    {"string->symbol", string_to_symbol},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_REST> symbol_rest[] = {
    {"symbol=?", symbol_eq_p},
    {nullptr, nullptr},
};

void register_symbol_primitives() {
    register_primitives(symbol_args1);
    register_primitives(symbol_rest);
}
