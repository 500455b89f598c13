// The conservative mark-and-sweep collector. Roots are gc_roots, the saved
// registers and the machine stack up to stack_start_ptr; the sweep rebuilds
// the whole free list and releases the storage of dead typed cells.
#include <csetjmp>
#include <ctime>
#include <cstdio>
#include <cstdlib>

#include "internal.h"
#include "prims.h"
#include "signal.h"
#include "storage.h"

int verbose_level = 0;
long gc_time_total = 0;
void (*collection_hook)() = nullptr;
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

// Index of the segment holding address w, or -1.
static inline int segment_of(Obj w) {
    int lo = 0, hi = hplims_used / 2 - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (w < hplims[2 * mid]) hi = mid - 1;
        else if (w >= hplims[2 * mid + 1]) lo = mid + 1;
        else return mid;
    }
    return -1;
}

static inline Obj live_cell_at(Obj w) {
    int s = segment_of(w);
    if (s < 0) return 0;
    Obj cell = hplims[2 * s] + ((w - hplims[2 * s]) & ~Obj(sizeof(Cell) - 1));
    if (car(cell) == TC_FREE) return 0;
    return cell;
}

Obj heap_cell_containing(Obj w) { return live_cell_at(w); }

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
static Obj startup_lo = 0;
static Obj startup_bytes = 0;
static long collections = 0;

static inline bool is_startup_cell(Obj v) { return v - startup_lo < startup_bytes; }

// The start-up cells that may refer to other cells; strings, primitives,
// flonums, ports and bytevectors refer to none and are not scanned.
static Obj* startup_refs = nullptr;
static long startup_ref_count = 0;

static bool may_refer(Obj first) {
    if (!is_typed_first_word(first)) return true;
    if ((first & 7) == TC_CLOSURE_TAG || (first & 7) == TC_SYMBOL_TAG) return true;
    unsigned tc = unsigned(first) & 0x7F;
    return tc == TC_VECTOR || tc == TC_CONTINUATION || (unsigned(first) & 0xFFFF) == TC_RECORD;
}

// Whether start-up has ended (the collection-stress build collects only after).
static bool startup_over = false;

// Without a freeze, the start-up segment becomes part of the heap proper.
static void keep_startup_segment() {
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
    startup_refs = static_cast<Obj*>(std::malloc(std::size_t(hi - lo) / sizeof(Cell) * sizeof(Obj) + sizeof(Obj)));
    if (!startup_refs) return keep_startup_segment();  // collections go on marking and sweeping them
    for (Obj c = lo; c < hi; c += sizeof(Cell))
        if (may_refer(car(c))) startup_refs[startup_ref_count++] = c;
    bool outer = defer_interrupts();
    if (cut) {
        for (int i = 0; i < hplims_used; i += 2)
            if (hplims[i] == startup_segment_first) hplims[i + 1] = hi;
        freelist = heap_first_free;
    }
    startup_lo = lo;
    startup_bytes = hi - lo;
    allow_interrupts(outer);
}

// ---- marking ----

// Explicit mark stack on the C heap, so deep nesting costs no machine stack.
static Obj* mark_stack = nullptr;
static long mark_top = 0;
static long mark_cap = 0;

static void grow_mark_stack() {
    long n = mark_cap ? mark_cap * 2 : MARK_STACK_INITIAL;
    void* q = std::realloc(mark_stack, sizeof(Obj) * std::size_t(n));
    if (!q) signal_error(IMM_UNDEFINED, "could not realloc ", "gc_mark");
    mark_stack = static_cast<Obj*>(q);
    mark_cap = n;
}

static inline void push_mark(Obj p) {
    if (mark_top == mark_cap) grow_mark_stack();
    mark_stack[mark_top++] = p;
}

static void mark_region(const Obj* start, long count);

