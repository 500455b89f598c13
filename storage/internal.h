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
