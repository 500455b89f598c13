// Temporary stand-ins until the data primitives land; that work replaces this file.
#include "../toplevel/toplevel.h"
#include "data.h"

long list_length(Obj x) {
    long n = 0;
    while (is_pair(x)) { x = cdr(x); ++n; }
    return x == IMM_EMPTY_LIST ? n : -1;
}
Obj eqv(Obj a, Obj b) { return make_bool(a == b); }
Obj equal(Obj a, Obj b) { return make_bool(a == b); }
Obj memv(Obj x, Obj l) {
    for (; is_pair(l); l = cdr(l)) if (car(l) == x) return l;
    return IMM_FALSE;
}
Obj append(Obj) { signal_error(IMM_UNDEFINED, "not yet", "append"); }
Obj list_to_vector(Obj) { signal_error(IMM_UNDEFINED, "not yet", "vector"); }
Obj string_eq_p(Obj a, Obj b) { return make_bool(a == b); }
void register_data_primitives() {}
