// Multiple values, dynamic-wind and exceptions. The dynamic state is two
// lists kept in a vector that is a collection root: the active winds, innermost first, each a pair (before . after),
// and the exception handlers, innermost first. A continuation remembers
// both; resuming it runs the after thunks of the winds it leaves and the
// before thunks of those it re-enters.
#include <csetjmp>
#include <cstring>
#ifdef KAV_SANITIZE
#include <sanitizer/asan_interface.h>
#endif

#include "../data/data.h"
#include "../io/io.h"
#include "../storage/storage.h"
#include "eval.h"
#include "internal.h"

Obj* control_slots = nullptr;

// ---- values ----


static Obj values(Obj args) { return make_values(args); }

static Obj call_with_values(Obj producer, Obj consumer) {
    check_procedure(producer, ERR_ARG1, "call-with-values");
    check_procedure(consumer, ERR_ARG2, "call-with-values");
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

// Winds whose thunks are C++ routines: the frame is (index . data), the
// index a fixnum into this table.
static HostWind host_winds[HOST_WIND_LIMIT];
static int host_wind_count = 0;

int register_host_wind(HostWind w) {
    if (host_wind_count == HOST_WIND_LIMIT) config_error("raise HOST_WIND_LIMIT", "");
    host_winds[host_wind_count] = w;
    return host_wind_count++;
}

Obj host_dynamic_wind(int kind, Obj data, Obj (*body)(Obj), Obj arg) {
    if (host_winds[kind].before) host_winds[kind].before(data);
    Obj outer = control_slots[CONTROL_WINDS];
    control_slots[CONTROL_WINDS] = cons(cons(make_fixnum(kind), data), outer);
    Obj v = body(arg);
    control_slots[CONTROL_WINDS] = outer;
    host_winds[kind].after(data);
    return v;
}

static void run_before(Obj w) {
    if (is_fixnum(car(w))) {
        if (host_winds[fixnum_value(car(w))].before) host_winds[fixnum_value(car(w))].before(cdr(w));
    } else {
        apply0(car(w));
    }
}

static void run_after(Obj w) {
    if (is_fixnum(car(w))) host_winds[fixnum_value(car(w))].after(cdr(w));
    else apply0(cdr(w));
}

static Obj dynamic_wind_prim(Obj before, Obj thunk, Obj after) {
    check_procedure(before, ERR_ARG1, "dynamic-wind");
    check_procedure(thunk, ERR_ARG2, "dynamic-wind");
    check_procedure(after, ERR_ARG3, "dynamic-wind");
    return dynamic_wind(before, thunk, after);
}

// Each wind leaves the list before its after thunk runs, so an error or
// escape from the thunk does not run it again.
void unwind_all_winds() {
    control_slots[CONTROL_HANDLERS] = IMM_EMPTY_LIST;
    while (is_pair(control_slots[CONTROL_WINDS])) {
        Obj w = car(control_slots[CONTROL_WINDS]);
        control_slots[CONTROL_WINDS] = cdr(control_slots[CONTROL_WINDS]);
        run_after(w);
    }
}

// Befores of the winds of to that lie outside common, outermost first.
static void rewind_to(Obj to, Obj common) {
    if (to == common) return;
    rewind_to(cdr(to), common);
    run_before(car(to));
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
        run_after(w);
    }
    rewind_to(to, a);
}

DynamicState save_dynamic_state() {
    return DynamicState{control_slots[CONTROL_WINDS], control_slots[CONTROL_HANDLERS], current_ports[CURRENT_INPUT],
                        current_ports[CURRENT_OUTPUT], active_calls, running_handler};
}

// The active calls come back last: the after and before thunks run on the
// stack as it is, and the jump that follows brings the saved one back.
// So does the handler variable that was running: a continuation made
// before an error's handler ran leaves that handler for good.
void restore_dynamic_state(const DynamicState& s) {
    if (s.winds != control_slots[CONTROL_WINDS]) travel_to_winds(s.winds);
    control_slots[CONTROL_HANDLERS] = s.handlers;
    current_ports[CURRENT_INPUT] = s.input;
    current_ports[CURRENT_OUTPUT] = s.output;
    active_calls = s.calls;
    running_handler = s.handler;
}


