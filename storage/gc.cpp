// The conservative mark-and-sweep collector. Roots are gc_roots, the saved
// registers and the machine stack up to stack_start_ptr. Marks live in a
// bitmap beside each segment; the sweep is lazy: allocation takes the
// unmarked cells in runs straight from the bitmaps, and a collection only
// releases the separate storage of the dead cells that own some.
#include <csetjmp>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "prims.h"
#include "signal.h"
#include "storage.h"

int verbose_level = 0;
long gc_time_total = 0;
void (*collection_hook)() = nullptr;
static void (*after_marking[AFTER_MARKING_LIMIT])();
static int after_marking_count = 0;

void add_after_marking(void (*fn)()) {
    if (after_marking_count == AFTER_MARKING_LIMIT) config_error("raise AFTER_MARKING_LIMIT", "");
    after_marking[after_marking_count++] = fn;
}
long decoded_body_bytes = 0;
long gc_cells_collected = 0;
long gc_malloc_collected = 0;
long gc_ports_collected = 0;
long gc_vector_words_marked = 0;
static long gc_start_time = 0;

long clock_ticks() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return long((double(ts.tv_sec) + double(ts.tv_nsec) / 1e9) * 18.2);
}

// ---- heap segments ----

// Past a few segments, a segment is found through a table keyed by units
// of address space: each unit names the lowest segment that meets it, and
// a unit meets one segment or two, seldom more.
static Obj* unit_keys = nullptr;  // unit number + 1; 0 for an empty slot
static int* unit_segments = nullptr;
static std::size_t unit_mask = 0;
static int unit_hash_shift = 64;
static bool unit_table_ok = false;

static inline std::size_t unit_slot(Obj unit) { return std::size_t((unit * 0x9E3779B97F4A7C15u) >> unit_hash_shift); }

// Rebuilt whenever a segment is entered; without memory for it the
// binary search serves.
static void build_unit_table() {
    unit_table_ok = false;
    if (hplims_used <= 2 * GC_UNIT_TABLE_FROM) return;
    std::size_t units = 0;
    for (int i = 0; i < hplims_used; i += 2) units += ((hplims[i + 1] - 1) >> GC_UNIT_SHIFT) - (hplims[i] >> GC_UNIT_SHIFT) + 1;
    int bits = 4;
    while ((std::size_t(1) << bits) < 2 * units) ++bits;
    std::size_t size = std::size_t(1) << bits;
    std::free(unit_keys);
    std::free(unit_segments);
    unit_keys = static_cast<Obj*>(std::calloc(size, sizeof(Obj)));
    unit_segments = static_cast<int*>(std::malloc(size * sizeof(int)));
    if (!unit_keys || !unit_segments) return;
    unit_mask = size - 1;
    unit_hash_shift = 64 - bits;
    for (int i = 0; i < hplims_used; i += 2) {
        for (Obj u = (hplims[i] >> GC_UNIT_SHIFT) + 1; u <= ((hplims[i + 1] - 1) >> GC_UNIT_SHIFT) + 1; ++u) {
            std::size_t h = unit_slot(u);
            while (unit_keys[h] && unit_keys[h] != u) h = (h + 1) & unit_mask;
            if (unit_keys[h]) continue;  // a lower segment meets it too
            unit_keys[h] = u;
            unit_segments[h] = i / 2;
        }
    }
    unit_table_ok = true;
}

// Index of the segment holding address w, or -1.
static inline int segment_of(Obj w) {
    if (unit_table_ok) {
        Obj u = (w >> GC_UNIT_SHIFT) + 1;
        std::size_t h = unit_slot(u);
        while (unit_keys[h] != u) {
            if (!unit_keys[h]) return -1;
            h = (h + 1) & unit_mask;
        }
        for (int s = unit_segments[h]; 2 * s < hplims_used && hplims[2 * s] <= w; ++s)
            if (w < hplims[2 * s + 1]) return s;
        return -1;
    }
    int lo = 0, hi = hplims_used / 2 - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (w < hplims[2 * mid]) hi = mid - 1;
        else if (w >= hplims[2 * mid + 1]) lo = mid + 1;
        else return mid;
    }
    return -1;
}

// ---- the bitmaps ----
// Each segment has two bitmaps of one bit per cell, marks then owners, in
// one block. The marks are those of the last collection: a cell whose bit
// is clear is free until the lazy sweep has passed it. A segment added
// since has every bit set, its cells being on the free list. The owners
// are the cells that hold separate storage (strings, vectors,
// continuations, bytevectors, flonum blocks, ports), whose storage a
// collection releases when it finds them dead.
std::uint64_t** segment_bitmaps = nullptr;

static inline long bitmap_words(long cells) { return (cells + 63) / 64; }

// Bits set in w, without the library routine the builtin may call.
static inline long bit_count(std::uint64_t w) {
    w -= (w >> 1) & 0x5555555555555555u;
    w = (w & 0x3333333333333333u) + ((w >> 2) & 0x3333333333333333u);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return long((w * 0x0101010101010101u) >> 56);
}
static inline long segment_cells(int s) { return long((hplims[2 * s + 1] - hplims[2 * s]) / sizeof(Cell)); }

std::uint64_t* new_segment_bitmaps(long cells) {
    long words = bitmap_words(cells);
    auto* bits = static_cast<std::uint64_t*>(std::malloc(std::size_t(2 * words) * sizeof(std::uint64_t)));
    if (!bits) return nullptr;
    std::memset(bits, 0xFF, std::size_t(words) * sizeof(std::uint64_t));
    std::memset(bits + words, 0, std::size_t(words) * sizeof(std::uint64_t));
    return bits;
}

// Segments found lately, by unit of address space: a direct-mapped cache
// in front of segment_of, since marking goes back and forth among them.
struct SegmentEntry {
    Obj first;
    Obj bytes;  // 0: empty
    std::uint64_t* marks;
    long words;  // of each bitmap: the owners follow the marks
};
static SegmentEntry segment_cache[GC_SEGMENT_CACHE_ENTRIES];

