// Environments: frames as (formals . values) pairs, the search of a
// variable and its memoization into the code as a local_ref or global_ref.
#include "../storage/signal.h"
#include "eval.h"

Cell lookup_scratch = {IMM_UNDEFINED, IMM_EMPTY_LIST};

void damaged_environment(Obj ref) { signal_error(ref, "damaged environment", ""); }

// Writes the reference into the code unless it does not fit its fields.
static void memoize(Obj cell, unsigned depth, unsigned pos, bool rest) {
    if (depth <= unsigned(FRAME_DEPTH_LIMIT) && pos <= 0xFFFF) car(cell) = make_local_ref(depth, pos, rest);
}

Obj* lookup_variable(Obj cell, Obj env) {
    Obj sym = car(cell);
    Obj env0 = env;
    unsigned depth = 0;
    for (; is_cell(env); env = cdr(env), ++depth) {
        Obj frame = car(env);
        if (!is_cell(frame)) break;
        Obj c = frame;  // c(p): the pair before position p's value
        Obj formals = car(frame);
        for (unsigned p = 0;; ++p) {
            if (is_pair(formals)) {
                if (car(formals) == sym) {
                    Obj v = cdr(c);
                    if (!is_cell(v)) signal_eval_error(cell, env0, sym, "damaged environment", "");
                    memoize(cell, depth, p, false);
                    return &car(v);
                }
                formals = cdr(formals);
                c = cdr(c);
                if (!is_cell(c)) break;
                continue;
            }
            if (is_cell(formals) && formals == sym) {
                memoize(cell, depth, p, true);
                return &cdr(c);
            }
            break;
        }
    }
    if (env != IMM_EMPTY_LIST) signal_eval_error(cell, env0, sym, "damaged environment", "");
    if (symbol_value(sym) == IMM_UNDEFINED) signal_eval_error(cell, env0, sym, "unbound variable: ", "");
    car(cell) = make_global_ref(sym);
    return &symbol_value(sym);
}