// ---- exceptions ----
// A handler is a procedure, or a guard's entry: a bytevector holding the
// address of the GuardFrame in guard_call's frame. Raising to a guard
// leaves the winds between, then jumps back into that frame, which is live
// whenever the entry is on the handler list (a continuation that re-enters
// the guard's body restores the frame with the stack).

// Fields of an error object.
enum ConditionField : long {
    COND_KIND,       // fixnum ConditionKind
    COND_MESSAGE,    // string
    COND_IRRITANTS,  // list
    COND_WHO,        // symbol of the procedure that signalled, or #f
    COND_BACKTRACE,  // list of (name file line), innermost first
    COND_CODE,       // fixnum: the error code, 0 for a message
    COND_TEXT,       // string: the message as the report writes it
    COND_OBJECT,     // the offending object as signalled
    COND_DETAIL,     // string: the line the report adds after its first, or #f
    COND_FIELDS,
};

Obj make_condition(ConditionKind kind, Obj message, Obj irritants, const char* who, int code, const char* text,
                   Obj object) {
    Obj c = make_record(REC_CONDITION, COND_FIELDS, IMM_FALSE);
    record_field_set(c, COND_KIND, make_fixnum(kind));
    record_field_set(c, COND_MESSAGE, message);
    record_field_set(c, COND_IRRITANTS, irritants);
    record_field_set(c, COND_BACKTRACE, IMM_EMPTY_LIST);
    record_field_set(c, COND_CODE, make_fixnum(code));
    record_field_set(c, COND_OBJECT, object);
    if (who && *who) record_field_set(c, COND_WHO, intern(who, long(std::strlen(who))));
    if (text) record_field_set(c, COND_TEXT, make_string_from_cstr(text));
    return c;
}

Obj condition_irritants(Obj c) { return record_field(c, COND_IRRITANTS); }
Obj condition_message(Obj c) { return record_field(c, COND_MESSAGE); }
void set_condition_backtrace(Obj c, Obj trace) { record_field_set(c, COND_BACKTRACE, trace); }
void set_condition_detail(Obj c, Obj text) { record_field_set(c, COND_DETAIL, text); }
bool is_user_condition(Obj c) { return is_record_of(c, REC_CONDITION) && record_field(c, COND_KIND) == make_fixnum(COND_USER); }

struct GuardFrame {
    std::jmp_buf context;
    DynamicState state;  // at the guard, which a raise to it takes back
    Obj entry;           // the guard's handler entry
    Obj condition;
    Obj raise_point;     // the raise's continuation, where a condition no clause takes is raised again; or #f
    bool continuable;
    bool may_miss;       // whether the clauses may all fail
};

static bool is_guard_entry(Obj h) { return is_bytevector(h); }
static GuardFrame* guard_frame_of(Obj h) {
    GuardFrame* g;
    std::memcpy(&g, bytevector_bytes(h), sizeof g);
    return g;
}

// Jumps back into the guard g's frame with obj; the guard leaves the winds
// between from there, where their after thunks have room to run.
[[noreturn]] static void escape_to_guard(GuardFrame* g, Obj obj, bool continuable, Obj raise_point) {
    g->condition = obj;
    g->continuable = continuable;
    g->raise_point = raise_point;
#ifdef KAV_SANITIZE
    char* here = static_cast<char*>(__builtin_frame_address(0));
    __asan_unpoison_memory_region(here, std::size_t(reinterpret_cast<char*>(g) - here));
#endif
    std::longjmp(g->context, 1);
}

// The guard a raise point is leaving, while its continuation is captured.
static GuardFrame* escaping_guard = nullptr;

// The routine that capturing the raise point calls with its continuation.
static Obj guard_escape(Obj k) {
    GuardFrame* g = escaping_guard;
    escape_to_guard(g, g->condition, g->continuable, k);
}

// A stack overflow's handlers run where the stack is nearly full: they may
// use the stack's reserve, and a guard takes it without saving the stack.
static bool is_stack_overflow(Obj obj) {
    if (!is_record_of(obj, REC_CONDITION) || record_field(obj, COND_CODE) != make_fixnum(0)) return false;
    Obj t = record_field(obj, COND_TEXT);
    return is_string(t) && std::strcmp(string_chars(t), "stack overflow") == 0;
}