static inline SegmentEntry* cache_entry(Obj v) { return &segment_cache[(v >> GC_UNIT_SHIFT) & (GC_SEGMENT_CACHE_ENTRIES - 1)]; }

static bool cache_segment(SegmentEntry* e, Obj v) {
    int s = segment_of(v);
    if (s < 0) return false;
    e->first = hplims[2 * s];
    e->bytes = hplims[2 * s + 1] - e->first;
    e->marks = segment_bitmaps[s];
    e->words = bitmap_words(segment_cells(s));
    return true;
}

static SegmentEntry* last_entry = &segment_cache[0];

static SegmentEntry* other_entry(Obj v) {
    SegmentEntry* e = cache_entry(v);
    if (v - e->first >= e->bytes && !cache_segment(e, v)) return nullptr;
    return last_entry = e;
}

// The entry of v's segment, or null when v lies in no segment: most
// often the last one found.
static inline SegmentEntry* entry_of(Obj v) {
    SegmentEntry* e = last_entry;
    if (__builtin_expect(v - e->first >= e->bytes, 0)) return other_entry(v);
    return e;
}

// The word and bit of cell v, which lies in e's segment, among its marks.
static inline void bit_in(const SegmentEntry& e, Obj v, std::uint64_t*& word, std::uint64_t& bit) {
    long index = long((v - e.first) / sizeof(Cell));
    word = e.marks + (index >> 6);
    bit = std::uint64_t(1) << (index & 63);
}

// The same in v's own segment; false when v lies in no segment.
static inline bool locate(Obj v, std::uint64_t*& word, std::uint64_t& bit) {
    SegmentEntry* e = entry_of(v);
    if (!e) return false;
    bit_in(*e, v, word, bit);
    return true;
}

static inline bool is_marked(Obj v) {
    std::uint64_t* w;
    std::uint64_t bit;
    return !locate(v, w, bit) || (*w & bit);
}

// Marks v; true when it was marked already (or lies in no segment).
static inline bool test_and_mark(Obj v) {
    std::uint64_t* w;
    std::uint64_t bit;
    if (!locate(v, w, bit) || (*w & bit)) return true;
    *w |= bit;
    return false;
}

static inline bool owns_storage(Obj first) {
    unsigned tc = unsigned(first) & 0x7F;
    if (tc == TC_VECTOR || tc == TC_STRING || tc == TC_CONTINUATION) return true;
    unsigned ext = unsigned(first) & 0xFFFF;
    if (ext == TC_PORT || ext == TC_BYTEVECTOR || ext == TC_BIGNUM || ext == TC_RATNUM) return true;
    return ext == TC_FLONUM && ((first >> 16) & 0xFFFF) != FLO_SINGLE;
}

static inline void set_owner_bit(Obj cell) {
    SegmentEntry* e = entry_of(cell);
    if (!e) return;
    std::uint64_t* w;
    std::uint64_t bit;
    bit_in(*e, cell, w, bit);
    w[e->words] |= bit;
}

static inline void note_owner(Obj cell, Obj first) {
    if (owns_storage(first)) set_owner_bit(cell);
}

void fill_typed_cell(Cell* c, Obj first, Obj second) {
    bool outer = defer_interrupts();
    c->car = first;
    c->cdr = second;
    allow_interrupts(outer);
}

void fill_owner_cell(Cell* c, Obj first, Obj second) {
    bool outer = defer_interrupts();
    c->car = first;
    c->cdr = second;
    // Start-up's own cells are frozen for good; should the freeze fail,
    // their owners are found then.
    if (startup_over) set_owner_bit(make_obj(c));
    allow_interrupts(outer);
}

static __attribute__((noinline)) Obj new_block8_cell_slow(Obj first, const void* bytes, const char* name) {
    bool outer = defer_interrupts();  // until the cell owns its block
    void* block = take_kept_block8();
    if (!block) block = must_malloc(8, 8, name);
    std::memcpy(block, bytes, 8);
    Cell* c = new_cell();
    c->car = first;
    c->cdr = reinterpret_cast<Obj>(block);
    if (startup_over) set_owner_bit(make_obj(c));
    allow_interrupts(outer);
    return make_obj(c);
}

// Inexact arithmetic makes these at a great rate: when a kept block and a
// cell of the current run are at hand, no routine is called.
Obj new_block8_cell(Obj first, const void* bytes, const char* name) {
#if !defined(KAV_TEST_HOOKS) && !defined(KAV_GC_STRESS) && !defined(KAV_FUZZ)
    void* block = small_blocks[0];
    Obj c = alloc_next;
    const SegmentEntry* e = last_entry;
    if (__builtin_expect(block && c != alloc_stop && c - e->first < e->bytes && startup_over && !interrupts_deferred, 1)) {
        interrupts_deferred = 1;  // until the cell owns its block
        small_blocks[0] = *static_cast<void**>(block);
        --small_counts[0];
        std::memcpy(block, bytes, 8);
        alloc_next = c - sizeof(Cell);  // as new_cell takes it
        as_cell(c)->car = first;
        as_cell(c)->cdr = reinterpret_cast<Obj>(block);
        std::uint64_t* w;
        std::uint64_t bit;
        bit_in(*e, c, w, bit);
        w[e->words] |= bit;
        interrupts_deferred = 0;
        if (__builtin_expect(interrupt_pending, 0)) raise_interrupt();
        return c;
    }
#endif
    return new_block8_cell_slow(first, bytes, name);
}

static bool cell_is_free(Obj cell, int s);

