// What the files of storage/ share with one another and no other folder calls.
#pragma once
#include "object.h"

// Enters the special-form names in the symbol table (symbols.cpp); once,
// from init_storage. May allocate.
void enter_form_names();
// Register the symbol and the hashing primitives (symbols.cpp, hash.cpp).
void register_symbol_primitives();
void register_hash_primitives();
