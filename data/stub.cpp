// Temporary stand-ins until the data primitives land; that work replaces this file.
#include "data.h"

void register_char_primitives() {}