// The owners among the cells made so far, whose bits start-up leaves
// unset (see fill_owner_cell): needed only when they are not frozen.
static void note_startup_owners() {
    for (int s = 0; s < hplims_used / 2; ++s)
        for (Obj c = hplims[2 * s]; c < hplims[2 * s + 1]; c += sizeof(Cell))
            if (!cell_is_free(c, s)) note_owner(c, car(c));
}

// ---- the lazy sweep ----
// The sweep goes down the segments from the highest and down each one,
// handing out the unmarked cells in runs: the order in which an eager
// sweep would have threaded them. Segments above sweep_segment and the
// cells above alloc_next in it are passed; the run is alloc_next down to
// above alloc_stop.
Obj alloc_next = 0;
Obj alloc_stop = 0;
static int sweep_segment = -1;
// In that segment: its first cell and marks, the bitmap word the sweep is
// in, and the free bits of that word it has not handed out yet.
static Obj sweep_first = 0;
static const std::uint64_t* sweep_marks = nullptr;
static long sweep_word = 0;
static std::uint64_t sweep_free = 0;

// Puts the sweep at the top of segment s; false when s < 0.
static bool enter_sweep_segment(int s) {
    sweep_segment = s;
    sweep_free = 0;
    sweep_word = 0;
    if (s < 0) {
        alloc_next = alloc_stop = 0;
        return false;
    }
    sweep_first = hplims[2 * s];
    sweep_marks = segment_bitmaps[s];
    sweep_word = bitmap_words(segment_cells(s)) - 1;
    sweep_free = ~sweep_marks[sweep_word];
    alloc_next = alloc_stop = hplims[2 * s + 1] - sizeof(Cell);
    return true;
}

static void restart_sweep() { enter_sweep_segment(hplims_used / 2 - 1); }

void note_segment_entered(int s) {
    if (s <= sweep_segment) ++sweep_segment;
    build_unit_table();
}

// Opens the next run of unmarked cells; false when the sweep has passed
// the whole heap. A run goes down to the next mark, across wholly free words.
static bool open_run() {
    while (!sweep_free) {
        if (sweep_word > 0) sweep_free = ~sweep_marks[--sweep_word];
        else if (!enter_sweep_segment(sweep_segment - 1)) return false;
    }
    std::uint64_t f = sweep_free;
    int hi = 63 - __builtin_clzll(f);
    long top = sweep_word * 64 + hi, lo;
    std::uint64_t held = ~f & ((std::uint64_t(1) << hi) - 1);
    if (held) {
        int b = 64 - __builtin_clzll(held);
        lo = sweep_word * 64 + b;
        sweep_free = f & ((std::uint64_t(1) << b) - 1);
    } else {
        sweep_free = 0;
        while (sweep_word > 0 && !sweep_marks[sweep_word - 1]) --sweep_word;
        lo = sweep_word * 64;
        if (sweep_word > 0) {  // the free top of the word below goes on with the run
            std::uint64_t marks = sweep_marks[--sweep_word];
            int t = __builtin_clzll(marks);
            lo -= t;
            sweep_free = ~marks & (~std::uint64_t(0) >> t);
        }
    }
    alloc_next = sweep_first + Obj(top) * sizeof(Cell);
    alloc_stop = sweep_first + Obj(lo) * sizeof(Cell) - sizeof(Cell);
    cells_allocated += std::uint32_t(top - lo + 1);
    return true;
}

static inline Cell* take_cell() {
    if (is_cell(freelist)) {
        Cell* c = as_cell(freelist);
        freelist = c->cdr;
        ++cells_allocated;
        return c;
    }
    if (!open_run()) return nullptr;
    Cell* c = as_cell(alloc_next);
    alloc_next -= sizeof(Cell);
    return c;
}

Cell* take_free_cell() {
    bool outer = defer_interrupts();
    Cell* c = take_cell();
    allow_interrupts(outer);
    return c;
}

Cell* next_free_cell() {
    bool outer = defer_interrupts();
    Cell* c = take_cell();
    allow_interrupts(outer);
    return c ? c : gc_for_new_cell();
}

// Whether the heap cell is free: on the free list, or unmarked and not yet
// passed by the sweep (then it may still hold what it held when it died).
static bool cell_is_free(Obj cell, int s) {
    if (car(cell) == TC_FREE) return true;
    if (s > sweep_segment || is_marked(cell)) return false;
    return s < sweep_segment || cell <= alloc_next;
}

// The free cells the sweep has not reached are given the free marker, as
// an eager sweep would have left them, so that a collection between two
// exhaustions finds every free cell marked free.
static void finish_sweep() {
    cells_allocated = cells_taken();  // the open run's rest is not taken
    for (int s = sweep_segment; s >= 0; --s) {
        Obj first = hplims[2 * s];
        Obj top = s == sweep_segment ? alloc_next : hplims[2 * s + 1] - sizeof(Cell);
        if (top < first) continue;
        const std::uint64_t* marks = segment_bitmaps[s];
        long last = long((top - first) / sizeof(Cell));
        for (long w = 0; w <= last >> 6; ++w) {
            std::uint64_t free_bits = ~marks[w];
            if (w == last >> 6) free_bits &= ~std::uint64_t(0) >> (63 - (last & 63));
            for (; free_bits; free_bits &= free_bits - 1)
                as_cell(first + Obj(w * 64 + __builtin_ctzll(free_bits)) * sizeof(Cell))->car = TC_FREE;
        }
    }
    enter_sweep_segment(-1);
}

// The cell of segment s that address w lies in.
static inline Obj cell_at(Obj w, int s) { return hplims[2 * s] + ((w - hplims[2 * s]) & ~Obj(sizeof(Cell) - 1)); }

// A live cell found by the stack scan (every free cell is marked free then).
static inline Obj live_cell_at(Obj w) {
    int s = segment_of(w);
    if (s < 0) return 0;
    Obj cell = cell_at(w, s);
    return car(cell) == TC_FREE ? 0 : cell;
}

