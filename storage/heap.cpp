// The heap: its segments (the start-up segment among them) and how it grows
// after a collection (gc_for_new_cell), blocks of separate storage through
// must_malloc with the cache of small ones and the allocation-failure hook,
// the makers of strings, vectors, records and bytevectors, the global
// objects made at start-up, the token buffer, and the session's R7RS mode
// flag. A new segment's cells wait on the free list for the next
// collection; after it, cells come from the collector's lazy sweep.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "internal.h"
#include "signal.h"
#include "storage.h"

bool r7rs_mode = false;
void enter_r7rs_mode() { r7rs_mode = true; }
unsigned long continuations_made = 0;

Obj freelist = IMM_EMPTY_LIST;
std::uint32_t cells_allocated = 0;
long heap_cells = 0;
Obj* hplims = nullptr;
int hplims_used = 0;
// Room in hplims, in segments: hplims_capacity for the program's own, the
// figure the growth reports show, and start-up's segment beside them.
static int hplims_capacity = 1;
static int hplims_extra = 0;
Obj heap_origin = 0;
char* tok_buf = nullptr;
int tok_buf_len = TOK_BUF_INITIAL;
void* stack_start_ptr = nullptr;
Obj gc_roots[8] = {IMM_EMPTY_LIST, IMM_EMPTY_LIST, IMM_EMPTY_LIST, IMM_EMPTY_LIST,
                   IMM_EMPTY_LIST, IMM_EMPTY_LIST, IMM_EMPTY_LIST, IMM_EMPTY_LIST};
Obj char_code_limit_symbol = IMM_UNDEFINED;

// Real bytes of a segment of user_size bytes: one 16-byte slot per 8-byte cell.
static std::size_t real_segment_bytes(long user_size) { return std::size_t(user_size) * 2; }

void report_growth(const char* what, long n, const char* unit) {
    if (verbose_level < 2) return;
    bool outer = defer_interrupts();
    std::fprintf(stdout, "; grew %s to %ld %s\n", what, n, unit);
    std::fflush(stdout);
    allow_interrupts(outer);
}

#ifdef KAV_TEST_HOOKS
// KAV_FAIL_ALLOC_AFTER=N makes the Nth block request (counted from 0) fail,
// and every later one until the top level regains control, as if memory
// ran out during that evaluation and its garbage then became free again.
static long fail_alloc_countdown = -1;
static bool fail_alloc_init = false;
static bool fail_alloc_exhausted = false;
static bool injected_failure() {
    if (!fail_alloc_init) {
        fail_alloc_init = true;
        const char* s = std::getenv("KAV_FAIL_ALLOC_AFTER");
        if (s) fail_alloc_countdown = std::atol(s);
    }
    if (fail_alloc_exhausted) return true;
    if (fail_alloc_countdown < 0) return false;
    if (fail_alloc_countdown-- == 0) fail_alloc_exhausted = true;
    return fail_alloc_exhausted;
}
void recover_injected_failures() { fail_alloc_exhausted = false; }
#else
static inline bool injected_failure() { return false; }
#endif

// malloc with interrupts held off, so an interrupt never leaves the
// allocator's own state half changed.
static void* raw_malloc(std::size_t n) {
    if (injected_failure()) return nullptr;
    bool outer = defer_interrupts();
    void* p = std::malloc(n ? n : 1);
    allow_interrupts(outer);
    return p;
}

void* grow_array(void* array, long& capacity, long initial, std::size_t element, const char* name) {
    long n = capacity ? 2 * capacity : initial;
    bool outer = defer_interrupts();
    void* p = std::realloc(array, element * std::size_t(n));
    allow_interrupts(outer);
    if (!p) signal_error(IMM_UNDEFINED, "could not realloc ", name);
    capacity = n;
    return p;
}

void must_free(void* block) {
    bool outer = defer_interrupts();
    std::free(block);
    allow_interrupts(outer);
}

// Freed 8- and 16-byte blocks (the values of flonums) are kept for reuse:
// inexact arithmetic makes and drops them at a great rate, and a pop from
// a list is far cheaper than the allocator.
void* small_blocks[2] = {nullptr, nullptr};
long small_counts[2] = {0, 0};

