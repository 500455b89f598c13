// Storage: the heap of cells, allocation, the collector, symbols and hashing.
#pragma once
#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "object.h"
#include "signal.h"

// ---- language mode ----
// True once a program has chosen R7RS's conventions for the reader, the
// printer and the numbers (an import or define-library form, --r7rs, a
// first line #!r7rs); it holds for the rest of the session. False: the
// dialect's own conventions.
extern bool r7rs_mode;
// Turns R7RS mode on for the rest of the session; idempotent.
void enter_r7rs_mode();

// ---- continuations ----
// Continuations made so far in the session. A routine that calls back into
// Scheme compares it across its calls: while it stays the same, no
// continuation can come back into the routine later, so the routine may
// change cells it made without another return seeing them.
extern unsigned long continuations_made;

// ---- heap state ----
extern Obj freelist;                 // free cells of segments added since the last collection, or IMM_EMPTY_LIST
extern Obj alloc_next;               // the next cell of the run the lazy sweep hands out, going down
extern Obj alloc_stop;               // the cell below that run: the run is spent when alloc_next reaches it
// Cells taken, less those of the open run not yet handed out (see cells_taken);
// the counter wraps.
extern std::uint32_t cells_allocated;
extern long heap_cells;              // cells in all segments
// The bytes of cells the heap may grow to, given the machine's memory and
// the text of its control group's memory limit (null: none).
std::uint64_t heap_cap_bytes(std::uint64_t physical, const char* cgroup_limit);
extern Obj* hplims;                  // segment bounds, (first cell, end) pairs, sorted
extern int hplims_used;              // entries in use (twice the segments)
extern Obj heap_origin;              // first cell of the first segment
extern char* tok_buf;                // the reader's token buffer
extern int tok_buf_len;              // its size in bytes
extern void* stack_start_ptr;        // base of the stack scanned by the collector

// The collector's fixed roots, in their fixed order.
extern Obj gc_roots[8];
#define current_input (gc_roots[0])
#define current_output (gc_roots[1])
#define list_of_empty (gc_roots[2])
#define undefined_ring (gc_roots[3])
#define empty_vector (gc_roots[4])
#define empty_string (gc_roots[5])
#define symbol_table (gc_roots[6])
#define program_args_list (gc_roots[7])

// Symbol of char-code-limit, whose value integer->char reads.
extern Obj char_code_limit_symbol;
// Symbol errobj, which holds the last error's object (set by the top level).
extern Obj errobj_symbol;

// ---- allocation ----
// Slow path of new_cell: the free list, the next run, else a collection
// that may grow the heap. May allocate, may signal.
Cell* next_free_cell();
#ifdef KAV_GC_STRESS
void gc_stress_tick();
#endif
#ifdef KAV_TEST_HOOKS
// Ends the run of failed block requests that KAV_FAIL_ALLOC_AFTER started.
void recover_injected_failures();
#endif

