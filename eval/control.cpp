// Multiple values and dynamic-wind. The dynamic state is two lists kept in
// a vector that a symbol no program names holds, so the collector sees
// them: the active winds, innermost first, each a pair (before . after),
// and the exception handlers, innermost first. A continuation remembers
// both; resuming it runs the after thunks of the winds it leaves and the
// before thunks of those it re-enters.
#include "../data/data.h"
#include "../io/io.h"
#include "../storage/storage.h"
#include "eval.h"

Obj* control_slots = nullptr;

// ---- values ----

Obj make_values(Obj list) {
    if (is_pair(list) && cdr(list) == IMM_EMPTY_LIST) return car(list);
    Obj r = make_record(REC_VALUES, 1, IMM_EMPTY_LIST);
    record_field(r, 0) = list;
    return r;
}

Obj values_list(Obj v) { return is_record_of(v, REC_VALUES) ? record_field(v, 0) : cons(v, IMM_EMPTY_LIST); }

static Obj values(Obj args) { return make_values(args); }

static Obj call_with_values(Obj producer, Obj consumer) {
    if (!procedure_p_test(producer)) signal_error(producer, ERR_ARG1, "call-with-values");
    if (!procedure_p_test(consumer)) signal_error(consumer, ERR_ARG2, "call-with-values");
    Obj v = apply0(producer);
    if (is_record_of(v, REC_VALUES)) return apply(consumer, record_field(v, 0), IMM_EMPTY_LIST);
    return apply1(consumer, v);
}

// Each value on a line of its own, as the prompt shows them; none shows nothing.
static void print_values(Obj r, std::FILE* f, bool writing) {
    for (Obj l = record_field(r, 0); is_pair(l); l = cdr(l)) {
        print_obj(car(l), f, writing);
        if (cdr(l) != IMM_EMPTY_LIST) std::fputc('\n', f);
    }
}

// ---- dynamic-wind ----

Obj dynamic_wind(Obj before, Obj thunk, Obj after) {
    apply0(before);
    Obj outer = control_slots[CONTROL_WINDS];
    control_slots[CONTROL_WINDS] = cons(cons(before, after), outer);
    Obj v = apply0(thunk);
    control_slots[CONTROL_WINDS] = outer;
    apply0(after);
    return v;
}

static Obj dynamic_wind_prim(Obj before, Obj thunk, Obj after) {
    if (!procedure_p_test(before)) signal_error(before, ERR_ARG1, "dynamic-wind");
    if (!procedure_p_test(thunk)) signal_error(thunk, ERR_ARG2, "dynamic-wind");
    if (!procedure_p_test(after)) signal_error(after, ERR_ARG3, "dynamic-wind");
    return dynamic_wind(before, thunk, after);
}

// Each wind leaves the list before its after thunk runs, so an error or
// escape from the thunk does not run it again.
void unwind_all_winds() {
    control_slots[CONTROL_HANDLERS] = IMM_EMPTY_LIST;
    while (is_pair(control_slots[CONTROL_WINDS])) {
        Obj w = car(control_slots[CONTROL_WINDS]);
        control_slots[CONTROL_WINDS] = cdr(control_slots[CONTROL_WINDS]);
        apply0(cdr(w));
    }
}

// Befores of the winds of to that lie outside common, outermost first.
static void rewind_to(Obj to, Obj common) {
    if (to == common) return;
    rewind_to(cdr(to), common);
    apply0(car(car(to)));
    control_slots[CONTROL_WINDS] = to;
}

void travel_to_winds(Obj to) {
    Obj from = control_slots[CONTROL_WINDS];
    long nf = list_length(from), nt = list_length(to);
    Obj a = from, b = to;
    for (; nf > nt; --nf) a = cdr(a);
    for (; nt > nf; --nt) b = cdr(b);
    while (a != b) {
        a = cdr(a);
        b = cdr(b);
    }
    while (control_slots[CONTROL_WINDS] != a) {
        Obj w = car(control_slots[CONTROL_WINDS]);
        control_slots[CONTROL_WINDS] = cdr(control_slots[CONTROL_WINDS]);
        apply0(cdr(w));
    }
    rewind_to(to, a);
}

static const PrimEntry<PK_LIST> control_list[] = {
    {"values", values},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> control_args2[] = {
    {"call-with-values", call_with_values},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> control_args3[] = {
    {"dynamic-wind", dynamic_wind_prim},
    {nullptr, nullptr},
};

void register_control_primitives() {
    Obj v = alloc_vector(CONTROL_SLOT_COUNT, IMM_EMPTY_LIST, "control");
    symbol_value(intern_builtin_name(" dynamic state")) = v;
    control_slots = vector_elements(v);
    record_printers[REC_VALUES] = print_values;
    register_primitives(control_list);
    register_primitives(control_args2);
    register_primitives(control_args3);
}
