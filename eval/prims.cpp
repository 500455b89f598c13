// Primitive procedures: registration from typed tables, names, the c[ad]+r
// accessors and the wrapper of the double-valued functions.
#include "../numbers/numbers.h"
#include "../toplevel/toplevel.h"
#include "eval.h"

// Makes the primitive cell for a name and binds it. May allocate.
static Obj make_primitive(const char* name, unsigned kind, void* routine) {
    Obj sym = intern_builtin_name(name);
    Cell* c = new_cell();
    // The name is kept as its cell's distance from heap_origin, counted in cells; the count is
    // signed.
    long index = (long(symbol_name(sym)) - long(heap_origin)) / long(sizeof(Cell));
    // The kind takes the low 8 bits, so it must stay below 256 or it would spill into the index:
    // index 5 with kind 3 gives 5 * 256 + 3 = 1283.
    c->car = (Obj(index) << 8) + kind;
    c->cdr = reinterpret_cast<Obj>(routine);
    symbol_value(sym) = make_obj(c);
    return make_obj(c);
}

// Only a null name ends a table; an entry with a null routine is still registered, which cxr_table
// relies on.
template <class Entry>
static void register_table(const Entry* table, unsigned kind) {
    for (; table->name; ++table) make_primitive(table->name, kind, reinterpret_cast<void*>(table->routine));
}

void register_primitives(const Prim0Entry* table) { register_table(table, PK_ARGS0); }
void register_primitives(const Prim1Entry* table, unsigned kind) { register_table(table, kind); }
void register_primitives(const Prim2Entry* table, unsigned kind) { register_table(table, kind); }
void register_primitives(const Prim3Entry* table, unsigned kind) { register_table(table, kind); }
void register_primitives(const PrimDEntry* table) { register_table(table, PK_CXR_OR_MATH); }

Obj primitive_name_cell(Obj prim) {
    // Undoes the packing in make_primitive: 1283 >> 8 is 5. The cast to a signed type keeps a
    // negative index negative.
    long index = long(std::intptr_t(car(prim)) >> 8);
    return heap_origin + Obj(index * long(sizeof(Cell)));
}

const char* primitive_name(Obj prim) { return string_chars(primitive_name_cell(prim)); }

// The letters between the leading c and the final r apply right to left.
static Obj cxr(Obj v, Obj name_cell) {
    const char* name = string_chars(name_cell);
    // For cadr, i runs from 2 to 1: 'd' turns (1 2 3) into (2 3), then 'a' gives 2. An error
    // reports the value reached so far, not the original argument.
    for (long i = string_length(name_cell) - 2; i >= 1; --i) {
        if (!is_pair(v)) signal_error(v, ERR_ARG1, name);
        v = name[i] == 'a' ? car(v) : cdr(v);
    }
    return v;
}

Obj call_cxr_or_math(Obj prim, Obj v) {
    PrimD f = reinterpret_cast<PrimD>(primitive_routine(prim));
    // A null routine marks a c[ad]+r accessor, whose name alone tells cxr what to do.
    if (!f) return cxr(v, primitive_name_cell(prim));
    const char* name = primitive_name(prim);
    double d;
    // A fixnum is widened first, so 4 reaches f as 4.0 and the result is a flonum even when it is
    // whole.
    if (is_fixnum(v)) d = double(fixnum_value(v));
    else if (is_real_flonum(v)) d = flonum_value(v);
    else signal_error(v, ERR_ARG1, name);
    return make_flonum(f(d), 0.0);
}

// All 30 names of one to four letters. Between c and r only a and d may stand, as cxr takes any
// letter but 'a' for a cdr.
static const PrimDEntry cxr_table[] = {
    {"car", nullptr},    {"cdr", nullptr},    {"caar", nullptr},   {"cadr", nullptr},   {"cdar", nullptr},
    {"cddr", nullptr},   {"caaar", nullptr},  {"caadr", nullptr},  {"cadar", nullptr},  {"caddr", nullptr},
    {"cdaar", nullptr},  {"cdadr", nullptr},  {"cddar", nullptr},  {"cdddr", nullptr},  {"caaaar", nullptr},
    {"caaadr", nullptr}, {"caadar", nullptr}, {"caaddr", nullptr}, {"cadaar", nullptr}, {"cadadr", nullptr},
    {"caddar", nullptr}, {"cadddr", nullptr}, {"cdaaar", nullptr}, {"cdaadr", nullptr}, {"cdadar", nullptr},
    {"cdaddr", nullptr}, {"cddaar", nullptr}, {"cddadr", nullptr}, {"cdddar", nullptr}, {"cddddr", nullptr},
    {nullptr, nullptr},
};

void register_cxr_primitives() { register_primitives(cxr_table); }
