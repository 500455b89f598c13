// What the files of data/ share with one another and no other folder calls.
#pragma once

// Register the character, string, vector, bytevector, sorting and list
// library primitives (chars.cpp, strings.cpp, vectors.cpp, bytevectors.cpp,
// sort.cpp, srfi1.cpp); register_data_primitives calls them in turn.
void register_char_primitives();
void register_string_primitives();
void register_vector_primitives();
void register_bytevector_primitives();
void register_sort_primitives();
// After the list and string primitives, whose equivalences it recognises.
void register_hashtab_primitives();
void register_srfi1_primitives();