Obj heap_cell_containing(Obj w) {
    int s = segment_of(w);
    if (s < 0) return 0;
    Obj cell = cell_at(w, s);
    return cell_is_free(cell, s) ? 0 : cell;
}

long heap_cell_index(Obj cell) {
    long base = 0;
    for (int i = 0; i < hplims_used; i += 2) {
        if (cell >= hplims[i] && cell < hplims[i + 1]) return base + long((cell - hplims[i]) / sizeof(Cell));
        base += long((hplims[i + 1] - hplims[i]) / sizeof(Cell));
    }
    return -1;
}

Obj heap_cell_at_index(long index) {
    if (index < 0) return 0;
    for (int i = 0; i < hplims_used; i += 2) {
        long n = long((hplims[i + 1] - hplims[i]) / sizeof(Cell));
        if (index < n) return hplims[i] + Obj(index) * sizeof(Cell);
        index -= n;
    }
    return 0;
}

// ---- roots beyond gc_roots ----
static Obj* extra_roots[EXTRA_ROOTS_MAX];
static int extra_root_count = 0;

void add_root(Obj* slot) {
    if (extra_root_count == EXTRA_ROOTS_MAX) signal_error(IMM_UNDEFINED, "too many roots", "add_root");
    extra_roots[extra_root_count++] = slot;
}

// ---- the start-up cells ----
// The cells made at start-up (the symbols with their names and values, the
// primitives, the symbol table) stay for the whole session. Start-up takes
// them in ascending order from its own segment (heap.cpp), so they form one
// range. Once that range is frozen, a collection neither marks nor sweeps
// it: it only scans the range's cells for references to newer cells, which
// keeps every cell a start-up cell refers to alive, however it was changed.
// Only the cells written since the last collection, and those that referred
// to newer cells then, need that scan: every store into a cell notes its
// cell in startup_range.written (note_store), and a collection clears the
// note of each cell it finds referring only to start-up cells.
StartupRange startup_range = {0, 0, nullptr};
#ifdef KAV_GC_STRESS
void (*watched_store_check)(const Obj* w) = nullptr;
#endif
static long collections = 0;

static inline bool is_startup_cell(Obj v) { return v - startup_range.lo < startup_range.bytes; }
static inline long startup_cell_count() { return long(startup_range.bytes / sizeof(Cell)); }
static inline Obj startup_cell(long index) { return startup_range.lo + Obj(index) * sizeof(Cell); }

// Strings, primitives, numbers, ports and bytevectors refer to no cell;
// pairs, symbols, closures and records refer only by their two words.
static bool refers_by_words(Obj first) { return !is_typed_first_word(first) || (first & 0xFFFF) == TC_RECORD; }

// Whether start-up has ended (the collection-stress build collects only after).
bool startup_over = false;

// Primitives are kept whether or not anything refers to them: those made
// outside the frozen range are listed, and marked by every collection.
static Obj* kept_cells = nullptr;
static long kept_count = 0;
static long kept_cap = 0;

void keep_cell(Obj cell) {
    if (kept_count == kept_cap)
        kept_cells = static_cast<Obj*>(grow_array(kept_cells, kept_cap, KEPT_CELLS_INITIAL, sizeof(Obj), "keep_cell"));
    kept_cells[kept_count++] = cell;
}

static bool is_primitive_cell(Obj c, int s) {
    Obj first = car(c);
    return is_typed_first_word(first) && is_primitive_code(unsigned(first) & 0x7F) && !cell_is_free(c, s);
}

// Start-up's primitives, found among the cells: kept for good when the
// freeze fails, marked by a collection during start-up.
static void each_startup_primitive(void (*f)(Obj)) {
    for (int s = 0; s < hplims_used / 2; ++s)
        for (Obj c = hplims[2 * s]; c < hplims[2 * s + 1]; c += sizeof(Cell))
            if (is_primitive_cell(c, s)) f(c);
}

// Without a freeze, the start-up segment becomes part of the heap proper.
static void keep_startup_segment() {
    each_startup_primitive(keep_cell);
    note_startup_owners();
    if (!startup_segment_first) return;
    heap_cells += long((startup_segment_end - startup_segment_first) / sizeof(Cell));
    startup_segment_first = startup_segment_end = 0;
}

static void freeze_range(Obj lo, Obj hi, bool cut);

// The used part of the start-up segment is frozen and its unused tail is
// cut off (the free list goes on in the heap proper); without that segment,
// the part of the first segment used so far. Nothing is frozen once a
// collection has run, since start-up's cells are then no longer one range.
void freeze_startup_cells() {
    startup_over = true;
    if (collections != 0 || !is_cell_pointer(freelist)) return keep_startup_segment();
    Obj lo, hi;
    bool in_startup = startup_segment_first && freelist >= startup_segment_first && freelist < startup_segment_end;
    if (in_startup) {
        lo = startup_segment_first, hi = freelist;
    } else if (!startup_segment_first && hplims_used == 2 && freelist >= hplims[0] && freelist < hplims[1]) {
        lo = hplims[0], hi = freelist;
    } else {
        return keep_startup_segment();
    }
    freeze_range(lo, hi, in_startup);
}

static void freeze_range(Obj lo, Obj hi, bool cut) {
    long cells = long((hi - lo) / sizeof(Cell));
    // Whole words of notes, so that a collection reads eight at a time;
    // every cell starts noted, and the first collection clears what it can.
    std::size_t note_bytes = std::size_t(cells + 7) & ~std::size_t(7);
    auto* written = static_cast<unsigned char*>(std::calloc(note_bytes, 1));
    if (!written) return keep_startup_segment();  // collections go on marking and sweeping them
    std::memset(written, 1, std::size_t(cells));
    bool outer = defer_interrupts();
    if (cut) {
        for (int i = 0; i < hplims_used; i += 2)
            if (hplims[i] == startup_segment_first) hplims[i + 1] = hi;
        freelist = heap_first_free;
    }
    startup_range.written = written;
    startup_range.lo = lo;
    startup_range.bytes = hi - lo;
    allow_interrupts(outer);
}

