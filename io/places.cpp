// Where procedures come from: the reader notes the file and line of every
// lambda (and procedure define and named let) it reads from a file being
// loaded, keyed by cells the evaluator will hold while the procedure runs.
// After an error, the stack is searched for those cells: the frames of
// the active procedures, innermost first. Nothing of this runs in the eval
// loop; a program that never errs pays only at reading.
//
// A procedure whose formals are a list is known by its frame: the
// environment cell on the stack whose frame's formals are (or end in) that
// list. Any other (a thunk, a rest-only list) is known by its body's cells,
// which the evaluator holds while it evaluates them.
#include <cstdlib>
#include <cstring>

#include "../storage/signal.h"
#include "../storage/storage.h"
#include "internal.h"
#include "io.h"

// Fields of the vector, a collection root, that holds this file's state.
enum PlaceSlot : long {
    PLACES_ALL,        // every place and its keys: (info formals body . rest)
    PLACES_PORT,       // the port being loaded whose lambdas are noted, or #f
    PLACES_FILE,       // its file name
    PLACES_LAST_TRACE, // the backtrace of the last error
    PLACES_SLOTS,
};
static Obj* slots = nullptr;

// Fields of a place: a vector (name file line).
enum PlaceField : long { PLACE_NAME, PLACE_FILE, PLACE_LINE, PLACE_FIELDS };

// The table from key cells to places; the keys stay alive in PLACES_ALL,
// so no address is reused while it is here.
struct PlaceEntry {
    Obj key;
    Obj place;
    bool by_frame;  // key is a formals list
};
static PlaceEntry* table = nullptr;
static std::size_t table_size = 0, table_used = 0;

static std::size_t slot_of(Obj key, std::size_t size) { return std::size_t((key >> 4) * 0x9E3779B97F4A7C15ull) & (size - 1); }

static const PlaceEntry* find(Obj key) {
    if (!table) return nullptr;
    for (std::size_t i = slot_of(key, table_size);; i = (i + 1) & (table_size - 1)) {
        if (table[i].key == key) return &table[i];
        if (table[i].key == 0) return nullptr;
    }
}

static void put(Obj key, Obj place, bool by_frame) {
    if (2 * (table_used + 1) > table_size) {
        std::size_t n = table_size ? 2 * table_size : 1024;
        auto* t = static_cast<PlaceEntry*>(std::calloc(n, sizeof(PlaceEntry)));
        if (!t) return;  // the places are a help only
        for (std::size_t i = 0; i < table_size; ++i) {
            if (!table[i].key) continue;
            std::size_t j = slot_of(table[i].key, n);
            while (t[j].key) j = (j + 1) & (n - 1);
            t[j] = table[i];
        }
        std::free(table);
        table = t;
        table_size = n;
    }
    std::size_t i = slot_of(key, table_size);
    while (table[i].key && table[i].key != key) i = (i + 1) & (table_size - 1);
    if (!table[i].key) ++table_used;
    table[i] = {key, place, by_frame};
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

bool notes_places_of(Obj port) { return slots && port == slots[PLACES_PORT]; }

static void add_place(Obj formals, Obj body, Obj name, long line) {
    Obj place = alloc_vector(PLACE_FIELDS, IMM_FALSE, "read");
    vector_store(place, PLACE_NAME, name);
    vector_store(place, PLACE_FILE, slots[PLACES_FILE]);
    vector_store(place, PLACE_LINE, make_fixnum(line));
    slots[PLACES_ALL] = cons(place, cons(formals, cons(body, slots[PLACES_ALL])));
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

// ---- the search ----

// The place of the frame whose environment is the word w, or 0.
static Obj frame_place(Obj w) {
    if (!is_pair(w) || !is_pair(car(w))) return 0;
    int steps = 0;
    // internal defines put their names before the formals
    for (Obj c = car(car(w)); is_pair(c) && steps < 256; c = cdr(c), ++steps)
        if (const PlaceEntry* e = find(c)) return e->by_frame ? e->place : 0;
    return 0;
}

// A frame's cells are held in its own words and, through the registers its
// callees save, in deeper frames too; so an activation is placed by the
// highest word that holds its cell, and frames are ordered by that. The
// search ends a few activations past the tenth, once the outer frames begin.
// The stack is read word by word, red zones and all.
__attribute__((noinline, no_sanitize("address"))) Obj backtrace_from_stack() {
    if (!slots || table_used == 0) return IMM_EMPTY_LIST;
    char* here = static_cast<char*>(__builtin_frame_address(0));
    char* top = static_cast<char*>(stack_start_ptr);
    if (here >= top || here < stack_limit - (64 << 10)) return IMM_EMPTY_LIST;  // not the interpreter's stack
    struct Found {
        Obj key;  // the environment cell, or the place of a body
        Obj place;
        const Obj* last;
    };
    constexpr int MAX_FOUND = TRACE_LIMIT + 4;
    Found found[MAX_FOUND];
    int n = 0;
    const Obj* w = reinterpret_cast<const Obj*>(reinterpret_cast<Obj>(here) & ~Obj(7));
    const Obj* end = reinterpret_cast<const Obj*>(top);
    for (long scanned = 0; w < end && n < MAX_FOUND && scanned < TRACE_SCAN_WORDS; ++w, ++scanned) {
        Obj v = *w;
        if ((v & 15) != 0 || v == 0) continue;
        Obj key = 0, place = 0;
        if (const PlaceEntry* e = find(v)) {
            if (e->by_frame) continue;
            key = place = e->place;
        } else if (heap_cell_containing(v) == v && (place = frame_place(v))) {
            key = v;
        } else {
            continue;
        }
        int i = 0;
        while (i < n && found[i].key != key) ++i;
        if (i == n) found[n++] = {key, place, w};
        else found[i].last = w;
    }
    // innermost first: by the highest word, an insertion sort of a few
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && found[j].last < found[j - 1].last; --j) {
            Found t = found[j];
            found[j] = found[j - 1];
            found[j - 1] = t;
        }
    Obj trace = IMM_EMPTY_LIST;
    for (int i = (n < TRACE_LIMIT ? n : TRACE_LIMIT) - 1; i >= 0; --i) {
        const Obj* f = vector_elements(found[i].place);
        Obj name = is_symbol_cell(f[PLACE_NAME]) ? f[PLACE_NAME] : FORM_LAMBDA;
        trace = cons(cons(name, cons(f[PLACE_FILE], cons(f[PLACE_LINE], IMM_EMPTY_LIST))), trace);
    }
    return trace;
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
    vector_store(v, PLACES_ALL, IMM_EMPTY_LIST);
    vector_store(v, PLACES_LAST_TRACE, IMM_EMPTY_LIST);
    places_vector = v;
    add_root(&places_vector);
    slots = vector_elements_for_stores(v);  // a root: walked at every collection
}
