// The state signal.h declares (the interrupt flags, the system error
// number), the bounds of the interpreter's stack with the overflow test
// that every recursive routine makes, and the argument checkers too long to
// be inline. The signallers themselves jump to the restart point, so the
// top level defines them.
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

// ---- argument checks ----

long list_length(Obj x) {
    Obj slow = x;
    long n = 0;
    for (;;) {
        if (is_immediate(x)) return x == IMM_EMPTY_LIST ? n : -1;
        if (!is_pair(x)) return -1;
        x = cdr(x);
        ++n;
        if (is_immediate(x)) return x == IMM_EMPTY_LIST ? n : -1;
        if (!is_pair(x)) return -1;
        x = cdr(x);
        ++n;
        slow = cdr(slow);
        if (x == slow) return -1;
    }
}

Range check_range(long len, Obj start, Obj end, int code, const char* name) {
    long i = 0, j = len;
    if (start != IMM_UNDEFINED) {
        i = check_fixnum(start, code, name);
        if (i < 0 || i > len) signal_error(start, ERR_OUT_OF_RANGE, name);
    }
    if (end != IMM_UNDEFINED) {
        j = check_fixnum(end, code + 1, name);
        if (j < i || j > len) signal_error(end, ERR_OUT_OF_RANGE, name);
    }
    return Range{i, j};
}

Range check_rest_range(Obj args, Obj rest, long len, int code, const char* name) {
    Obj start = IMM_UNDEFINED, end = IMM_UNDEFINED;
    if (is_pair(rest)) start = car(rest), rest = cdr(rest);
    if (is_pair(rest)) end = car(rest), rest = cdr(rest);
    Range r = check_range(len, start, end, code, name);
    if (rest != IMM_EMPTY_LIST) signal_error(args, ERR_WRONG_NUM_ARGS, name);
    return r;
}

// Refuses a call of prim for its argument count, as the evaluator does at
// the top level.
[[noreturn]] static void wrong_count(Obj prim) {
    signal_eval_error(IMM_EMPTY_LIST, IMM_EMPTY_LIST, prim, ERR_WRONG_NUM_ARGS, "");
}

long take_args(Obj args, Obj* out, long min, long max, const char* name, Obj prim) {
    long n = 0;
    Obj l = args;
    for (; is_pair(l) && n < max; l = cdr(l)) out[n++] = car(l);
    if (l != IMM_EMPTY_LIST || n < min) {
        if (prim) wrong_count(prim);
        signal_error(args, ERR_WRONG_NUM_ARGS, name);
    }
    for (long k = n; k < max; ++k) out[k] = IMM_UNDEFINED;
    return n;
}

