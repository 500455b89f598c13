// What the files of data/ share with one another and no other folder calls.
#pragma once
#include "../storage/object.h"

// Register the character, string, vector, text and vector library,
// bytevector, sorting and list library primitives (chars.cpp, strings.cpp,
// vectors.cpp, textops.cpp, vecops.cpp, bytevectors.cpp, sort.cpp,
// srfi1.cpp); register_data_primitives calls them in turn.
void register_char_primitives();
void register_string_primitives();
void register_vector_primitives();
void register_textops_primitives();
void register_vecops_primitives();
void register_bytevector_primitives();
void register_sort_primitives();
// After the list and string primitives, whose equivalences it recognises.
void register_hashtab_primitives();
void register_srfi1_primitives();

// ---- shared by the text and vector procedures (textops.cpp) ----

// A range [start, end) of a string or vector.
struct Range {
    long start, end;
};
// The range that optional start and end (IMM_UNDEFINED when absent) give in
// a block of len, start checked as argument code and end as code + 1. May signal.
Range check_range(long len, Obj start, Obj end, int code, const char* name);
// The same for start and end at the head of rest, the rest of the argument
// list args; more than two there is a wrong number of arguments. May signal.
Range check_rest_range(Obj args, Obj rest, long len, int code, const char* name);
// Copies the arguments of a list into out[0..max), IMM_UNDEFINED for the
// absent ones; returns their number. A count outside min..max is refused:
// as the evaluator refuses it when prim is given, else as name's. May signal.
long take_args(Obj args, Obj* out, long min, long max, const char* name, Obj prim = 0);
// Refuses a call of prim for its argument count, as the evaluator does at
// the top level. Signals.
[[noreturn]] void wrong_count(Obj prim);
// The value a name is bound to (read at registration). May allocate.
Obj registered_value(const char* name);
// (pair a b), then (pair b c) and so on while each holds; swapped calls
// (pair b a). The routine of the n-ary string and character comparisons:
// each argument is checked by pair when its turn comes. May signal.
Obj compare_chain(Obj (*pair)(Obj, Obj), bool swapped, Obj a, Obj b, Obj rest);
