// What the files of storage/ share with one another and no other folder calls.
#pragma once
#include "object.h"
#include "storage.h"

// Enters the special-form names in the symbol table (symbols.cpp); once,
// from init_storage. May allocate.
void enter_form_names();
// Register the symbol and the hashing primitives (symbols.cpp, hash.cpp).
void register_symbol_primitives();
void register_hash_primitives();

// The start-up segment's bounds, and the cell the free list goes on with
// after it (0 when there is none): heap.cpp makes it, gc.cpp freezes it.
extern Obj startup_segment_first;
extern Obj startup_segment_end;
extern Obj heap_first_free;

// The collector's side of the heap (gc.cpp): each segment's mark and owner
// bitmaps, in hplims order; a new segment's pair of bitmaps (marks all set,
// owners clear) or null; the sweep told of a segment entered at index s;
// the next free cell, off the free list or the lazy sweep, or null when the
// heap has none left.
extern std::uint64_t** segment_bitmaps;
std::uint64_t* new_segment_bitmaps(long cells);
void note_segment_entered(int s);
Cell* take_free_cell();
extern bool startup_over;  // start-up has ended

// A C array of the collector's or the hash numbering's, its capacity
// doubled (from initial when empty) with interrupts held off; signals
// "could not realloc" with the name when memory runs out. May signal.
void* grow_array(void* array, long& capacity, long initial, std::size_t element, const char* name);

// ---- blocks, growth and the collector's figures (heap.cpp, gc.cpp) ----
// Collects and may grow the heap, then takes a cell. May allocate, may signal.
Cell* gc_for_new_cell();
// Releases a block of real_bytes, keeping small ones for reuse.
void release_block(void* block, std::size_t real_bytes);
// The kept blocks of 8 and 16 bytes, each list threaded through its
// blocks' first words, and their numbers.
extern void* small_blocks[2];
extern long small_counts[2];
// A kept 8-byte block off its list, or null when there is none (and in a
// build that injects failures, where must_malloc decides). The caller
// defers interrupts.
inline void* take_kept_block8() {
#ifdef KAV_TEST_HOOKS
    return nullptr;
#else
    void* p = small_blocks[0];
    if (p) {
        small_blocks[0] = *static_cast<void**>(p);
        --small_counts[0];
    }
    return p;
#endif
}
// The growth line at verbose level 2: "; grew WHAT to N UNIT".
void report_growth(const char* what, long n, const char* unit);
// What the last collection freed besides cells, and the elements of the
// vectors it marked, walked or not.
extern long gc_malloc_collected;
extern long gc_ports_collected;
extern long gc_vector_words_marked;
// Keeps the cell (a primitive made after start-up) for good, referred to
// or not. May signal.
void keep_cell(Obj cell);
// The block's size in words, context included.
inline long continuation_block_words(Obj k) {
    return long(offsetof(ContinuationBlock, words) / sizeof(Obj)) + long(length_field(k));
}