// A cell off the free list; both words are the caller's to fill at once.
// May collect, may signal.
inline Cell* new_cell() {
#ifdef KAV_GC_STRESS
    gc_stress_tick();
#endif
#ifdef KAV_FUZZ
    if (fuzz_cell_budget >= 0 && fuzz_cell_budget-- == 0) fuzz_budget_spent();
#endif
    Obj c = alloc_next;
    if (__builtin_expect(c == alloc_stop, 0)) {
        if (is_immediate(freelist)) return next_free_cell();
        c = freelist;
        freelist = cdr(c);
        ++cells_allocated;
    } else {
        alloc_next = c - sizeof(Cell);  // the run was counted whole when it opened
    }
    return as_cell(c);
}
// Cells taken since the last reset_cells_taken.
inline std::uint32_t cells_taken() { return cells_allocated - std::uint32_t((alloc_next - alloc_stop) / sizeof(Cell)); }
inline void reset_cells_taken() { cells_allocated = std::uint32_t((alloc_next - alloc_stop) / sizeof(Cell)); }
// A new pair. May allocate.
inline Obj cons(Obj a, Obj d) {
    Cell* c = new_cell();
    c->car = a;
    c->cdr = d;
    return make_obj(c);
}
// (a . (b . c)). May allocate.
inline Obj cons2(Obj a, Obj b, Obj c) { return cons(a, cons(b, c)); }
// A list built front to back: head the list so far (IMM_EMPTY_LIST when
// empty), last its last pair (0 when empty).
struct ListBuilder {
    Obj head = IMM_EMPTY_LIST;
    Obj last = 0;
};
// Adds x at the end of b's list. May allocate.
inline void add_elem(ListBuilder& b, Obj x) {
    Obj p = cons(x, IMM_EMPTY_LIST);
    if (b.last) as_cell(b.last)->cdr = p;  // a cell of its own: no store to note
    else b.head = p;
    b.last = p;
}
// ((a . b) . c), a procedure call's frame among others: in line even where
// a large file's inlining budget runs out, since every call makes one.
// May allocate.
inline __attribute__((always_inline)) Obj acons(Obj a, Obj b, Obj c) {
#if !defined(KAV_GC_STRESS) && !defined(KAV_FUZZ)
    // Both cells in one step when the run has them, in the order two
    // calls of new_cell would give them.
    Obj inner = alloc_next;
    if (__builtin_expect(inner - alloc_stop >= 2 * sizeof(Cell), 1)) {
        Obj outer = inner - sizeof(Cell);
        alloc_next = outer - sizeof(Cell);
        as_cell(inner)->car = a;  // new cells: no store to note
        as_cell(inner)->cdr = b;
        as_cell(outer)->car = inner;
        as_cell(outer)->cdr = c;
        return outer;
    }
#endif
    return cons(cons(a, b), c);
}
// A closure of a (formals . body) code cell and an environment. May allocate.
inline Obj make_closure(Obj code, Obj env) {
    Cell* c = new_cell();
    c->car = code + TC_CLOSURE_TAG;
    c->cdr = env;
    return make_obj(c);
}

// A block of real_bytes from the system allocator, collecting once on failure.
// user_bytes is the size as users count it (4-byte words); above BLOCK_LIMIT,
// or negative, it is refused with ERR_NO_MEMORY and the fixnum of user_bytes.
// May collect, may signal.
void* must_malloc(std::size_t real_bytes, long user_bytes, const char* name);
// The same without the block limit (continuations). May collect, may signal.
void* must_malloc_unlimited(std::size_t real_bytes, long user_bytes, const char* name);
// Releases a block from must_malloc that no cell owns.
void must_free(void* block);
// Signals "Could not allocate" with the size (a number even past the fixnum range).
[[noreturn]] void refuse_size(long user_bytes, const char* name);
// A string of len bytes (at most STRING_LIMIT), contents unset but for the
// NUL at [len]. May allocate, may signal.
Obj make_string(long len);
// A string holding a copy of len bytes. May allocate, may signal.
Obj make_string_from(const char* bytes, long len);
// A string copy of a NUL-terminated text. May allocate, may signal.
Obj make_string_from_cstr(const char* text);
// A vector of n elements (n > 0) all set to fill. May allocate, may signal.
Obj alloc_vector(long n, Obj fill, const char* name);
// A record of the kind with nfields fields all set to fill (the fields
// vector is made first, so it is never half built). May allocate, may signal.
Obj make_record(unsigned kind, long nfields, Obj fill);
// The values of the list as one object: its element when it has one, else
// a values record. May allocate.
Obj make_values(Obj list);
// A bytevector of len bytes (len >= 0), contents unset; refused past the
// block limit with the name. May allocate, may signal.
Obj make_bytevector(long len, const char* name);
// Fills a typed cell's two words with interrupts deferred: a cell that holds
// no separate storage (a record, a symbol, a single-width flonum). May
// signal a pending interrupt.
void fill_typed_cell(Cell* c, Obj first, Obj second);
// The same for a cell that owns separate storage (a string, vector,
// continuation, bytevector, port or flonum block), which the collector then
// releases when the cell dies; the stress build's heap check holds every
// cell to the right one of the two. May signal a pending interrupt.
void fill_owner_cell(Cell* c, Obj first, Obj second);
// A new cell of the first word first owning a new 8-byte block that holds
// the 8 bytes at bytes, the block asked of must_malloc under name when none
// is kept for reuse. May allocate, may signal.
Obj new_block8_cell(Obj first, const void* bytes, const char* name);
// Adds one heap segment or signals. May signal.
void grow_heap();
// Enlarges tok_buf by half. May signal.
char* grow_tok_buf(const char* name);
// Start-up failure before the top level exists: message and exit 1.
[[noreturn]] void config_error(const char* first, const char* second);
// Creates the heap, the global objects and the symbol table. Called once.
// With startup_cells, start-up's own cells go to a segment of that many
// cells apart from the heap proper (see freeze_startup_cells).
void init_storage(long startup_cells = 0);