// ---- marking ----

// Explicit mark stack on the C heap, so deep nesting costs no machine stack.
static Obj* mark_stack = nullptr;
static long mark_top = 0;
static long mark_cap = 0;

static void grow_mark_stack() {
    mark_stack = static_cast<Obj*>(grow_array(mark_stack, mark_cap, MARK_STACK_INITIAL, sizeof(Obj), "gc_mark"));
}

static inline void push_mark(Obj p) {
    if (mark_top == mark_cap) grow_mark_stack();
    mark_stack[mark_top++] = p;
}

static void mark_region(const Obj* start, long count);

// A word found inside a cell: strings, flonums, ports, bytevectors and big
// exact numbers refer to nothing and are marked at once, marked cells are
// passed over, and only the rest goes on the mark stack.
__attribute__((always_inline)) static inline void mark_child(Obj v) {
    if (!is_cell_pointer(v)) {
        if (is_immediate(v)) return;
        push_mark(v);  // a stray global_ref: mark_one reports it
        return;
    }
    if (is_startup_cell(v)) return;
    std::uint64_t* w;
    std::uint64_t bit;
    if (!locate(v, w, bit) || (*w & bit)) return;
    Obj first = car(v);
    if (is_typed_first_word(first)) {
        unsigned ext = unsigned(first) & 0xFFFF;
        if ((first & 0x7F) == TC_STRING || ext == TC_FLONUM || ext == TC_PORT || ext == TC_BYTEVECTOR ||
            ext == TC_BIGNUM || ext == TC_RATNUM) {
            *w |= bit;
            return;
        }
    }
    push_mark(v);
}

// As mark_child, but a symbol (most cars of the symbol table's lists and
// of code) is marked at once with its name, and only its value may be pushed.
__attribute__((always_inline)) static inline void mark_child_or_symbol(Obj v) {
    if (is_cell_pointer(v)) {
        if (is_startup_cell(v)) return;
        Obj first = car(v);
        if ((first & 7) == TC_SYMBOL_TAG) {
            if (test_and_mark(v)) return;
            mark_child(first - TC_SYMBOL_TAG);
            mark_child(cdr(v));
            return;
        }
    }
    mark_child(v);
}

// Marks p and its cdr chain; marks or pushes the other branches. It keeps
// its own copy of a segment's bounds and marks, which stays good however
// the shared entries change, so that a chain costs no loads of them.
static void mark_one(Obj p) {
    SegmentEntry seg = *last_entry;
    for (;;) {
        if (is_immediate(p)) return;
        if (p & 1) signal_error(IMM_UNDEFINED, "rogue pointer in ", "heap");
        Cell* c = as_cell(p);
        Obj first = c->car;
        // A cell half filled when an interrupt jumped away may still hold
        // the free marker; the stack scan may keep it, and there is nothing
        // to mark. The start-up cells come marked (clear_marks).
        if (first == TC_FREE) return;
        if (__builtin_expect(p - seg.first >= seg.bytes, 0)) {
            SegmentEntry* e = other_entry(p);
            if (!e) return;
            seg = *e;
        }
        std::uint64_t* w;
        std::uint64_t bit;
        bit_in(seg, p, w, bit);
        if (*w & bit) return;
        *w |= bit;
        if (is_list_first_word(first)) {  // a pair or a code pair
            if (!(first & 1)) mark_child_or_symbol(first);  // a global_ref's symbol is reachable from the table
            p = c->cdr;
            continue;
        }
        if ((first & 7) == TC_CLOSURE_TAG || (first & 7) == TC_SYMBOL_TAG) {
            mark_child(first & ~Obj(7));  // the code cell or the name string: cells are 16-byte aligned
            p = c->cdr;
            continue;
        }
        unsigned tc = unsigned(first) & 0x7F;
        if (tc == TC_VECTOR) {
            long n = long((first & ~VECTOR_NO_CELLS) >> 8);
            gc_vector_words_marked += n;  // walked or not: the growth rule counts both
            if (first & VECTOR_NO_CELLS) return;
            Obj* e = reinterpret_cast<Obj*>(c->cdr);
            bool cells = false;
            for (long i = n - 1; i >= 0; --i) {
                if (is_immediate(e[i])) continue;
                cells = true;
                mark_child(e[i]);
            }
            if (!cells) c->car |= VECTOR_NO_CELLS;
            return;
        }
        if (tc == TC_CONTINUATION) {
            mark_region(reinterpret_cast<const Obj*>(c->cdr), continuation_block_words(p));
            return;
        }
        if (tc == TC_STRING || is_primitive_code(tc)) return;
        unsigned ext = unsigned(first) & 0xFFFF;
        if (ext == TC_RECORD) {  // only its fields vector to mark
            p = c->cdr;
            continue;
        }
        if (ext == TC_PORT || ext == TC_FLONUM || ext == TC_BYTEVECTOR || ext == TC_BIGNUM || ext == TC_RATNUM) return;
        signal_error(IMM_UNDEFINED, "unknown type in ", "gc_mark");
    }
}

// The owners of the root vectors write their slots directly, so these are
// walked at every collection whatever they held at the last one.
static void walk_root_vectors() {
    for (int i = 0; i < 8; ++i)
        if (is_vector(gc_roots[i])) set_car(gc_roots[i], car(gc_roots[i]) & ~VECTOR_NO_CELLS);
    for (int i = 0; i < extra_root_count; ++i)
        if (is_vector(*extra_roots[i])) set_car(*extra_roots[i], car(*extra_roots[i]) & ~VECTOR_NO_CELLS);
}

static void gc_mark(Obj p) {
    if (is_immediate(p)) return;
    push_mark(p);
    while (mark_top > 0) mark_one(mark_stack[--mark_top]);
}

