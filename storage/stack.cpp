// The bounds of the interpreter's stack and the overflow test that every
// recursive routine makes.
#include "signal.h"

char* stack_limit = nullptr;
static char* stack_lowest = nullptr;

void set_stack_bounds(char* lowest) {
    stack_lowest = lowest;
    stack_limit = lowest + STACK_SAFETY_MARGIN;
}

void widen_stack_for_report(bool widen) {
    if (stack_lowest) stack_limit = stack_lowest + (widen ? STACK_SAFETY_MARGIN / 2 : STACK_SAFETY_MARGIN);
}

void check_stack(const char* name) {
    char probe;
    if (&probe < stack_limit) signal_error(IMM_UNDEFINED, "stack overflow", name);
}
