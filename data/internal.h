// What the files of data/ share with one another and no other folder calls.
#pragma once
#include "../storage/object.h"
#include "../storage/signal.h"

// Register the primitives of each file: lists.cpp, chars.cpp, strings.cpp,
// vectors.cpp, bytevectors.cpp, sort.cpp, hashtab.cpp and srfi1.cpp;
// register_data_primitives calls them in turn.
void register_char_primitives();
void register_string_primitives();
void register_vector_primitives();
void register_bytevector_primitives();
void register_sort_primitives();
// After the list and string primitives, whose equivalences it recognises.
void register_hashtab_primitives();
void register_srfi1_primitives();

// ---- lists (lists.cpp) ----

// The routine of eq? and char=?: #t when the words are identical.
Obj eq_p(Obj a, Obj b);
// member (assoc when assoc is set) with the equality that rest holds, and
// nothing after it. May allocate, may signal.
Obj member_with(Obj x, Obj list, Obj rest, bool assoc, const char* name);
// The routine of string=? (strings.cpp): #t or #f. May signal.
Obj string_eq_p(Obj a, Obj b);

inline constexpr long LIST_IMPROPER = -1;
inline constexpr long LIST_CIRCULAR = -2;
// The length of a proper list, or LIST_IMPROPER, or LIST_CIRCULAR.
long list_shape(Obj x);
// The pair k steps down l, k checked as argument 2 of name; a circular l
// has its steps cut to less than a lap. May signal.
Obj pair_at(Obj l, Obj k, const char* name);

// ---- shared by the string, vector and bytevector procedures (shared.cpp) ----

// The value a name is bound to (read at registration). May allocate.
Obj registered_value(const char* name);

// The arguments of (name s [start [end]]) into a[0..3), IMM_UNDEFINED for
// the absent ones, a count outside 1..3 refused as take_args refuses it
// with prim; s checked as a string (argument 1), and the range that start
// (argument 2) and end give in it. May signal.
Range string_range_args(Obj args, Obj* a, const char* name, Obj prim = 0);

// How copy_into and shortest_block check and reach one kind of block.
struct BlockKind {
    long (*length)(Obj x, int code, const char* name);  // checks x's type; may signal
    unsigned char* (*for_stores)(Obj x);               // the elements, to write
    const unsigned char* (*elements)(Obj x);           // the elements, to read
    std::size_t size;                                  // bytes of an element
};
// (string-copy! to at from [start [end]]) and its vector and bytevector
// forms, to already checked as argument 1: at (argument 2) is an index of
// to where the range of from (argument 3, start 4, end 5) must fit. Every
// check comes before the copy, and overlapping ranges copy as through a
// buffer. May signal.
void copy_into(Obj to, Obj at, Obj from, Obj start, Obj end, const BlockKind& kind, const char* name);
// The blocks of a map or for-each after its procedure, first (argument 2)
// and the list rest (argument 3), checked as the kind's; the length of the
// shortest. May signal.
long shortest_block(Obj first, Obj rest, const BlockKind& kind, const char* name);

// (pair a b), then (pair b c) and so on while each holds; swapped calls
// (pair b a). May signal.
Obj compare_chain(Obj (*pair)(Obj, Obj), bool swapped, Obj a, Obj b, Obj rest);
// The n-ary string and character comparisons, one routine of two a table
// row: each pair is checked as the two-argument call checks it, and the
// first pair that fails ends the call.
template <Obj (*pair)(Obj, Obj)> Obj chained(Obj a, Obj b, Obj rest) {
    return compare_chain(pair, false, a, b, rest);
}
template <Obj (*pair)(Obj, Obj)> Obj chained_swapped(Obj a, Obj b, Obj rest) {
    return compare_chain(pair, true, a, b, rest);
}