bool gc_is_live(Obj cell) { return is_marked(cell); }
void gc_keep(Obj x) {
    if (is_cell_pointer(x) && !is_marked(x)) gc_mark(x);
}

// Marks what the start-up cell c refers to beyond the start-up cells;
// false when it refers to nothing there, so that its note can go. A
// symbol's name and a global_ref's symbol are start-up cells or reached
// from the table, and their tags keep them from looking like cell pointers.
static bool mark_from_startup_cell(Obj c) {
    Obj first = car(c);
    bool newer = false;
    if (refers_by_words(first)) {
        Obj a = first, d = cdr(c);
        if ((a & 7) == TC_CLOSURE_TAG) a -= TC_CLOSURE_TAG;  // the code cell
        if (is_cell_pointer(a) && !is_startup_cell(a)) newer = true, mark_child_or_symbol(a);
        if (is_cell_pointer(d) && !is_startup_cell(d)) newer = true, mark_child(d);
    } else if ((first & 0x7F) == TC_VECTOR) {
        const Obj* e = vector_elements(c);
        for (long i = vector_length(c) - 1; i >= 0; --i) {
            if (is_immediate(e[i]) || (is_cell_pointer(e[i]) && is_startup_cell(e[i]))) continue;
            newer = true;
            mark_child(e[i]);
        }
    } else if ((first & 0x7F) == TC_CONTINUATION) {
        mark_region(reinterpret_cast<const Obj*>(cdr(c)), continuation_block_words(c));
        newer = true;  // its saved words may come to name any cell: scanned every time
    }
    return newer;
}

// Root vectors are written through pointers their owners keep: a start-up
// root counts as written at every collection.
static void note_startup_roots() {
    for (int i = 0; i < 8; ++i)
        if (is_startup_cell(gc_roots[i])) note_store(cdr_word(gc_roots[i]));
    for (int i = 0; i < extra_root_count; ++i)
        if (is_startup_cell(*extra_roots[i])) note_store(cdr_word(*extra_roots[i]));
}

// The references from the noted start-up cells to newer cells, marked.
static void mark_from_startup_cells() {
    note_startup_roots();
    unsigned char* written = startup_range.written;
    long cells = startup_cell_count();
    for (long i = 0; i < cells; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, written + i, sizeof eight);
        if (!eight) continue;
        for (long k = i; k < i + 8 && k < cells; ++k)
            if (written[k] && !mark_from_startup_cell(startup_cell(k))) written[k] = 0;
    }
    while (mark_top > 0) mark_one(mark_stack[--mark_top]);
}

#ifdef KAV_GC_STRESS
[[noreturn]] static void heap_damage(const char* what, Obj cell);

// A scan of every start-up cell would mark nothing more: a store that
// reached a start-up cell without noting it shows here as a reference to
// an unmarked cell, before the sweep could free that cell.
static void check_startup_references() {
    for (long k = 0; k < startup_cell_count(); ++k) {
        Obj c = startup_cell(k), first = car(c);
        if (refers_by_words(first)) {
            Obj a = (first & 7) == TC_CLOSURE_TAG ? first - TC_CLOSURE_TAG : first, d = cdr(c);
            if (is_cell_pointer(a) && !is_startup_cell(a) && !is_marked(a)) heap_damage("unnoted store into a start-up cell", c);
            if (is_cell_pointer(d) && !is_startup_cell(d) && !is_marked(d)) heap_damage("unnoted store into a start-up cell", c);
        } else if ((first & 0x7F) == TC_VECTOR) {
            for (long i = vector_length(c) - 1; i >= 0; --i) {
                Obj e = vector_elements(c)[i];
                if (is_cell_pointer(e) && !is_startup_cell(e) && !is_marked(e)) heap_damage("unnoted store into a start-up vector", c);
            }
        }
    }
}
#endif

// Conservative scan: any word pointing into a live cell keeps that cell.
// Saved stacks repeat the same few cells many times, so a cell already
// marked is passed over at once.
__attribute__((no_sanitize("address"))) static void mark_region(const Obj* start, long count) {
    const Obj lo = hplims[0], hi = hplims[hplims_used - 1];
    for (long i = count - 1; i >= 0; --i) {
        Obj w = start[i];
        if (w < lo || w >= hi) continue;
        Obj cell = live_cell_at(w);
        if (cell && !is_startup_cell(cell) && !is_marked(cell)) gc_mark(cell);
    }
}

// Scans the stack from this frame up to stack_start_ptr.
__attribute__((noinline, no_sanitize("address"))) static void mark_stack_words() {
    volatile Obj here = 0;
    const Obj* low = reinterpret_cast<const Obj*>(reinterpret_cast<Obj>(&here) & ~Obj(7));
    const Obj* high = static_cast<const Obj*>(stack_start_ptr);
    mark_region(low, long(high - low));
}

// Callee-saved registers may hold the only reference to a cell: spill them
// into this frame, which the stack scan covers, and scan a saved context too.
__attribute__((noinline)) static void mark_registers_and_stack() {
    __builtin_unwind_init();
    std::jmp_buf regs;
    setjmp(regs);
    mark_region(reinterpret_cast<const Obj*>(&regs), long(sizeof(regs) / (sizeof(Obj))));
    mark_stack_words();
}

// Clears the stack below the caller, where stale words of finished
// computations would otherwise keep dead cells alive at the next scan.
__attribute__((noinline, no_sanitize("address"))) void scrub_stack() {
    volatile char area[SCRUB_STACK_BYTES];
    for (std::size_t i = 0; i < sizeof area; i += sizeof(Obj)) *reinterpret_cast<volatile Obj*>(&area[i]) = 0;
}

// ---- the marks before marking ----

