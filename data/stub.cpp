// Temporary stand-ins until the data primitives land; that work replaces this file.
#include "../toplevel/toplevel.h"
#include "data.h"

Obj string_eq_p(Obj a, Obj b) { return make_bool(a == b); }
void register_char_primitives() {}
void register_string_primitives() {}
