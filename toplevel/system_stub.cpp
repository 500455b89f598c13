// Temporary stand-ins until the system procedures land; that work replaces this file.
#include "toplevel.h"

void init_system_clocks() {}
void register_system_primitives() {}
