// The derived forms, as built-in syntax.
#include "internal.h"

void init_derived_forms() {}