// A word found inside a cell: strings, flonums and ports refer to nothing
// and are marked at once, primitives and marked cells are passed over, and
// only the rest goes on the mark stack.
static inline void mark_child(Obj v) {
    if (!is_cell_pointer(v)) {
        if (is_immediate(v)) return;
        push_mark(v);  // a stray global_ref: mark_one reports it
        return;
    }
    if (is_startup_cell(v)) return;
    Obj first = car(v);
    if (!is_typed_first_word(first)) {
        if (!(cdr(v) & CDR_MARK)) push_mark(v);
        return;
    }
    if (first & TYPE_MARK) return;
    unsigned ext = unsigned(first) & 0xFFFF;
    if ((first & 0x7F) == TC_STRING || ext == TC_FLONUM || ext == TC_PORT) {
        car(v) = first | TYPE_MARK;
        return;
    }
    if (!is_primitive_code(unsigned(first) & 0x7F)) push_mark(v);
}

// As mark_child, but a symbol (most cars of the symbol table's lists and
// of code) is marked at once with its name, and only its value may be pushed.
static inline void mark_child_or_symbol(Obj v) {
    if (is_cell_pointer(v)) {
        if (is_startup_cell(v)) return;
        Obj first = car(v);
        if ((first & 7) == TC_SYMBOL_TAG) {
            Obj d = cdr(v);
            if (d & CDR_MARK) return;
            cdr(v) = d | CDR_MARK;
            mark_child(first - TC_SYMBOL_TAG);
            mark_child(d);
            return;
        }
    }
    mark_child(v);
}

// Marks p and its cdr chain; marks or pushes the other branches.
static void mark_one(Obj p) {
    for (;;) {
        if (is_immediate(p)) return;
        if (p & 1) signal_error(IMM_UNDEFINED, "rogue pointer in ", "heap");
        if (is_startup_cell(p)) return;
        Cell* c = as_cell(p);
        Obj first = c->car;
        switch (first & 7) {
        case 0: case 2: case 4: case 6:  // pair
            if (c->cdr & CDR_MARK) return;
            c->cdr |= CDR_MARK;
            mark_child_or_symbol(first);
            p = c->cdr & ~CDR_MARK;
            continue;
        case 1:  // code pair: the global_ref's symbol is reachable from the table
            if (c->cdr & CDR_MARK) return;
            c->cdr |= CDR_MARK;
            p = c->cdr & ~CDR_MARK;
            continue;
        case TC_CLOSURE_TAG:  // the code cell plus 3, the environment next
        case TC_SYMBOL_TAG:   // the name string plus 5, the value next
            if (c->cdr & CDR_MARK) return;
            c->cdr |= CDR_MARK;
            mark_child(first & ~Obj(7));  // cells are 16-byte aligned: the tag goes
            p = c->cdr & ~CDR_MARK;
            continue;
        default: break;
        }
        if (first & TYPE_MARK) return;
        unsigned tc = unsigned(first) & 0x7F;
        if (tc == TC_VECTOR) {
            c->car |= TYPE_MARK;
            long n = long(first >> 8);
            gc_vector_words_marked += n;
            Obj* e = reinterpret_cast<Obj*>(c->cdr);
            for (long i = n - 1; i >= 0; --i) mark_child(e[i]);
            return;
        }
        if (tc == TC_STRING) { c->car |= TYPE_MARK; return; }
        if (tc == TC_CONTINUATION) {
            c->car |= TYPE_MARK;
            mark_region(reinterpret_cast<const Obj*>(c->cdr), continuation_block_words(p));
            return;
        }
        if (is_primitive_code(tc)) return;
        unsigned ext = unsigned(first) & 0xFFFF;
        if (ext == TC_PORT || ext == TC_FLONUM || ext == TC_BYTEVECTOR) { c->car |= TYPE_MARK; return; }
        if (ext == TC_RECORD) {  // only its fields vector to mark
            c->car |= TYPE_MARK;
            p = c->cdr;
            continue;
        }
        // A cell half filled when an interrupt jumped away still links to the
        // free list; the stack scan may keep it, and there is nothing to mark.
        if (first == TC_FREE) return;
        signal_error(IMM_UNDEFINED, "unknown type in ", "gc_mark");
    }
}

static void gc_mark(Obj p) {
    if (is_immediate(p)) return;
    push_mark(p);
    while (mark_top > 0) mark_one(mark_stack[--mark_top]);
}