static void set_bit_range(std::uint64_t* bits, long from, long to) {  // bits [from, to)
    for (; from < to && (from & 63); ++from) bits[from >> 6] |= std::uint64_t(1) << (from & 63);
    for (; from + 64 <= to; from += 64) bits[from >> 6] = ~std::uint64_t(0);
    for (; from < to; ++from) bits[from >> 6] |= std::uint64_t(1) << (from & 63);
}

// Every mark cleared but those of the cells always kept: the frozen
// start-up range, the listed primitives, and the bits past a segment's end.
static void clear_marks() {
    for (int s = 0; s < hplims_used / 2; ++s) {
        long cells = segment_cells(s), words = bitmap_words(cells);
        std::uint64_t* marks = segment_bitmaps[s];
        std::memset(marks, 0, std::size_t(words) * sizeof(std::uint64_t));
        set_bit_range(marks, cells, words * 64);
        Obj first = hplims[2 * s];
        Obj lo = startup_range.lo;
        if (startup_range.bytes && lo >= first && lo < hplims[2 * s + 1])
            set_bit_range(marks, long((lo - first) / sizeof(Cell)), long((lo + startup_range.bytes - first) / sizeof(Cell)));
    }
    for (long i = 0; i < kept_count; ++i) test_and_mark(kept_cells[i]);
    if (!startup_over) {  // a collection during start-up: its primitives and owners are not noted yet
        note_startup_owners();
        each_startup_primitive([](Obj c) { test_and_mark(c); });
    }
}

// ---- releasing dead storage ----

// The separate storage of a cell with this first word, in bytes as the
// reports count them (a port's is its file, counted apart).
static long storage_figure(Obj first) {
    unsigned tc = unsigned(first) & 0x7F, ext = unsigned(first) & 0xFFFF;
    if (tc == TC_VECTOR) return 4 * long((first & ~VECTOR_NO_CELLS) >> 8);
    if (tc == TC_STRING) return long((first & ~STRING_SYMBOL_NAME) >> 8) + 1;
    if (tc == TC_CONTINUATION) return 4 * long(first >> 8) + 20;
    if (ext == TC_BYTEVECTOR) return long(first >> 16);
    if (ext == TC_BIGNUM) return 8 * long(first >> 17);
    if (ext == TC_RATNUM) return 8 * long(first >> 16) + 16;
    if (ext != TC_FLONUM) return 0;
    unsigned kind = unsigned(first >> 16) & 0xFFFF;
    if (kind == FLO_DOUBLE || kind == 2) return 8;
    if (kind == FLO_COMPLEX) return 16;
    if (kind != FLO_SINGLE) signal_error(IMM_UNDEFINED, "unknown type in ", "gc_sweep");
    return 0;
}

static bool is_open_port_word(Obj first) { return (first & 0xFFFF) == TC_PORT && (first & PORT_OPEN); }

// A dead cell's separate storage, released and counted.
static void release_storage(Cell* c) {
    Obj first = c->car;
    if (first == ((Obj(FLO_DOUBLE) << 16) | TC_FLONUM) && small_counts[0] < SMALL_BLOCKS_KEPT) {  // the commonest
        gc_malloc_collected += 8;
        void* block = reinterpret_cast<void*>(c->cdr);
        *static_cast<void**>(block) = small_blocks[0];
        small_blocks[0] = block;
        ++small_counts[0];
        c->car = TC_FREE;
        return;
    }
    long bytes = storage_figure(first);
    gc_malloc_collected += bytes;
    if ((first & 0xFFFF) == TC_FLONUM) {
        if (bytes) release_block(reinterpret_cast<void*>(c->cdr), std::size_t(bytes));
    } else if ((first & 0xFFFF) == TC_PORT) {
        if (is_open_port_word(first)) {
            std::fclose(reinterpret_cast<std::FILE*>(c->cdr));
            ++gc_ports_collected;
        }
    } else if (owns_storage(first)) {
        std::free(reinterpret_cast<void*>(c->cdr));
    }
    // Its words now point at released storage: nothing may read them again.
    c->car = TC_FREE;
}

// Releases the storage of the segment's dead owners, in address order,
// and returns the segment's dead cells.
static long release_segment(int s) {
    long cells = segment_cells(s), words = bitmap_words(cells);
    std::uint64_t* marks = segment_bitmaps[s];
    std::uint64_t* owners = marks + words;
    Obj first = hplims[2 * s];
    long live = 0;
    for (long w = 0; w < words; ++w) {
        live += bit_count(marks[w]);
        for (std::uint64_t dead = owners[w] & ~marks[w]; dead; dead &= dead - 1)
            release_storage(as_cell(first + Obj(w * 64 + __builtin_ctzll(dead)) * sizeof(Cell)));
        owners[w] &= marks[w];
    }
    return cells - (live - (words * 64 - cells));
}

static void gc_release() {
    gc_malloc_collected = 0;
    for (int s = 0; s < hplims_used / 2; ++s) {
        long count = release_segment(s);
        if (count == segment_cells(s)) report_growth("heap seg", 0, "cells");
        gc_cells_collected += count;
    }
    freelist = IMM_EMPTY_LIST;
    restart_sweep();
}

#ifdef KAV_GC_STRESS
// The reference an eager sweep gives: the dead cells and the storage and
// ports it would release, from the cells themselves rather than the owner bits.
struct SweepFigures {
    long cells, malloc_bytes, ports;
};

static SweepFigures eager_figures() {
    SweepFigures f{0, 0, 0};
    for (int s = 0; s < hplims_used / 2; ++s) {
        for (Obj c = hplims[2 * s]; c < hplims[2 * s + 1]; c += sizeof(Cell)) {
            if (is_marked(c)) continue;
            ++f.cells;
            Obj first = car(c);
            if (first == TC_FREE || !owns_storage(first)) continue;
            f.malloc_bytes += storage_figure(first);
            f.ports += is_open_port_word(first);
        }
    }
    return f;
}
#endif

