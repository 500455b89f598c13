// Where procedures come from: the reader notes the file and line of every
// lambda (and procedure define and named let) it reads from a file being
// loaded, keyed by cells every closure made from it holds: its formals
// list when that is a list, else the cells of its body. After an error the
// active calls are looked up here; nothing of this runs in the eval loop,
// and a program that never errs pays only at reading.
#include <cstdlib>

#include "../storage/signal.h"
#include "../storage/storage.h"
#include "internal.h"
#include "io.h"

// Fields of the vector, a collection root, that holds this file's state.
enum PlaceSlot : long {
    PLACES_PORT,       // the port being loaded, or #f
    PLACES_FILE,       // its file name, or #f: then no lambda is noted
    PLACES_LAST_TRACE, // the backtrace of the last error
    PLACES_SLOTS,
};
static Obj* slots = nullptr;

// Fields of a place: a vector (name file line).
enum PlaceField : long { PLACE_NAME, PLACE_FILE, PLACE_LINE, PLACE_FIELDS };

// The table from key cells to places. It holds its keys weakly: after
// marking, a collection drops the entries whose key died (before the cell
// can come back as another) and keeps the places of the others, so loading
// a file again and again keeps no procedure the program dropped. A dropped
// entry leaves a tombstone, which lookups pass over.
struct PlaceEntry {
    Obj key;
    Obj place;
    bool by_frame;  // key is a formals list
};
static PlaceEntry* table = nullptr;
static std::size_t table_size = 0, table_used = 0, table_live = 0;
inline constexpr Obj PLACE_TOMBSTONE = 1;  // no cell's address

static std::size_t slot_of(Obj key, std::size_t size) { return std::size_t((key >> 4) * 0x9E3779B97F4A7C15ull) & (size - 1); }

static const PlaceEntry* find(Obj key) {
    if (!table) return nullptr;
    for (std::size_t i = slot_of(key, table_size);; i = (i + 1) & (table_size - 1)) {
        if (table[i].key == key) return &table[i];
        if (table[i].key == 0) return nullptr;
    }
}

// Rebuilds the table with room for twice its live entries, tombstones left out.
static void rebuild_table() {
    std::size_t n = 1024;
    while (n < 4 * (table_live + 1)) n *= 2;
    auto* t = static_cast<PlaceEntry*>(std::calloc(n, sizeof(PlaceEntry)));
    if (!t) return;  // the places are a help only
    for (std::size_t i = 0; i < table_size; ++i) {
        if (table[i].key == 0 || table[i].key == PLACE_TOMBSTONE) continue;
        std::size_t j = slot_of(table[i].key, n);
        while (t[j].key) j = (j + 1) & (n - 1);
        t[j] = table[i];
    }
    std::free(table);
    table = t;
    table_size = n;
    table_used = table_live;
}

static void put(Obj key, Obj place, bool by_frame) {
    if (2 * (table_used + 1) > table_size) rebuild_table();
    if (2 * (table_used + 1) > table_size) return;
    std::size_t i = slot_of(key, table_size);
    while (table[i].key && table[i].key != key) i = (i + 1) & (table_size - 1);
    if (!table[i].key) {
        ++table_used;
        ++table_live;
    }
    table[i] = {key, place, by_frame};
}

// After marking: the entries whose key died go; the live ones keep their place.
static void forget_dead_places() {
    for (std::size_t i = 0; i < table_size; ++i) {
        Obj key = table[i].key;
        if (key == 0 || key == PLACE_TOMBSTONE) continue;
        if (gc_is_live(key)) {
            gc_keep(table[i].place);
        } else {
            table[i].key = PLACE_TOMBSTONE;
            table[i].place = IMM_FALSE;
            --table_live;
        }
    }
}

Obj begin_noting_places(Obj port, Obj file) {
    Obj previous = cons(slots[PLACES_PORT], slots[PLACES_FILE]);
    slots[PLACES_PORT] = port;
    slots[PLACES_FILE] = file;
    return previous;
}

void end_noting_places(Obj previous) {
    slots[PLACES_PORT] = car(previous);
    slots[PLACES_FILE] = cdr(previous);
}