// The references from the start-up cells to newer cells, marked.
static void mark_from_startup_cells() {
    for (long k = 0; k < startup_ref_count; ++k) {
        Obj c = startup_refs[k];
        Obj first = car(c);
        if (!is_typed_first_word(first)) {
            if (!(first & 1)) mark_child_or_symbol(first);  // else a global_ref's symbol, marked from the table
            mark_child(cdr(c));
            continue;
        }
        unsigned tc = unsigned(first) & 0x7F;
        unsigned ext = unsigned(first) & 0xFFFF;
        if ((first & 7) == TC_CLOSURE_TAG) mark_child(first & ~Obj(7)), mark_child(cdr(c));
        else if ((first & 7) == TC_SYMBOL_TAG) mark_child(cdr(c));
        else if (tc == TC_VECTOR)
            for (long i = long(first >> 8) - 1; i >= 0; --i) mark_child(vector_elements(c)[i]);
        else if (ext == TC_RECORD) mark_child(cdr(c));
        else if (tc == TC_CONTINUATION) mark_region(reinterpret_cast<const Obj*>(cdr(c)), continuation_block_words(c));
    }
    while (mark_top > 0) mark_one(mark_stack[--mark_top]);
}

// Whether a cell needs no marking: marked already, or a primitive.
static inline bool mark_done(Obj cell) {
    Obj first = car(cell);
    if (!is_typed_first_word(first)) return cdr(cell) & CDR_MARK;
    return (first & TYPE_MARK) || is_primitive_code(unsigned(first) & 0x7F);
}