static int small_class(std::size_t n) { return n == 8 ? 0 : n == 16 ? 1 : -1; }

void release_block(void* block, std::size_t real_bytes) {
    int k = small_class(real_bytes);
    if (k < 0 || small_counts[k] >= SMALL_BLOCKS_KEPT) {
        must_free(block);
        return;
    }
    bool outer = defer_interrupts();
    *static_cast<void**>(block) = small_blocks[k];
    small_blocks[k] = block;
    ++small_counts[k];
    allow_interrupts(outer);
}

// One block request: a kept block when there is one, else the allocator.
static void* take_block(std::size_t n) {
    int k = small_class(n);
    if (k < 0 || !small_blocks[k]) return raw_malloc(n);
    if (injected_failure()) return nullptr;
    bool outer = defer_interrupts();
    void* p = small_blocks[k];
    small_blocks[k] = *static_cast<void**>(p);
    --small_counts[k];
    allow_interrupts(outer);
    return p;
}

// The size a refused request reports: a fixnum, or past the fixnum range
// an inexact number (a flonum cell made here, of the kind the numbers
// would choose); nothing when even that cannot be had.
static Obj size_figure(long user_bytes) {
    if (fixnum_fits(user_bytes)) return make_fixnum(user_bytes);
    float single = float(user_bytes);
    if (double(single) == double(user_bytes)) {  // a value single precision holds lives in the cell
        std::uint32_t bits;
        std::memcpy(&bits, &single, 4);
        Cell* c = new_cell();
        fill_typed_cell(c, (Obj(FLO_SINGLE) << 16) | TC_FLONUM, Obj(bits));
        return make_obj(c);
    }
    double* block = static_cast<double*>(take_block(8));
    if (!block) return IMM_UNDEFINED;
    bool outer = defer_interrupts();  // until the cell owns the block
    block[0] = double(user_bytes);
    Cell* c = new_cell();
    fill_owner_cell(c, (Obj(FLO_DOUBLE) << 16) | TC_FLONUM, reinterpret_cast<Obj>(block));
    allow_interrupts(outer);
    return make_obj(c);
}

void refuse_size(long user_bytes, const char* name) { signal_error(size_figure(user_bytes), ERR_NO_MEMORY, name); }

void* must_malloc_unlimited(std::size_t real_bytes, long user_bytes, const char* name) {
    void* p = take_block(real_bytes);
    if (p) return p;
    gc_collect();
    p = take_block(real_bytes);
    if (p) return p;
    refuse_size(user_bytes, name);
}

void* must_malloc(std::size_t real_bytes, long user_bytes, const char* name) {
    if (user_bytes < 0 || user_bytes > BLOCK_LIMIT) refuse_size(user_bytes, name);
    return must_malloc_unlimited(real_bytes, user_bytes, name);
}

// Typed cells with storage of their own defer interrupts from the block
// request until the cell owns the block, so an interrupt never drops it.
Obj make_string(long len) {
    if (len > STRING_LIMIT) refuse_size(len + 1, "string");
    bool outer = defer_interrupts();
    char* bytes = static_cast<char*>(must_malloc(std::size_t(len) + 1, len + 1, "string"));
    bytes[len] = 0;
    Cell* c = new_cell();
    fill_owner_cell(c, (Obj(len) << 8) | TC_STRING, reinterpret_cast<Obj>(bytes));
    allow_interrupts(outer);
    return make_obj(c);
}

Obj make_string_from(const char* bytes, long len) {
    Obj s = make_string(len);
    if (len > 0) std::memcpy(string_chars(s), bytes, std::size_t(len));
    return s;
}

Obj make_string_from_cstr(const char* text) { return make_string_from(text, long(std::strlen(text))); }

