// Environments: frames as (formals . values) pairs, the search of a
// variable and its memoization into the code as a local_ref or global_ref.
#include "../storage/signal.h"
#include "internal.h"

Cell lookup_scratch = {IMM_UNDEFINED, IMM_EMPTY_LIST};

void damaged_environment(Obj ref) { signal_error(ref, "damaged environment", ""); }

// Writes the reference into the code unless it does not fit its fields.
static void memoize(Obj cell, unsigned depth, unsigned pos, bool rest) {
    if (depth <= unsigned(FRAME_DEPTH_LIMIT) && pos <= 0xFFFF) set_car(cell, make_local_ref(depth, pos, rest));
}

// The slot of sym in the frames of env, memoizing cell's car at depth base
// plus the frame's; 0 when no frame binds it and env ends properly.
static Obj* search_frames(Obj cell, Obj sym, Obj env, unsigned base, Obj env0) {
    unsigned depth = base;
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
                    return car_word(v);
                }
                formals = cdr(formals);
                c = cdr(c);
                if (!is_cell(c)) break;
                continue;
            }
            if (is_cell(formals) && formals == sym) {
                memoize(cell, depth, p, true);
                return cdr_word(c);
            }
            break;
        }
    }
    if (env != IMM_EMPTY_LIST) signal_eval_error(cell, env0, sym, "damaged environment", "");
    return nullptr;
}

// A free alias means its symbol in the frames around its macro's
// definition: the outermost frames of env, as many as there were then.
static Obj* lookup_alias(Obj cell, Obj alias, Obj env0) {
    Obj env = env0;
    unsigned base = 0;
    Obj sym = alias;
    while (is_alias(sym)) {
        for (long n = env_depth(env); n > alias_depth(sym); --n, ++base) env = cdr(env);
        sym = alias_symbol(sym);
        if (Obj* slot = search_frames(cell, sym, env, base, env0)) return slot;
    }
    if (symbol_value(sym) == IMM_UNDEFINED) signal_eval_error(cell, env0, alias, "unbound variable: ", "");
    sym = imported_binding(sym);
    set_car(cell, make_global_ref(sym));
    return symbol_value_word(sym);
}

Obj* lookup_variable(Obj cell, Obj env) {
    Obj sym = car(cell);
    if (Obj* slot = search_frames(cell, sym, env, 0, env)) return slot;
    if (symbol_value(sym) == IMM_UNDEFINED) signal_eval_error(cell, env, sym, "unbound variable: ", "");
    if (is_alias(sym)) return lookup_alias(cell, sym, env);
    sym = imported_binding(sym);  // a library's variable is its own cell
    set_car(cell, make_global_ref(sym));
    return symbol_value_word(sym);
}
