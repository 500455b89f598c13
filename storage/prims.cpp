// Primitive cells: a primitive's first word holds the cell index of its
// name string (from the heap's origin) over its kind, the second its routine.
#include "internal.h"
#include "prims.h"
#include "storage.h"

Obj make_primitive(const char* name, unsigned kind, void* routine) {
    Obj sym = intern_builtin_name(name);
    Cell* c = new_cell();
    long index = (long(symbol_name(sym)) - long(heap_origin)) / long(sizeof(Cell));
    c->car = (Obj(index) << 8) + kind;
    c->cdr = reinterpret_cast<Obj>(routine);
    symbol_value(sym) = make_obj(c);
    if (startup_over) keep_cell(make_obj(c));  // else frozen with start-up, or found if the freeze fails
    return make_obj(c);
}