Obj alloc_vector(long n, Obj fill, const char* name) {
    bool outer = defer_interrupts();
    Obj* elems = static_cast<Obj*>(must_malloc(std::size_t(n) * sizeof(Obj), 4 * n, name));
    for (long i = n - 1; i >= 0; --i) elems[i] = fill;
    Cell* c = new_cell();
    Obj flag = is_immediate(fill) ? VECTOR_NO_CELLS : 0;  // true of every element from birth
    fill_owner_cell(c, (Obj(n) << 8) | TC_VECTOR | flag, reinterpret_cast<Obj>(elems));
    allow_interrupts(outer);
    return make_obj(c);
}

Obj make_record(unsigned kind, long nfields, Obj fill) {
    Obj fields = nfields > 0 ? alloc_vector(nfields, fill, "record") : empty_vector;
    Cell* c = new_cell();
    fill_typed_cell(c, (Obj(kind) << 16) | TC_RECORD, fields);
    return make_obj(c);
}

Obj make_values(Obj list) {
    if (is_pair(list) && cdr(list) == IMM_EMPTY_LIST) return car(list);
    return make_record(REC_VALUES, 1, list);
}

Obj make_bytevector(long len, const char* name) {
    if (len > STRING_LIMIT) refuse_size(len, name);
    bool outer = defer_interrupts();
    unsigned char* bytes = static_cast<unsigned char*>(must_malloc(std::size_t(len) + 1, len, name));
    Cell* c = new_cell();
    fill_owner_cell(c, (Obj(len) << 16) | TC_BYTEVECTOR, reinterpret_cast<Obj>(bytes));
    allow_interrupts(outer);
    return make_obj(c);
}

// Threads a block into cells and enters it in hplims; returns its real size, 0 for null.
// The cells are all free before the segment is entered, and an interrupt
// waits until both are done: a segment entered with the block's old bytes
// in its cells would send the next collection's stack scan through them.
static std::size_t add_heap_segment(void* block, std::size_t size) {
    if (!block) return 0;
    bool outer = defer_interrupts();
    Obj b = reinterpret_cast<Obj>(block);
    Obj first = (b + 15) & ~Obj(15);
    Obj end = ((b + size - 17) | 15) + 1;
    long n = long((end - first) / sizeof(Cell));
    std::uint64_t* bits = injected_failure() ? nullptr : new_segment_bitmaps(n);
    if (!bits) {
        std::free(block);
        allow_interrupts(outer);
        return 0;
    }
    Cell* cells = as_cell(first);
    for (long k = 0; k < n; ++k) {
        cells[k].car = TC_FREE;
        cells[k].cdr = make_obj(&cells[k + 1]);
    }
    cells[n - 1].cdr = freelist;
    int i = 0;
    while (i < hplims_used && hplims[i] <= first) i += 2;
    for (int j = hplims_used - 1; j >= i; --j) hplims[j + 2] = hplims[j];
    for (int j = hplims_used / 2 - 1; j >= i / 2; --j) segment_bitmaps[j + 1] = segment_bitmaps[j];
    hplims[i] = first;
    hplims[i + 1] = end;
    segment_bitmaps[i / 2] = bits;
    hplims_used += 2;
    note_segment_entered(i / 2);
    freelist = first;
    heap_cells += n;
    report_growth("heap", heap_cells, "cells");
    allow_interrupts(outer);
    return size;
}

// Resizes hplims and the bitmap table to room for `segments`; false when
// the system refuses.
static bool resize_hplims(int segments) {
    bool outer = defer_interrupts();
    void* p = injected_failure() ? nullptr : std::realloc(hplims, sizeof(Obj) * 2 * std::size_t(segments));
    if (p) hplims = static_cast<Obj*>(p);
    void* q = p ? std::realloc(segment_bitmaps, sizeof(std::uint64_t*) * std::size_t(segments)) : nullptr;
    if (q) segment_bitmaps = static_cast<std::uint64_t**>(q);
    allow_interrupts(outer);
    return q != nullptr;
}

// Makes room in hplims for one more segment; false when it cannot.
static bool make_hplims_room() {
    if (hplims_used + 2 <= 2 * (hplims_capacity + hplims_extra)) return true;
    if (!resize_hplims(2 * hplims_capacity + hplims_extra)) return false;
    hplims_capacity *= 2;
    report_growth("number of heaps", hplims_capacity, "segments");
    return true;
}

