// What the files of storage/ share with one another and no other folder calls.
#pragma once
#include "object.h"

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
