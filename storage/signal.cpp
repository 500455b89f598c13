// The state signal.h declares: the interrupt flags, the system error
// number, and the bounds of the interpreter's stack with the overflow test
// that every recursive routine makes. The signallers themselves jump to the
// restart point, so the top level defines them.
#include "signal.h"

volatile std::sig_atomic_t interrupts_deferred = 0;
volatile std::sig_atomic_t interrupt_pending = 0;
volatile std::sig_atomic_t restart_ok = 0;
int sys_errno = 0;

#ifdef KAV_FUZZ
long fuzz_cell_budget = -1;
int fuzz_budget_overruns = 0;
#endif

char* stack_limit = nullptr;
static char* stack_lowest = nullptr;

void set_stack_bounds(char* lowest) {
    stack_lowest = lowest;
    stack_limit = lowest + STACK_SAFETY_MARGIN;
}

// While a stack overflow's handlers run, the limit stands halfway into the
// margin; a report takes half of what is left below the limit in force.
static bool reserve_in_use = false;
static char* resting_limit() { return stack_lowest + (reserve_in_use ? STACK_SAFETY_MARGIN / 2 : STACK_SAFETY_MARGIN); }

void widen_stack_for_report(bool widen) {
    if (stack_lowest) stack_limit = widen ? stack_lowest + (resting_limit() - stack_lowest) / 2 : resting_limit();
}

void use_stack_reserve(bool use) {
    reserve_in_use = use;
    if (stack_lowest) stack_limit = resting_limit();
}

void check_stack(const char* name) {
    char probe;
    if (&probe < stack_limit) signal_error(IMM_UNDEFINED, "stack overflow", name);
}
