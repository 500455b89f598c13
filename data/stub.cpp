// Temporary stand-ins until the data primitives land; that work replaces this file.
#include "../toplevel/toplevel.h"
#include "data.h"

Obj list_to_vector(Obj) { signal_error(IMM_UNDEFINED, "not yet", "vector"); }
Obj string_eq_p(Obj a, Obj b) { return make_bool(a == b); }
void register_char_primitives() {}
void register_string_primitives() {}
void register_vector_primitives() {}
