// Temporary stand-ins until turtle graphics land; that work replaces this file.
#include "turtle.h"

void init_graphics() {}
void reset_graphics_mode() {}
void register_turtle_primitives() {}
