// Primitive procedures: the entry types of the primitive tables, one per
// calling convention, and their registration.
#pragma once
#include "object.h"

using Prim0 = Obj (*)();
using Prim1 = Obj (*)(Obj);
using Prim2 = Obj (*)(Obj, Obj);
using Prim3 = Obj (*)(Obj, Obj, Obj);
using PrimD = double (*)(double);

// The routine type each calling convention calls.
template <unsigned Kind> struct PrimRoutine;
template <> struct PrimRoutine<PK_ARGS0> { using type = Prim0; };
template <> struct PrimRoutine<PK_ARGS1> { using type = Prim1; };
template <> struct PrimRoutine<PK_CXR_OR_MATH> { using type = PrimD; };  // c[ad]+r: a path, not a routine
template <> struct PrimRoutine<PK_ARGS3> { using type = Prim3; };
template <> struct PrimRoutine<PK_ARGS2> { using type = Prim2; };
template <> struct PrimRoutine<PK_ARGS2_SWAPPED> { using type = Prim2; };  // called with (b, a)
template <> struct PrimRoutine<PK_ARGS1_OPT> { using type = Prim1; };      // IMM_UNDEFINED when absent
template <> struct PrimRoutine<PK_ARGS2_OPT> { using type = Prim2; };      // IMM_UNDEFINED when absent
template <> struct PrimRoutine<PK_LIST> { using type = Prim1; };           // the list of the arguments
template <> struct PrimRoutine<PK_ARGS2_REST> { using type = Prim3; };     // the third is the rest list
template <> struct PrimRoutine<PK_ASSOC> { using type = Prim2; };          // folded over the arguments

// One row of a primitive table of calling convention Kind: a table entered
// under the wrong convention, or a routine of the wrong type, does not compile.
template <unsigned Kind> struct PrimEntry {
    const char* name;
    typename PrimRoutine<Kind>::type routine;
};

// Makes and binds the primitive cell of one name. May allocate.
Obj make_primitive(const char* name, unsigned kind, void* routine);
// Registers every entry of a table, ended by a null name. May allocate.
template <unsigned Kind> void register_primitives(const PrimEntry<Kind>* table) {
    for (; table->name; ++table) make_primitive(table->name, Kind, reinterpret_cast<void*>(table->routine));
}
// The symbol's name cell that a primitive's index designates.
extern Obj heap_origin;
inline Obj primitive_name_cell(Obj prim) {
    long index = long(std::intptr_t(car(prim)) >> 8);
    return heap_origin + Obj(index * long(sizeof(Cell)));
}
// The name a primitive was registered under.
inline const char* primitive_name(Obj prim) { return reinterpret_cast<const char*>(cdr(primitive_name_cell(prim))); }
// The routine word of a primitive: for c[ad]+r, the access path (below
// CXR_PATH_LIMIT, where no routine lies).
inline void* primitive_routine(Obj prim) { return reinterpret_cast<void*>(cdr(prim)); }

// Whether name is one of the dialect's own built-in procedures, whose
// redefinition is warned of.
bool is_dialect_builtin(const char* name);

// ---- calls back into the evaluator ----
// Defined by the evaluator, declared here so that every folder may call a
// procedure it was given (call-with-output-file, sort, vector-map, ...).
// The routine of apply: proc on first and the spread rest. May allocate, may signal.
Obj apply(Obj proc, Obj first, Obj rest);
// proc called on the values of the list args, which the caller made for
// this call alone: it may become the callee's frame. May allocate, may signal.
Obj apply_list(Obj proc, Obj args);
// proc called on no arguments. May allocate, may signal.
Obj apply0(Obj proc);
// proc called on the one value v. May allocate, may signal.
Obj apply1(Obj proc, Obj v);
// proc called on the two values a and b. May allocate, may signal.
Obj apply2(Obj proc, Obj a, Obj b);