// obj raised with no handler: the report an error gives with none, with
// the trace and the extra line the error object was made with.
[[noreturn]] static void unhandled(Obj obj) {
    static char text[512], who[128];
    if (!is_record_of(obj, REC_CONDITION)) signal_error(obj, "uncaught exception", "raise");
    Obj detail = record_field(obj, COND_DETAIL);
    if (is_string(detail)) note_error_detail(string_chars(detail));
    note_error_trace(record_field(obj, COND_BACKTRACE));
    Obj w = record_field(obj, COND_WHO);
    who[0] = 0;
    if (is_symbol_cell(w)) std::snprintf(who, sizeof who, "%s", string_chars(symbol_name(w)));
    Obj t = is_user_condition(obj) ? record_field(obj, COND_MESSAGE) : record_field(obj, COND_TEXT);
    std::snprintf(text, sizeof text, "%s", is_string(t) ? string_chars(t) : "");
    if (is_user_condition(obj)) {
        note_error_raised();
        signal_error(obj, text, who);
    }
    long code = fixnum_value(record_field(obj, COND_CODE));
    if (code > 0) signal_error(record_field(obj, COND_OBJECT), int(code), who);
    signal_error(record_field(obj, COND_OBJECT), text, who);
}

// Raises obj to the guard of entry h. A guard whose clauses may all fail
// keeps the raise point: when none takes obj, it resumes it, and this
// returns, so that obj is raised again from here, in this dynamic
// environment, to the handlers outside the guard.
static void raise_to_guard(Obj h, Obj obj, bool continuable) {
    GuardFrame* g = guard_frame_of(h);
    if (!g->may_miss || is_stack_overflow(obj)) escape_to_guard(g, obj, continuable, IMM_FALSE);
    g->condition = obj;
    g->continuable = continuable;
    escaping_guard = g;
    capture_continuation(control_slots[CONTROL_GUARD_ESCAPE]);
}

// Calls the innermost handler on obj with the handlers outside it in force.
static Obj call_handler(Obj obj, bool continuable) {
    Obj hs = control_slots[CONTROL_HANDLERS];
    if (!is_pair(hs)) unhandled(obj);
    Obj h = car(hs);
    if (is_guard_entry(h)) {
        raise_to_guard(h, obj, continuable);
        control_slots[CONTROL_HANDLERS] = cdr(hs);  // back at the raise: no clause took obj
        Obj v = call_handler(obj, true);  // a handler there may return to this point
        control_slots[CONTROL_HANDLERS] = hs;
        return v;
    }
    control_slots[CONTROL_HANDLERS] = cdr(hs);
    bool overflow = is_stack_overflow(obj);
    if (overflow) use_stack_reserve(true);
    Obj v = apply1(h, obj);
    if (overflow) use_stack_reserve(false);
    control_slots[CONTROL_HANDLERS] = hs;
    return v;
}

void drop_exception_handlers() {
    if (control_slots) control_slots[CONTROL_HANDLERS] = IMM_EMPTY_LIST;
}

void raise_object(Obj obj) {
    Obj hs = control_slots[CONTROL_HANDLERS];
    call_handler(obj, false);
    // The handler returned: an error in its dynamic environment.
    if (is_pair(hs)) control_slots[CONTROL_HANDLERS] = cdr(hs);
    signal_error(obj, "handler returned from non-continuable", "raise");
}

static Obj raise_prim(Obj obj) { raise_object(obj); }

static Obj raise_continuable(Obj obj) { return call_handler(obj, true); }

static Obj with_exception_handler(Obj handler, Obj thunk) {
    check_procedure(handler, ERR_ARG1, "with-exception-handler");
    check_procedure(thunk, ERR_ARG2, "with-exception-handler");
    Obj outer = control_slots[CONTROL_HANDLERS];
    control_slots[CONTROL_HANDLERS] = cons(handler, outer);
    Obj v = apply0(thunk);
    control_slots[CONTROL_HANDLERS] = outer;
    return v;
}

// What guard's clause procedure gives when no clause takes the condition.
static Obj guard_no_match() { return control_slots[CONTROL_GUARD_MISS]; }

