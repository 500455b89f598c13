// data/ holds the booleans, equivalences and list basics (lists.cpp), the
// list library (srfi1.cpp), characters (chars.cpp), strings (strings.cpp,
// with their conversions to and from lists), vectors (vectors.cpp, with
// theirs to and from lists and strings), bytevectors (bytevectors.cpp,
// with theirs to and from strings), sorting (sort.cpp) and hash tables
// (hashtab.cpp); shared.cpp holds what those files share. This header lists
// what other folders call.
#pragma once
#include "../storage/object.h"

// The routine of eqv?: #t or #f. May signal.
Obj eqv(Obj a, Obj b);
// The routine of equal?: #t or #f. May signal.
Obj equal(Obj a, Obj b);
// The routine of memv: the tail starting with x, or #f. May signal.
Obj memv(Obj x, Obj list);
// A list built by routines that call back into Scheme as they go: its
// elements pile up in reverse on fresh pairs, so a continuation that
// comes back into the routine finds the pairs it saw, unchanged, and the
// list is put in order at the end, in place when no continuation was made
// meanwhile, else on fresh pairs.
struct ResultList {
    Obj reversed;
    unsigned long made;  // continuations_made at the start
};
// An empty list of results.
ResultList start_results();
// Adds x at the end. May allocate.
void add_result(ResultList& r, Obj x);
// The elements in order, followed by tail. May allocate.
Obj finish_results(ResultList& r, Obj tail = IMM_EMPTY_LIST);
// The routine of append on the list of its arguments. May allocate, may signal.
Obj append(Obj args);
// The routine of vector and list->vector. May allocate, may signal.
Obj list_to_vector(Obj list);

// The routine of bytevector: a bytevector of the list's bytes. May allocate, may signal.
Obj list_to_bytevector(Obj list);
// Signals wrong type in argument n, also past the five numbered codes.
[[noreturn]] void wrong_type_in_arg(Obj x, long n, const char* name);

// The number of associations of a hash table.
long hash_table_count(Obj table);

// Case of the 26 English letters by byte, for chars, strings and the reader.
extern unsigned char upcase_table[256];
extern unsigned char downcase_table[256];
// Fills the case tables; called once at start-up.
void init_case_tables();
// Registers every primitive of data/, file by file.
void register_data_primitives();