// ---- the collection ----

[[noreturn]] static void heap_damage(const char* what, Obj cell) {
    std::fprintf(stderr, "heap check failed: %s at %#lx\n", what, static_cast<unsigned long>(cell));
    std::abort();
}

Obj gc_collect() {
    if (hplims_used == 0) return IMM_UNSPECIFIED;  // a failed request before the first segment
    bool outer = defer_interrupts();
    restart_ok = 0;
    gc_start_time = clock_ticks();
    gc_cells_collected = gc_malloc_collected = gc_ports_collected = gc_vector_words_marked = 0;
    if (verbose_level >= 3) std::fputs(";GC ", stdout);
    std::fflush(stdout);
    if (collection_hook) collection_hook();
    ++collections;
    finish_sweep();
    clear_marks();
    walk_root_vectors();
    mark_from_startup_cells();
    for (int i = 7; i >= 0; --i) gc_mark(gc_roots[i]);
    for (int i = 0; i < extra_root_count; ++i) gc_mark(*extra_roots[i]);
    mark_registers_and_stack();
    for (int i = 0; i < after_marking_count; ++i) after_marking[i]();
#ifdef KAV_GC_STRESS
    check_startup_references();
    SweepFigures expected = eager_figures();
#endif
    gc_release();
#ifdef KAV_GC_STRESS
    if (expected.cells != gc_cells_collected) heap_damage("cells collected differ from an eager sweep", 0);
    if (expected.malloc_bytes != gc_malloc_collected) heap_damage("storage released differs from an eager sweep", 0);
    if (expected.ports != gc_ports_collected) heap_damage("ports closed differ from an eager sweep", 0);
#endif
    gc_start_time = clock_ticks() - gc_start_time;
    gc_time_total += gc_start_time;
    if (verbose_level >= 3) {
        std::fprintf(stdout, "%ld cpu mSec, %ld cells, %ld malloc, %ld ports collected\n", ms_from_ticks(gc_start_time),
                     gc_cells_collected, gc_malloc_collected, gc_ports_collected);
        if (verbose_level >= 4) std::fprintf(stdout, "; %ld bytes of decoded bodies\n", decoded_body_bytes);
        std::fflush(stdout);
    }
    restart_ok = 1;
    allow_interrupts(outer);
    return IMM_UNSPECIFIED;
}

// ---- heap check (stress builds and tests) ----

// Every cell is free, or live with a known type and an owner bit that
// says whether it holds separate storage; the free list holds only free
// cells of segments added since the last collection.
void gc_check_heap() {
    long free_cells = 0;
    for (int s = 0; s < hplims_used / 2; ++s) {
        long words = bitmap_words(segment_cells(s));
        const std::uint64_t* owners = segment_bitmaps[s] + words;
        for (Obj c = hplims[2 * s]; c < hplims[2 * s + 1]; c += sizeof(Cell)) {
            if (cell_is_free(c, s)) {
                ++free_cells;
                continue;
            }
            if (is_startup_cell(c)) continue;
            Obj first = car(c);
            long index = long((c - hplims[2 * s]) / sizeof(Cell));
            bool owner = (owners[index >> 6] >> (index & 63)) & 1;
            if (owner != owns_storage(first)) heap_damage(owner ? "owner bit on a cell without storage" : "owner bit missing", c);
            if (!is_typed_first_word(first)) continue;
            unsigned tc = unsigned(first) & 0x7F;
            if (tc == TC_VECTOR && (first & VECTOR_NO_CELLS))
                for (long k = vector_length(c) - 1; k >= 0; --k)
                    if (!is_immediate(vector_elements(c)[k])) heap_damage("vector flagged free of cells holds one", c);
            if (tc == TC_VECTOR || tc == TC_STRING || tc == TC_CONTINUATION || is_primitive_code(tc)) continue;
            unsigned ext = unsigned(first) & 0xFFFF;
            if (ext != TC_PORT && ext != TC_FLONUM && ext != TC_RECORD && ext != TC_BYTEVECTOR && ext != TC_BIGNUM &&
                ext != TC_RATNUM)
                heap_damage("unknown type", c);
        }
    }
    long listed = 0;
    for (Obj f = freelist; is_cell(f); f = cdr(f)) {
        if (segment_of(f) < 0) heap_damage("free list leaves the heap", f);
        if (car(f) != TC_FREE) heap_damage("free list holds a live cell", f);
        if (!is_marked(f)) heap_damage("free list holds a cell the sweep may give", f);
        if (++listed > free_cells) heap_damage("free list longer than the free cells", f);
    }
    if (freelist != IMM_EMPTY_LIST && !is_cell(freelist)) heap_damage("free list ends badly", freelist);
}

long free_cell_count() {
    long n = 0;
    for (int s = 0; s < hplims_used / 2; ++s)
        for (Obj c = hplims[2 * s]; c < hplims[2 * s + 1]; c += sizeof(Cell)) n += cell_is_free(c, s);
    return n;
}

#ifdef KAV_GC_STRESS
// Every Nth allocation (KAV_GC_STRESS_N, default 1) runs a collection and a heap check.
void gc_stress_tick() {
    static long every = -1, count = 0;
    static bool busy = false;
    if (every < 0) {
        const char* s = std::getenv("KAV_GC_STRESS_N");
        every = s ? std::atol(s) : 1;
        if (every <= 0) every = 1;
    }
    if (busy || interrupts_deferred || !startup_over || ++count < every) return;
    count = 0;
    busy = true;
    gc_collect();
    gc_check_heap();
    busy = false;
}
#endif

static Obj gc() { return gc_collect(); }

static const PrimEntry<PK_ARGS0> gc_args0[] = {
    {"gc", gc},
    {nullptr, nullptr},
};

void register_storage_primitives() {
    register_symbol_primitives();
    register_primitives(gc_args0);
    register_hash_primitives();
}