// The body thunk under a guard entry; on a raise, the clause procedure on
// the condition, in the guard's dynamic environment. No clause: the
// condition is raised again from the raise point (or, for a stack overflow,
// from here).
static __attribute__((noinline)) Obj run_guard(Obj thunk, Obj clauses, bool may_miss) {
    GuardFrame frame;
    GuardFrame* volatile g = &frame;
    g->state = save_dynamic_state();
    g->condition = IMM_FALSE;
    g->raise_point = IMM_FALSE;
    g->may_miss = may_miss;
    Obj entry = make_bytevector(sizeof g, "guard");
    GuardFrame* gp = g;
    std::memcpy(bytevector_bytes(entry), &gp, sizeof gp);
    g->entry = entry;
    if (setjmp(g->context) == 0) {
        control_slots[CONTROL_HANDLERS] = cons(entry, g->state.handlers);
        Obj v = apply0(thunk);
        control_slots[CONTROL_HANDLERS] = g->state.handlers;
        keep_alive(entry);
        return v;
    }
    // The winds between the raise and here are left from this frame, and
    // what their after thunks raise comes to this guard too.
    active_calls = g->state.calls;  // the calls the jump left are gone
    use_stack_reserve(false);
    control_slots[CONTROL_HANDLERS] = cons(g->entry, g->state.handlers);
    if (control_slots[CONTROL_WINDS] != g->state.winds) travel_to_winds(g->state.winds);
    restore_dynamic_state(g->state);
    reset_printer();  // the raise may have come from the middle of a write
    Obj c = g->condition;
    Obj r = apply1(clauses, c);
    if (r != guard_no_match()) return r;
    if (is_continuation(g->raise_point)) resume_continuation(g->raise_point, IMM_UNSPECIFIED);
    if (g->continuable) return raise_continuable(c);
    raise_object(c);
}

static Obj guard_call(Obj thunk, Obj clauses) { return run_guard(thunk, clauses, true); }
static Obj guard_call_total(Obj thunk, Obj clauses) { return run_guard(thunk, clauses, false); }
Obj call_guarded(Obj thunk, Obj handler) { return run_guard(thunk, handler, false); }

// (error message irritant ...), or (error who message irritant ...) with
// who a symbol, the name of the procedure that reports.
static Obj error_prim(Obj args) {
    if (!is_pair(args)) signal_error(args, ERR_WRONG_NUM_ARGS, "error");
    Obj who = IMM_FALSE;
    if (is_symbol_cell(car(args)) && is_pair(cdr(args)) && is_string(car(cdr(args)))) {
        who = car(args);
        args = cdr(args);
    }
    Obj message = check_string(car(args), ERR_ARG1, "error");
    Obj c = make_condition(COND_USER, message, cdr(args), nullptr, 0, nullptr, IMM_UNDEFINED);
    record_field_set(c, COND_WHO, who);
    set_condition_backtrace(c, active_backtrace());
    raise_object(c);
}

static Obj check_condition(Obj c, const char* name) {
    if (!is_record_of(c, REC_CONDITION)) signal_error(c, ERR_ARG1, name);
    return c;
}

static Obj error_object_p(Obj x) { return make_bool(is_record_of(x, REC_CONDITION)); }
static Obj error_object_message(Obj c) { return record_field(check_condition(c, "error-object-message"), COND_MESSAGE); }
static Obj error_object_irritants(Obj c) {
    return record_field(check_condition(c, "error-object-irritants"), COND_IRRITANTS);
}
static Obj error_object_procedure(Obj c) { return record_field(check_condition(c, "error-object-procedure"), COND_WHO); }
static Obj error_object_backtrace(Obj c) {
    return record_field(check_condition(c, "error-object-backtrace"), COND_BACKTRACE);
}
static Obj read_error_p(Obj x) { return make_bool(is_record_of(x, REC_CONDITION) && record_field(x, COND_KIND) == make_fixnum(COND_READ)); }
static Obj file_error_p(Obj x) { return make_bool(is_record_of(x, REC_CONDITION) && record_field(x, COND_KIND) == make_fixnum(COND_FILE)); }

static void put_irritants(Obj c, std::FILE* f);

static void print_condition(Obj c, std::FILE* f, bool) {
    print_text("#[error-object ", f);
    print_obj(record_field(c, COND_MESSAGE), f, true);
    put_irritants(c, f);
    std::fputc(']', f);
}

static void put_irritants(Obj c, std::FILE* f) {
    for (Obj l = record_field(c, COND_IRRITANTS); is_pair(l); l = cdr(l)) {
        std::fputc(' ', f);
        print_obj(car(l), f, true);
    }
}

