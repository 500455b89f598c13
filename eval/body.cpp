// Internal definitions. A body's definitions (those at its own level,
// inside a begin there, or made by macro uses there) bind their names as
// letrec* does: before any of the body's expressions runs, the frame is
// extended with every name the body defines, in the same order on every
// call, so no reference memoized within the frame ever changes meaning.
// A define then stores into its slot; one that finds no slot in the
// innermost frame is not at body level and is reported.
#include "internal.h"

// The name a define form x defines (through curried targets), or 0.
static Obj defined_name(Obj x) {
    Obj o = cdr(x);
    if (!is_pair(o)) return 0;
    Obj t = car(o);
    while (is_pair(t)) t = car(t);
    if (is_form_marker(t)) special_name_bound(t, FORM_DEFINE);
    return is_symbol_cell(t) ? t : 0;
}

// Scan state: the names found so far, newest first, in front of the
// frame's own names (which hide a macro as well), and the macros that
// define-syntax forms of this body have made, as (keyword . macro).
struct BodyScan {
    Obj names;
    Obj macros;
    Obj env;
};

// The macro the keyword h names at this point of the body, or 0.
static Obj body_macro(Obj h, const BodyScan& s) {
    for (Obj l = s.macros; is_pair(l); l = cdr(l))
        if (car(car(l)) == h) return cdr(car(l));
    for (Obj l = s.names; is_pair(l); l = cdr(l))
        if (car(l) == h) return 0;  // the body's own variable hides it
    Obj v = *binding_slot(h, s.env);
    return is_macro(v) ? v : 0;
}

// A (define name (quote macro)) that define-syntax made: the body's own
// later uses of name are expanded with it during the scan.
static void note_macro(Obj x, BodyScan& s) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_pair(cdr(o))) return;
    Obj v = car(cdr(o));
    if (is_pair(v) && car(v) == FORM_QUOTE && is_pair(cdr(v)) && is_macro(car(cdr(v))))
        s.macros = acons(car(o), car(cdr(v)), s.macros);
}

static void scan_forms(Obj b, BodyScan& s) {
    check_stack("define");
    for (; is_pair(b); b = cdr(b)) {
        Obj e = car(b);
        for (;;) {
            if (!is_pair(e)) break;
            Obj h = car(e);
            if (h == FORM_DEFINE) {
                if (Obj n = defined_name(e)) s.names = cons(n, s.names);
                note_macro(e, s);
            } else if (h == FORM_BEGIN) {
                scan_forms(cdr(e), s);
            } else if (is_symbol_cell(h)) {
                Obj m = body_macro(h, s);
                if (!m) break;
                expand_macro_in_body(m, e, s.env);  // in place, as the loop would
                continue;
            }
            break;
        }
    }
}

// A body that defines must be scanned on every call. The scan starts at a
// body whose first form may define, and a first form that is a call stops
// looking so once its operator is memoized: it is wrapped in a begin.
static void keep_scanned(Obj b) {
    Obj e = car(b);
    if (is_pair(e) && (car(e) == FORM_DEFINE || car(e) == FORM_BEGIN)) return;
    Obj wrapped = cons2(FORM_BEGIN, e, IMM_EMPTY_LIST);
    set_car(b, wrapped);
}

// The names found are consed straight onto the frame's own names, newest
// first, so the extended list costs one cell a name, and the values one.
void scan_body(Obj b, Obj env) {
    Obj f = car(env);
    BodyScan s = {car(f), IMM_EMPTY_LIST, env};
    scan_forms(b, s);
    if (s.names == car(f)) return;
    keep_scanned(b);
    Obj values = cdr(f);
    for (Obj l = s.names; l != car(f); l = cdr(l)) values = cons(IMM_UNDEFINED, values);
    bool outer = defer_interrupts();
    set_car(f, s.names);
    set_cdr(f, values);
    allow_interrupts(outer);
}

Obj* frame_slot(Obj frame, Obj sym) {
    Obj c = frame;
    for (Obj f = car(frame);;) {
        if (is_pair(f)) {
            if (!is_cell_pointer(cdr(c))) return nullptr;
            if (car(f) == sym) return car_word(cdr(c));
            f = cdr(f);
            c = cdr(c);
            continue;
        }
        return f == sym ? cdr_word(c) : nullptr;
    }
}

// Whether the forms hold a definition at their level (a define, or a use
// of a macro, which may expand into one).
static bool holds_definition(Obj forms, Obj env) {
    for (; is_pair(forms); forms = cdr(forms)) {
        Obj e = car(forms);
        if (!is_pair(e)) continue;
        Obj h = car(e);
        if (h == FORM_DEFINE) return true;
        if (h == FORM_BEGIN && holds_definition(cdr(e), env)) return true;
        if (is_symbol_cell(h)) {
            Obj v = *binding_slot(h, env);
            if (is_macro(v)) return true;
        }
    }
    return false;
}

Obj local_definitions(Obj e, Obj env) {
    if (!is_pair(e) || car(e) != FORM_BEGIN || !holds_definition(cdr(e), env)) return e;
    return cons2(FORM_LET, IMM_EMPTY_LIST, cdr(e));
}

void prepare_lambda_body(Obj o, Obj env) {
    Obj b = cdr(o);
    if (cdr(b) == IMM_EMPTY_LIST) {  // (lambda formals (begin form ...)) or (lambda formals (define ...))
        Obj e = car(b);
        if (car(e) == FORM_DEFINE) set_cdr(b, cons(IMM_UNSPECIFIED, IMM_EMPTY_LIST));
        else if (is_pair(cdr(e)) && holds_definition(cdr(e), env)) set_cdr(o, cdr(e));
        return;
    }
    // the scan starts only at a body whose first form may define
    if (holds_definition(cdr(b), env)) set_cdr(o, cons(cons(FORM_BEGIN, IMM_EMPTY_LIST), b));
}