// Conservative scan: any word pointing into a live cell keeps that cell.
// Saved stacks repeat the same few cells many times, so a cell already
// marked is passed over at once.
__attribute__((no_sanitize("address"))) static void mark_region(const Obj* start, long count) {
    const Obj lo = hplims[0], hi = hplims[hplims_used - 1];
    for (long i = count - 1; i >= 0; --i) {
        Obj w = start[i];
        if (w < lo || w >= hi) continue;
        Obj cell = live_cell_at(w);
        if (cell && !mark_done(cell)) gc_mark(cell);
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

// ---- sweeping ----

// A cell other than a pair, closure or free cell: true when it is garbage,
// its separate storage then released; its mark is cleared otherwise.
static bool sweep_typed(Cell* c) {
    Obj first = c->car;
    if ((first & 7) == TC_SYMBOL_TAG) {
        // An interned symbol is always marked from the symbol table; an
        // unmarked one is a macro's alias that no code holds any more.
        if (!(c->cdr & CDR_MARK)) return true;
        c->cdr &= ~CDR_MARK;
        return false;
    }
    unsigned tc = unsigned(first) & 0x7F;
    if (is_primitive_code(tc)) return false;
    if (first & TYPE_MARK) {
        c->car &= ~TYPE_MARK;
        return false;
    }
    if (tc == TC_VECTOR) {
        gc_malloc_collected += 4 * long(first >> 8);
        std::free(reinterpret_cast<void*>(c->cdr));
    } else if (tc == TC_STRING) {
        gc_malloc_collected += long((first & ~STRING_SYMBOL_NAME) >> 8) + 1;
        std::free(reinterpret_cast<void*>(c->cdr));
    } else if (tc == TC_CONTINUATION) {
        gc_malloc_collected += 4 * long(first >> 8) + 20;
        std::free(reinterpret_cast<void*>(c->cdr));
    } else if ((first & 0xFFFF) == TC_PORT) {
        if (first & PORT_OPEN) {
            std::fclose(reinterpret_cast<std::FILE*>(c->cdr));
            ++gc_ports_collected;
        }
    } else if ((first & 0xFFFF) == TC_BYTEVECTOR) {
        gc_malloc_collected += long(first >> 16);
        std::free(reinterpret_cast<void*>(c->cdr));
    } else if ((first & 0xFFFF) == TC_RECORD) {
        // the fields vector is a cell of its own
    } else if ((first & 0xFFFF) == TC_FLONUM) {
        unsigned kind = unsigned(first >> 16) & 0xFFFF;
        if (kind == FLO_DOUBLE || kind == 2) gc_malloc_collected += 8;
        else if (kind == FLO_COMPLEX) gc_malloc_collected += 16;
        else if (kind != FLO_SINGLE) signal_error(IMM_UNDEFINED, "unknown type in ", "gc_sweep");
        if (kind != FLO_SINGLE) release_block(reinterpret_cast<void*>(c->cdr), kind == FLO_COMPLEX ? 16 : 8);
    } else {
        signal_error(IMM_UNDEFINED, "unknown type in ", "gc_sweep");
    }
    return true;
}

// Sweeps one segment onto list; returns the cells it kept. The kept cells
// are counted rather than the freed ones because they are the fewer.
static long sweep_segment(Cell* c, Cell* end, Obj& list) {
    long kept = 0;
#pragma GCC unroll 2
    for (; c < end; ++c) {
        Obj w = c->car;
        // Pairs have an even first word (the common case); code pairs and
        // closures have tag 1 or 3.
        if (__builtin_expect(w & 1, 0) && (w & 5) == 5) {
            if (w != TC_FREE && !sweep_typed(c)) {
                ++kept;
                continue;
            }
        } else {
            Obj d = c->cdr;
            if (d & CDR_MARK) {
                c->cdr = d & ~CDR_MARK;
                ++kept;
                continue;
            }
        }
        c->car = TC_FREE;
        c->cdr = list;
        list = make_obj(c);
    }
    return kept;
}

static void gc_sweep() {
    Obj list = IMM_EMPTY_LIST;
    gc_malloc_collected = 0;
    for (int i = 0; i < hplims_used; i += 2) {
        Cell* first = as_cell(hplims[i]);
        Cell* end = as_cell(hplims[i + 1]);
        Cell* from = hplims[i] == startup_lo ? as_cell(startup_lo + startup_bytes) : first;
        long count = (end - from) - sweep_segment(from, end, list);
        if (count == end - first) report_growth("heap seg", 0, "cells");
        gc_cells_collected += count;
    }
    freelist = list;
}

// ---- the collection ----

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
    mark_from_startup_cells();
    for (int i = 7; i >= 0; --i) gc_mark(gc_roots[i]);
    for (int i = 0; i < extra_root_count; ++i) gc_mark(*extra_roots[i]);
    mark_registers_and_stack();
    gc_sweep();
    gc_start_time = clock_ticks() - gc_start_time;
    gc_time_total += gc_start_time;
    if (verbose_level >= 3) {
        std::fprintf(stdout, "%ld cpu mSec, %ld cells, %ld malloc, %ld ports collected\n", ms_from_ticks(gc_start_time),
                     gc_cells_collected, gc_malloc_collected, gc_ports_collected);
        std::fflush(stdout);
    }
    restart_ok = 1;
    allow_interrupts(outer);
    return IMM_UNSPECIFIED;
}

// ---- heap check (stress builds and tests) ----

[[noreturn]] static void heap_damage(const char* what, Obj cell) {
    std::fprintf(stderr, "heap check failed: %s at %#lx\n", what, static_cast<unsigned long>(cell));
    std::abort();
}

void gc_check_heap() {
    long free_cells = 0;
    for (int i = 0; i < hplims_used; i += 2) {
        for (Obj c = hplims[i]; c < hplims[i + 1]; c += sizeof(Cell)) {
            Obj first = car(c);
            if (first == TC_FREE) { ++free_cells; continue; }
            if (!is_typed_first_word(first)) {
                if (cdr(c) & CDR_MARK) heap_damage("mark left", c);
                continue;
            }
            if (first & TYPE_MARK) heap_damage("type mark left", c);
            unsigned tc = unsigned(first) & 0x7F;
            if (tc == TC_VECTOR || tc == TC_STRING || tc == TC_CONTINUATION || is_primitive_code(tc)) continue;
            unsigned ext = unsigned(first) & 0xFFFF;
            if (ext != TC_PORT && ext != TC_FLONUM && ext != TC_RECORD && ext != TC_BYTEVECTOR) heap_damage("unknown type", c);
        }
    }
    long listed = 0;
    for (Obj f = freelist; is_cell(f); f = cdr(f)) {
        if (segment_of(f) < 0) heap_damage("free list leaves the heap", f);
        if (car(f) != TC_FREE) heap_damage("free list holds a live cell", f);
        if (++listed > free_cells) heap_damage("free list longer than the free cells", f);
    }
    if (freelist != IMM_EMPTY_LIST && !is_cell(freelist)) heap_damage("free list ends badly", freelist);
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