// (guard (var clause ...) body ...) is
// ('guard-call (lambda () body ...) (lambda (var) (cond clause ... (else 'miss))))
// with the else clause left out when the last clause is one.
static Obj expand_guard(Obj x, Obj, Obj) {
    Obj catcher = is_pair(cdr(x)) ? car(cdr(x)) : IMM_UNDEFINED;
    if (!is_pair(catcher) || !is_symbol(car(catcher)) || !is_pair(cdr(cdr(x)))) signal_error(x, ERR_ARG1, "guard");
    ListBuilder clauses;
    Obj last = IMM_FALSE;
    for (Obj l = cdr(catcher); l != IMM_EMPTY_LIST; l = cdr(l)) {
        if (!is_pair(l) || !is_pair(car(l))) signal_error(x, ERR_ARG1, "guard");
        last = car(l);
        add_elem(clauses, last);
    }
    bool total = is_pair(last) && car(last) == FORM_ELSE;
    if (!total) add_elem(clauses, cons2(FORM_ELSE, cons2(FORM_QUOTE, guard_no_match(), IMM_EMPTY_LIST), IMM_EMPTY_LIST));
    Obj handler =
        cons2(FORM_LAMBDA, cons(car(catcher), IMM_EMPTY_LIST), cons(cons(FORM_COND, clauses.head), IMM_EMPTY_LIST));
    Obj body = cons(FORM_LAMBDA, cons(IMM_EMPTY_LIST, cdr(cdr(x))));
    Obj op = cons2(FORM_QUOTE, control_slots[total ? CONTROL_GUARD_TOTAL : CONTROL_GUARD_CALL], IMM_EMPTY_LIST);
    return cons2(op, body, cons(handler, IMM_EMPTY_LIST));
}

static const PrimEntry<PK_LIST> control_list[] = {
    {"values", values},
    {"error", error_prim},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> control_args1[] = {
    {"raise", raise_prim},
    {"raise-continuable", raise_continuable},
    {"error-object?", error_object_p},
    {"error-object-message", error_object_message},
    {"error-object-irritants", error_object_irritants},
    {"error-object-procedure", error_object_procedure},
    {"error-object-backtrace", error_object_backtrace},
    {"read-error?", read_error_p},
    {"file-error?", file_error_p},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> control_args2[] = {
    {"call-with-values", call_with_values},
    {"with-exception-handler", with_exception_handler},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> control_args3[] = {
    {"dynamic-wind", dynamic_wind_prim},
    {nullptr, nullptr},
};

// The primitive registered under name, which is then unbound again.
static Obj hide_builtin(const char* name) {
    Obj sym = intern(name, long(std::strlen(name)));
    Obj p = symbol_value(sym);
    set_symbol_value(sym, IMM_UNDEFINED);
    return p;
}

// The vector of this file's state, a collection root.
static Obj control_vector = 0;

void register_control_primitives() {
    Obj v = alloc_vector(CONTROL_SLOT_COUNT, IMM_EMPTY_LIST, "control");
    control_vector = v;
    add_root(&control_vector);
    control_slots = vector_elements_for_stores(v);  // a root: walked at every collection
    record_printers[REC_VALUES] = print_values;
    record_printers[REC_CONDITION] = print_condition;
    register_primitives(control_list);
    register_primitives(control_args1);
    register_primitives(control_args2);
    register_primitives(control_args3);
    // guard's expansion calls these by value, so no binding can capture them
    static const PrimEntry<PK_ARGS2> guard_args2[] = {
        {"guard-call", guard_call},
        {"guard-call-total", guard_call_total},
        {nullptr, nullptr},
    };
    static const PrimEntry<PK_ARGS1> guard_args1[] = {{"guard-escape", guard_escape}, {nullptr, nullptr}};
    register_primitives(guard_args2);
    register_primitives(guard_args1);
    control_slots[CONTROL_GUARD_CALL] = hide_builtin("guard-call");
    control_slots[CONTROL_GUARD_TOTAL] = hide_builtin("guard-call-total");
    control_slots[CONTROL_GUARD_ESCAPE] = hide_builtin("guard-escape");
    control_slots[CONTROL_GUARD_MISS] = cons(IMM_FALSE, IMM_FALSE);
    define_builtin_syntax("guard", expand_guard);
}