// ---- collector ----
extern int verbose_level;          // the level set by (verbose n): 2 reports growth, 3 collections
extern long gc_time_total;         // clock ticks spent collecting
// Process CPU time in ticks of 1/18.2 second.
long clock_ticks();
// Milliseconds from ticks, as the reports count them.
inline long ms_from_ticks(long ticks) { return ticks * 54; }
extern long gc_cells_collected;      // cells the last collection freed
// Ends start-up: the cells made so far are kept for good, and collections
// only scan them for references (none is made when a collection came first).
void freeze_startup_cells();
// Makes the C variable at slot a root of every collection, for objects a
// program must never reach by name. Signals when the table is full.
void add_root(Obj* slot);
// One full collection. May signal only fatally.
Obj gc_collect();
// Run at the start of every collection, before marking, when set: the
// evaluator drops what it keyed on cell addresses, since a cell freed now
// may come back as another. Must neither allocate nor signal.
extern void (*collection_hook)();
// The malloc'd bytes of the evaluator's decoded bodies, which the
// collector reports beside its own figures at verbose level 4 (they are freed with the
// bodies they were decoded from).
extern long decoded_body_bytes;
// Registers fn to run in every collection after marking, before anything is
// released: a table keyed weakly on cells drops the entries whose key died
// (gc_is_live) and keeps what the live ones hold (gc_keep). fn must neither
// allocate cells nor signal.
void add_after_marking(void (*fn)());
// During an after-marking routine: whether the cell was reached.
bool gc_is_live(Obj cell);
// During an after-marking routine: keeps x and everything it reaches.
void gc_keep(Obj x);
// Clears the stack below the caller of stale words (between evaluations).
void scrub_stack();
// Whether w points into a live (non-free) heap cell; returns that cell or 0.
Obj heap_cell_containing(Obj w);
// Index of the cell over all segments in address order, or -1.
long heap_cell_index(Obj cell);
// The cell with that index, or 0 when none.
Obj heap_cell_at_index(long index);
// Checks the free list, the owner bits and every live cell's type; aborts on damage.
void gc_check_heap();
// The free cells of the heap, counted one by one (for tests).
long free_cell_count();

// ---- continuations ----
// The malloc'd block behind a continuation cell: the machine context, the
// dynamic state at the capture, then the saved stack words (as many as the
// cell's length field). The collector scans the whole block as a region of
// possible pointers, so winds and handlers are marked with the stack.
// A call of a closure that has begun and has neither returned nor been
// replaced by a tail call. The eval loop keeps one in its own frame while
// a closure's body runs there, linked to the next one out, so the chain
// is exactly the active calls, innermost first; a continuation brings the
// records back with the stack it copies.
struct Activation {
    Obj proc;
    const Activation* up;
};
// The innermost active call, or null.
extern const Activation* active_calls;
// The dynamic state that a continuation or a guard takes back: the
// dynamic-wind list, the exception handlers, the current input and output,
// the active calls, and the error whose handler variable runs.
struct DynamicState {
    Obj winds;
    Obj handlers;
    Obj input;
    Obj output;
    const Activation* calls;
    int handler;
};
struct ContinuationBlock {
    std::jmp_buf context;
    DynamicState state;  // at the capture
    Obj words[1];        // the saved stack, in increasing address order
};
inline ContinuationBlock* continuation_block(Obj k) { return reinterpret_cast<ContinuationBlock*>(cdr(k)); }

// ---- symbols ----
// Finds or adds the symbol (or form marker) named by len bytes. May allocate.
Obj intern(const char* bytes, long len);
// Always adds a symbol for a constant name (start-up only). May allocate.
Obj intern_builtin_name(const char* name);
// A symbol other than errobj whose global value is value, or 0 (a search of
// the whole table, for reports). Neither allocates nor signals.
Obj symbol_bound_to(Obj value);
// Bucket of a name in the symbol table.
unsigned symbol_hash(const char* bytes, long len);
// The n-ary test of boolean=? and symbol=?: whether a, b and the rest are
// one object, each argument checked by is_kind just before its turn, the
// first that differs ending the call with #f. May signal.
Obj all_same(Obj a, Obj b, Obj rest, bool (*is_kind)(Obj), const char* name);

// Registers the primitives of this folder.
void register_storage_primitives();