bool notes_places_of(Obj port) { return slots && port == slots[PLACES_PORT] && is_string(slots[PLACES_FILE]); }

bool is_loading(Obj port) { return slots && port == slots[PLACES_PORT]; }

static void add_place(Obj formals, Obj body, Obj name, long line) {
    Obj place = alloc_vector(PLACE_FIELDS, IMM_FALSE, "read");
    vector_store(place, PLACE_NAME, name);
    vector_store(place, PLACE_FILE, slots[PLACES_FILE]);
    vector_store(place, PLACE_LINE, make_fixnum(line));
    if (is_pair(formals)) {
        put(formals, place, true);
        return;
    }
    for (Obj b = body; is_pair(b); b = cdr(b)) {
        put(b, place, false);
        if (is_pair(car(b))) put(car(b), place, false);
    }
}

// The place noted for the lambda form x, if any.
static Obj place_of_lambda(Obj x) {
    if (!is_pair(x) || car(x) != FORM_LAMBDA || !is_pair(cdr(x))) return 0;
    Obj formals = car(cdr(x));
    const PlaceEntry* e = find(is_pair(formals) ? formals : cdr(cdr(x)));
    return e ? e->place : 0;
}

void note_place(Obj x, long line) {
    Obj head = car(x);
    Obj o = cdr(x);
    if (!is_pair(o)) return;
    if (head == FORM_LAMBDA) {
        add_place(car(o), cdr(o), IMM_FALSE, line);
    } else if (head == FORM_DEFINE) {
        Obj target = car(o);
        if (is_pair(target) && is_symbol_cell(car(target))) {
            add_place(cdr(target), cdr(o), car(target), line);
        } else if (is_symbol_cell(target) && is_pair(cdr(o))) {
            if (Obj p = place_of_lambda(car(cdr(o)))) vector_store(p, PLACE_NAME, target);
        }
    } else if (head == FORM_LET && is_symbol_cell(car(o)) && is_pair(cdr(o))) {
        // a named let's procedure takes its first binding as its formals
        Obj bindings = car(cdr(o));
        add_place(is_pair(bindings) ? car(bindings) : IMM_EMPTY_LIST, cdr(cdr(o)), car(o), line);
    }
}

// ---- finding a closure's place ----

// The place noted for the lambda that made the closure proc, or 0: by its
// formals list when that is a list, else by the cells of its body.
static Obj place_of(Obj proc) {
    Obj code = closure_code(proc);
    Obj formals = car(code);
    if (is_pair(formals)) {
        const PlaceEntry* e = find(formals);
        return e && e->by_frame ? e->place : 0;
    }
    int steps = 0;
    for (Obj b = cdr(code); is_pair(b) && steps < 8; b = cdr(b), ++steps)
        if (const PlaceEntry* e = find(b)) return e->by_frame ? 0 : e->place;
    return 0;
}

Obj closure_place(Obj proc) {
    if (!slots || table_live == 0 || !is_closure(proc)) return IMM_FALSE;
    Obj p = place_of(proc);
    return p ? p : IMM_FALSE;
}

Obj& last_backtrace() { return slots[PLACES_LAST_TRACE]; }

void print_backtrace(Obj trace, std::FILE* f) {
    for (; is_pair(trace); trace = cdr(trace)) {
        Obj t = car(trace);
        print_text(";   in ", f);
        print_obj(car(t), f, false);
        if (is_string(car(cdr(t)))) {
            print_text(" at ", f);
            print_obj(car(cdr(t)), f, false);
            std::fputc(':', f);
            print_obj(car(cdr(cdr(t))), f, false);
        }
        std::fputc('\n', f);
    }
}

// The vector of this file's state, a collection root.
static Obj places_vector = 0;

void init_places() {
    Obj v = alloc_vector(PLACES_SLOTS, IMM_FALSE, "places");
    vector_store(v, PLACES_LAST_TRACE, IMM_EMPTY_LIST);
    places_vector = v;
    add_root(&places_vector);
    slots = vector_elements_for_stores(v);  // a root: walked at every collection
    add_after_marking(forget_dead_places);
}