// The bytes of cells the heap may hold: a fraction of the memory the
// machine has, or of the memory limit of the control group kav runs in
// (cgroup_limit: the text of that file, null without one). A heap let to
// grow past the memory there is would not see malloc fail: the system's
// out-of-memory killer would end the process instead of a report.
std::uint64_t heap_cap_bytes(std::uint64_t physical, const char* cgroup_limit) {
    std::uint64_t memory = physical;
    if (cgroup_limit) {
        char* end;
        unsigned long long v = std::strtoull(cgroup_limit, &end, 10);
        if (end != cgroup_limit && v > 0 && v < memory) memory = v;
    }
    return memory / HEAP_MEMORY_DIVISOR;
}

static std::uint64_t heap_cap = ~std::uint64_t(0);

static void set_heap_cap() {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return;
    char text[32] = {0};
    const char* limit = nullptr;
    static const char* const paths[] = {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"};
    for (const char* path : paths) {
        if (std::FILE* f = std::fopen(path, "r")) {
            if (std::fgets(text, sizeof text, f)) limit = text;
            std::fclose(f);
            if (limit) break;
        }
    }
    heap_cap = heap_cap_bytes(std::uint64_t(pages) * std::uint64_t(size), limit);
}

// A block for a new segment of real bytes, null past the cap.
static void* segment_block(std::size_t real) {
    if (std::uint64_t(heap_cells) * sizeof(Cell) + real > heap_cap) return nullptr;
    return raw_malloc(real);
}

// Adds one segment of HEAP_SEG_SIZE, or of half that and so on while at
// least HEAP_SEG_MIN; false when none can be had.
static bool add_one_segment() {
    for (long size = HEAP_SEG_SIZE; size >= HEAP_SEG_MIN; size /= 2) {
        std::size_t real = real_segment_bytes(size);
        if (add_heap_segment(segment_block(real), real)) return true;
    }
    return false;
}

void grow_heap() {
    if (!make_hplims_room()) signal_error(IMM_UNDEFINED, "could not realloc ", "hplims");
    if (!add_one_segment()) signal_error(IMM_UNDEFINED, "couldn't grow", "heap");
}

// Grows the heap by about `cells` cells, in segments that may exceed the
// usual size so that a large heap does not need thousands of them. Best
// effort: when memory runs short it stops, silently.
static void grow_heap_by(long cells) {
    while (cells > 0) {
        long slots = cells + 1 < HEAP_SEG_MAX_SLOTS ? cells + 1 : HEAP_SEG_MAX_SLOTS;
        if (slots < HEAP_SEG_SLOTS) slots = HEAP_SEG_SLOTS;
        if (!make_hplims_room()) return;
        std::size_t real = std::size_t(slots) * sizeof(Cell);
        long before = heap_cells;
        if (!add_heap_segment(segment_block(real), real)) return;
        cells -= heap_cells - before;
    }
}

Cell* gc_for_new_cell() {
    gc_collect();
    long collected_heap = heap_cells;
    if (gc_cells_collected < GC_GROW_THRESHOLD) grow_heap();
    else if (heap_cells <= GC_SMALL_HEAP_CELLS && gc_cells_collected < heap_cells / 2 && make_hplims_room())
        add_one_segment();  // only for speed: a failure is no error
    if (heap_cells > GC_SMALL_HEAP_CELLS) {
        long live = heap_cells - gc_cells_collected;
        long wanted = GC_HEAP_PER_LIVE * live - heap_cells;
        if (wanted > heap_cells) wanted = heap_cells;
        if (wanted > 0) grow_heap_by(wanted);
        // A large heap that is nearly full and cannot grow would be collected
        // again and again for a few cells each time: give up instead.
        long free_cells = gc_cells_collected + heap_cells - collected_heap;
        if (free_cells < heap_cells / GC_MIN_FREE_DIVISOR) signal_error(IMM_UNDEFINED, ERR_NO_MEMORY, "heap");
    }
    // Large live vectors: each collection walks their elements, so leave
    // room for a number of allocations in proportion before the next one.
    long free_now = heap_cells - (collected_heap - gc_cells_collected);
    long room = gc_vector_words_marked / GC_VECTOR_WORDS_PER_FREE_CELL - free_now;
    if (room > heap_cells) room = heap_cells;
    if (room > 0) grow_heap_by(room);
    Cell* c = take_free_cell();
    if (!c) signal_error(IMM_UNDEFINED, ERR_NO_MEMORY, "heap");
    return c;
}

// The buffer grows by half, the last step only as far as the longest
// string literal and its NUL.
char* grow_tok_buf(const char* name) {
    long n = tok_buf_len + tok_buf_len / 2;
    if (n > STRING_LIMIT + 1 && tok_buf_len < STRING_LIMIT + 1) n = STRING_LIMIT + 1;
    if (n <= STRING_LIMIT + 1) {
        bool outer = defer_interrupts();
        void* p = injected_failure() ? nullptr : std::realloc(tok_buf, std::size_t(n));
        allow_interrupts(outer);
        if (p) {
            tok_buf = static_cast<char*>(p);
            tok_buf_len = int(n);
            report_growth("tok_buf", n, "bytes");
            return tok_buf;
        }
    }
    refuse_size(n, name);
}

void config_error(const char* first, const char* second) {
    std::fputs(first, stdout);
    std::fputs(second, stdout);
    std::fputs("\nin config.h and recompile kav\n", stdout);
    std::fflush(stdout);
    std::exit(1);
}

// The segment that start-up fills before the first segment of the program's
// heap: added after that one, so its cells come first off the free list.
// It is no part of the heap's size, the growth rules or the reports.
Obj startup_segment_first = 0;
Obj startup_segment_end = 0;
Obj heap_first_free = 0;  // the free list's cell after the start-up segment

static void add_startup_segment(long cells) {
    heap_first_free = freelist;
    std::size_t real = std::size_t(cells + 1) * sizeof(Cell);
    long before = heap_cells;
    // start-up's segment takes a slot beside the program's, unreported
    if (!resize_hplims(hplims_capacity + 1)) return;  // start-up fills the heap
    hplims_extra = 1;
    if (!add_heap_segment(raw_malloc(real), real)) return;
    startup_segment_first = freelist;
    startup_segment_end = startup_segment_first + Obj(heap_cells - before) * sizeof(Cell);
    heap_cells = before;
}

void init_storage(long startup_cells) {
    volatile char here = 0;
    if (const_cast<const char*>(&here) > static_cast<char*>(stack_start_ptr))
        config_error("add\n#", "define STACK_GROWS_UP");
    set_heap_cap();
    tok_buf = static_cast<char*>(must_malloc(std::size_t(tok_buf_len), tok_buf_len, "tok_buf"));
    hplims = static_cast<Obj*>(must_malloc(sizeof(Obj) * 2 * std::size_t(hplims_capacity), 8, "hplims"));
    segment_bitmaps = static_cast<std::uint64_t**>(must_malloc(sizeof(std::uint64_t*) * std::size_t(hplims_capacity), 4, "hplims"));
    grow_heap();
    if (startup_cells > 0) add_startup_segment(startup_cells);
    heap_origin = hplims[0];
    list_of_empty = cons(IMM_EMPTY_LIST, IMM_EMPTY_LIST);
    undefined_ring = cons(IMM_UNDEFINED, IMM_EMPTY_LIST);
    set_cdr(undefined_ring, undefined_ring);
    empty_string = make_string(0);
    Cell* ev = new_cell();
    fill_owner_cell(ev, TC_VECTOR, 0);
    empty_vector = make_obj(ev);
    symbol_table = alloc_vector(SYMBOL_TABLE_SIZE, IMM_EMPTY_LIST, "vector");
    enter_form_names();
    char_code_limit_symbol = intern_builtin_name("char-code-limit");
    set_symbol_value(char_code_limit_symbol, make_fixnum(256));
    set_symbol_value(intern_builtin_name("most-positive-fixnum"), make_fixnum(FIXNUM_MAX));
    set_symbol_value(intern_builtin_name("most-negative-fixnum"), make_fixnum(FIXNUM_MIN));
}
