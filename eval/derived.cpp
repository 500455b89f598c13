// The derived forms, as built-in syntax: each expands a use into the core
// forms once, in place. Procedures an expansion calls are reached through
// symbols of their own that no program can name or rebind, so a local
// variable called length or apply at the use site changes nothing; the
// printer shows them by their usual names.
#include <cstdio>

#include "../data/data.h"
#include "../io/io.h"
#include "internal.h"

// ---- building code ----

static Obj list1(Obj a) { return cons(a, IMM_EMPTY_LIST); }
static Obj list2(Obj a, Obj b) { return cons2(a, b, IMM_EMPTY_LIST); }
static Obj list3(Obj a, Obj b, Obj c) { return cons(a, cons2(b, c, IMM_EMPTY_LIST)); }
static Obj list4(Obj a, Obj b, Obj c, Obj d) { return cons2(a, b, cons2(c, d, IMM_EMPTY_LIST)); }
static Obj quoted(Obj d) { return list2(FORM_QUOTE, d); }
static Obj lambda(Obj formals, Obj body) { return cons2(FORM_LAMBDA, formals, body); }

// A fresh variable for an expansion's own use: it can never be the same
// symbol as anything the use site names.
static Obj temp(const char* name) { return make_alias(intern(name, long(std::strlen(name))), 0); }

// Every private symbol: code refers to them through global references,
// which the collector does not follow, so this list, a root, keeps them.
static Obj private_symbols = IMM_EMPTY_LIST;

// A symbol cell named name holding value, entered in no table.
static Obj private_symbol(Obj name_sym, Obj value) {
    Cell* c = new_cell();
    fill_typed_cell(c, symbol_name(name_sym) + TC_SYMBOL_TAG, value);
    Obj sym = make_obj(c);
    private_symbols = cons(sym, private_symbols);
    return sym;
}

// A private symbol holding the start-up value of the global name, so that
// a program's own definition of the name cannot change an expansion.
static Obj startup_procedure(const char* name) {
    Obj sym = intern(name, long(std::strlen(name)));
    if (!is_procedure(symbol_value(sym))) config_error("needs the procedure ", name);
    return private_symbol(sym, symbol_value(sym));
}

// A primitive registered under reg_name but reachable only through the
// private symbol it returns, which prints as shown. Start-up only: the
// registered name is left unbound, free for programs.
template <unsigned Kind> static Obj private_primitive(const char* shown, const char* reg_name, typename PrimRoutine<Kind>::type f) {
    Obj p = make_primitive(reg_name, Kind, reinterpret_cast<void*>(f));
    Obj reg = intern(reg_name, long(std::strlen(reg_name)));
    set_symbol_value(reg, IMM_UNDEFINED);
    return private_symbol(intern(shown, long(std::strlen(shown))), p);
}

Obj hidden_primitive(const char* name, unsigned kind, void* routine) {
    Obj p = make_primitive(name, kind, routine);
    set_symbol_value(intern(name, long(std::strlen(name))), IMM_UNDEFINED);
    return p;
}

Obj private_procedure_ref(Obj proc) {
    const char* name = primitive_name(proc);
    return make_global_ref(private_symbol(intern(name, long(std::strlen(name))), proc));
}

static Obj sym_apply, sym_length, sym_eq, sym_ge, sym_call_with_values, sym_dynamic_wind, sym_not;
static Obj p_delay, p_delay_force, p_make_record, p_record_p, p_record_ref, p_record_set, p_param_convert,
    p_param_swap, p_assertion_failed, p_values_fit, p_case_lambda_miss;
static Obj sym_make_parameter;

// A reference to one of the expansions' own procedures.
static Obj private_ref(Obj p) { return make_global_ref(p); }

// A proper list: circular and dotted ones are not.
static bool is_proper(Obj l) { return list_length(l) >= 0; }

// A copy of the code x without aliases, to show as it was written: the
// original is memoized as it runs.
static Obj code_as_written(Obj x) {
    check_stack("assert");
    if (is_alias(x)) return strip_alias(x);
    if (is_pair(x)) return cons(code_as_written(car(x)), code_as_written(cdr(x)));
    return x;
}

// The body list b as one expression.
static Obj sequence(Obj b) { return is_pair(b) && cdr(b) == IMM_EMPTY_LIST ? car(b) : cons(FORM_BEGIN, b); }

// ---- when, unless, letrec*, assert ----

static Obj expand_when(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_proper(o)) form_error(x, ERR_ARG1, "when");
    return list3(FORM_IF, car(o), sequence(cdr(o)));
}

static Obj expand_unless(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_proper(o)) form_error(x, ERR_ARG1, "unless");
    return list4(FORM_IF, car(o), IMM_UNSPECIFIED, sequence(cdr(o)));
}

// (letrec* ((v init) ...) body ...): every v bound first, then each init
// evaluated and stored in order, so an init sees the values before it.
static Obj expand_letrec_star(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_proper(car(o)) || !is_pair(cdr(o))) form_error(x, ERR_ARG1, "letrec*");
    Obj binds = IMM_EMPTY_LIST, sets = IMM_EMPTY_LIST;
    for (Obj l = car(o); is_pair(l); l = cdr(l)) {
        Obj b = car(l);
        if (list_length(b) != 2 || !is_symbol_cell(car(b))) form_error(b, ERR_ARG1, "letrec*");
        binds = cons(list2(car(b), IMM_UNDEFINED), binds);
        sets = cons(list3(FORM_SET, car(b), car(cdr(b))), sets);
    }
    Obj body = list1(cons2(FORM_LET, IMM_EMPTY_LIST, cdr(o)));
    for (; is_pair(sets); sets = cdr(sets)) body = cons(car(sets), body);
    return cons2(FORM_LETREC, binds, body);
}

static Obj expand_assert(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || cdr(o) != IMM_EMPTY_LIST) form_error(x, ERR_ARG1, "assert");
    Obj fail = list2(private_ref(p_assertion_failed), quoted(code_as_written(car(o))));
    return list4(FORM_IF, car(o), IMM_UNSPECIFIED, fail);
}

static Obj assertion_failed(Obj expr) { signal_form_error(expr, "assertion failed:", "assert"); }

// ---- cond-expand and features ----

static Obj features() {
    static const char* const names[] = {"r7rs", "exact-closed", "kav",
#if defined(__linux__)
                                        "linux", "posix", "unix",
#endif
#if defined(__x86_64__)
                                        "x86-64",
#elif defined(__aarch64__)
                                        "aarch64",
#endif
#if __SIZEOF_POINTER__ == 8
                                        "lp64",
#else
                                        "ilp32",
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                                        "little-endian",
#else
                                        "big-endian",
#endif
                                        nullptr};
    Obj l = IMM_EMPTY_LIST;
    long n = 0;
    while (names[n]) ++n;
    while (n-- > 0) l = cons(intern(names[n], long(std::strlen(names[n]))), l);
    return l;
}

static bool feature_holds(Obj req, Obj x) {
    check_stack("cond-expand");
    req = strip_alias(req);
    if (is_symbol_cell(req)) return memv(req, features()) != IMM_FALSE;
    if (!is_pair(req) || !is_proper(req)) form_error(x, ERR_ARG1, "cond-expand");
    Obj h = strip_alias(car(req));
    if (h == FORM_AND || h == FORM_OR) {
        for (Obj l = cdr(req); is_pair(l); l = cdr(l))
            if (feature_holds(car(l), x) != (h == FORM_AND)) return h == FORM_OR;
        return h == FORM_AND;
    }
    if (h == sym_not && list_length(req) == 2) return !feature_holds(car(cdr(req)), x);
    if (is_symbol_cell(h) && std::strcmp(string_chars(symbol_name(h)), "library") == 0 && list_length(req) == 2) {
        return library_available(strip_syntax(car(cdr(req))));
    }
    form_error(req, ERR_ARG1, "cond-expand");
}

bool feature_requirement_holds(Obj req, Obj x) { return feature_holds(req, x); }

static Obj expand_cond_expand(Obj x, Obj, Obj) {
    for (Obj l = cdr(x); is_pair(l); l = cdr(l)) {
        Obj cl = car(l);
        if (!is_pair(cl) || !is_proper(cl)) form_error(x, ERR_ARG1, "cond-expand");
        if (car(cl) == FORM_ELSE || feature_holds(car(cl), x)) return cons(FORM_BEGIN, cdr(cl));
    }
    return list1(FORM_BEGIN);
}

// ---- multiple values ----

// A copy of formals with each variable replaced by a temp, and the list of
// (variable temp) bindings, consed onto *binds.
static Obj temp_formals(Obj formals, Obj* binds, Obj x, const char* name) {
    if (formals == IMM_EMPTY_LIST) return formals;
    if (is_symbol_cell(formals)) {
        Obj t = temp("v");
        *binds = cons(list2(formals, t), *binds);
        return t;
    }
    if (!is_pair(formals) || !is_symbol_cell(car(formals))) form_error(x, ERR_ARG1, name);
    Obj t = temp("v");
    *binds = cons(list2(car(formals), t), *binds);
    return cons(t, temp_formals(cdr(formals), binds, x, name));
}

static Obj call_with_values_of(Obj expr, Obj consumer) {
    return list3(private_ref(sym_call_with_values), lambda(IMM_EMPTY_LIST, list1(expr)), consumer);
}

// (let-values (((formals) expr) ...) body ...): each expr's values bound
// to temps first, so no expr sees another's variables.
static Obj let_values(Obj x, Obj bindings, Obj body, bool sequential) {
    if (bindings == IMM_EMPTY_LIST) return cons2(FORM_LET, IMM_EMPTY_LIST, body);
    Obj b = car(bindings);
    if (list_length(b) != 2) form_error(x, ERR_ARG1, sequential ? "let*-values" : "let-values");
    if (sequential || cdr(bindings) == IMM_EMPTY_LIST) {
        Obj inner = cdr(bindings) == IMM_EMPTY_LIST ? body : list1(let_values(x, cdr(bindings), body, sequential));
        return call_with_values_of(car(cdr(b)), lambda(car(b), inner));
    }
    // several parallel bindings: temps all through, the real names last
    Obj binds = IMM_EMPTY_LIST;
    Obj result = IMM_FALSE, *hole = &result;
    for (Obj l = bindings; is_pair(l); l = cdr(l)) {
        Obj bl = car(l);
        if (list_length(bl) != 2) form_error(x, ERR_ARG1, "let-values");
        Obj f = temp_formals(car(bl), &binds, x, "let-values");
        Obj c = call_with_values_of(car(cdr(bl)), lambda(f, list1(IMM_FALSE)));
        store_word(hole, c);
        hole = car_word(cdr(cdr(car(cdr(cdr(c))))));  // the consumer's body
    }
    store_word(hole, cons2(FORM_LET, binds, body));
    return result;
}

static Obj expand_let_values(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_proper(car(o)) || !is_pair(cdr(o))) form_error(x, ERR_ARG1, "let-values");
    return let_values(x, car(o), cdr(o), false);
}

static Obj expand_let_star_values(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_proper(car(o)) || !is_pair(cdr(o))) form_error(x, ERR_ARG1, "let*-values");
    return let_values(x, car(o), cdr(o), true);
}

static Obj expand_receive(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_pair(cdr(o)) || !is_pair(cdr(cdr(o)))) form_error(x, ERR_ARG1, "receive");
    return call_with_values_of(car(cdr(o)), lambda(car(o), cdr(cdr(o))));
}

// The values vs when they suit formals; otherwise a report that names the
// variables.
static Obj values_fit(Obj formals, Obj vs) {
    long need = 0, have = 0;
    Obj f = formals;
    for (; is_pair(f); f = cdr(f)) ++need;
    for (Obj v = vs; is_pair(v); v = cdr(v)) ++have;
    if (f == IMM_EMPTY_LIST ? have == need : have >= need) return vs;
    static char text[48];
    std::snprintf(text, sizeof text, "%ld value%s for", have, have == 1 ? "" : "s");
    signal_form_error(formals, text, "define-values");
}

// (define-values formals expr): each variable defined, then set from the
// values, so the definitions work at top level and in bodies alike. The
// values are checked against the formals first, so a wrong count is
// reported with the variables' names.
static Obj expand_define_values(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (list_length(o) != 2) form_error(x, ERR_ARG1, "define-values");
    Obj binds = IMM_EMPTY_LIST;
    Obj f = temp_formals(car(o), &binds, x, "define-values");
    Obj defs = IMM_EMPTY_LIST, sets = IMM_EMPTY_LIST;
    for (Obj l = binds; is_pair(l); l = cdr(l)) {
        defs = cons(list3(FORM_DEFINE, car(car(l)), IMM_FALSE), defs);
        sets = cons(list3(FORM_SET, car(car(l)), car(cdr(car(l)))), sets);
    }
    if (sets == IMM_EMPTY_LIST) sets = list1(IMM_UNSPECIFIED);
    Obj vs = temp("values");
    Obj fit = list3(private_ref(p_values_fit), quoted(strip_syntax(car(o))), vs);
    Obj spread = list3(private_ref(sym_apply), lambda(f, sets), fit);
    Obj call = call_with_values_of(car(cdr(o)), lambda(vs, list1(spread)));
    return cons(FORM_BEGIN, append(list2(defs, list1(call))));
}

// ---- case-lambda ----

// The test that n arguments suit formals f.
static Obj arity_test(Obj f, Obj n, Obj x) {
    long k = 0;
    for (; is_pair(f); f = cdr(f)) {
        if (!is_symbol_cell(car(f))) form_error(x, ERR_ARG1, "case-lambda");
        ++k;
    }
    if (f != IMM_EMPTY_LIST && !is_symbol_cell(f)) form_error(x, ERR_ARG1, "case-lambda");
    Obj op = f == IMM_EMPTY_LIST ? private_ref(sym_eq) : private_ref(sym_ge);
    return list3(op, n, make_fixnum(k));
}

// A call of the case-lambda procedure self with the arguments args that
// no clause takes: reported as a primitive reports a wrong count, under
// self's name with the arguments, and with what its clauses (whose
// formals are the list formals) take.
static Obj case_lambda_miss(Obj self, Obj args, Obj formals) {
    Arity shapes[CASE_LAMBDA_SHAPES];
    int count = 0;
    for (Obj l = formals; is_pair(l) && count < CASE_LAMBDA_SHAPES; l = cdr(l)) shapes[count++] = formals_arity(car(l));
    const char* name = procedure_name_text(self, "case-lambda");
    note_arity(name, shapes, count, list_length(args));
    signal_error(args, ERR_WRONG_NUM_ARGS, name);
}

// (case-lambda (formals body ...) ...) becomes a procedure of any number
// of arguments that applies the first clause whose formals suit them, and
// reports a call that none suits as a wrong count for itself:
// (let ((clause (lambda formals body ...)) ...)
//   (letrec ((self (lambda args (let ((n (length args)))
//                    (cond (test (apply clause args)) ... (else (miss self args 'formals)))))))
//     self))
static Obj expand_case_lambda(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_proper(o)) form_error(x, ERR_ARG1, "case-lambda");
    Obj args = temp("args"), n = temp("n"), self = temp("case-lambda");
    Obj binds = IMM_EMPTY_LIST, clauses = IMM_EMPTY_LIST, formals = IMM_EMPTY_LIST;
    for (Obj l = o; is_pair(l); l = cdr(l)) {
        Obj cl = car(l);
        if (!is_pair(cl) || !is_pair(cdr(cl))) form_error(x, ERR_ARG1, "case-lambda");
        Obj c = temp("clause");
        binds = cons(list2(c, lambda(car(cl), cdr(cl))), binds);
        Obj call = list3(private_ref(sym_apply), c, args);
        clauses = cons(list2(arity_test(car(cl), n, x), call), clauses);
        formals = cons(car(cl), formals);
    }
    Obj in_order = IMM_EMPTY_LIST;
    for (; is_pair(formals); formals = cdr(formals)) in_order = cons(car(formals), in_order);
    Obj miss = list4(private_ref(p_case_lambda_miss), self, args, quoted(in_order));
    Obj cond = cons(FORM_COND, list1(list2(FORM_ELSE, miss)));
    for (; is_pair(clauses); clauses = cdr(clauses)) set_cdr(cond, cons(car(clauses), cdr(cond)));
    Obj count = list1(list2(n, list2(private_ref(sym_length), args)));
    Obj dispatch = lambda(args, list1(list3(FORM_LET, count, cond)));
    Obj named = list3(FORM_LETREC, list1(list2(self, dispatch)), self);
    return list3(FORM_LET, binds, named);
}

// ---- and-let*, cut and cute ----

// Whether x is the identifier of that name, as written or through a macro.
static bool is_named(Obj x, const char* name) {
    Obj s = strip_syntax(x);
    return is_symbol_cell(s) && std::strcmp(string_chars(symbol_name(s)), name) == 0;
}

// The clauses from l on, then the body: each clause either binds a
// variable to its expression's value, tests an expression, or tests a
// variable; the first false value ends the whole with #f, and without a
// body the last clause's value is the result.
static Obj and_let_clauses(Obj x, Obj l, Obj body) {
    if (l == IMM_EMPTY_LIST) return body == IMM_EMPTY_LIST ? IMM_TRUE : cons2(FORM_LET, IMM_EMPTY_LIST, body);
    if (!is_pair(l)) form_error(x, ERR_ARG1, "and-let*");
    Obj c = car(l);
    bool last = cdr(l) == IMM_EMPTY_LIST && body == IMM_EMPTY_LIST;
    Obj inner = last ? IMM_FALSE : and_let_clauses(x, cdr(l), body);
    if (is_symbol_cell(c)) return last ? c : list4(FORM_IF, c, inner, IMM_FALSE);
    if (is_pair(c) && cdr(c) == IMM_EMPTY_LIST) return last ? car(c) : list4(FORM_IF, car(c), inner, IMM_FALSE);
    if (list_length(c) != 2 || !is_symbol_cell(car(c))) form_error(x, ERR_ARG1, "and-let*");
    Obj v = car(c);
    Obj then = last ? v : list4(FORM_IF, v, inner, IMM_FALSE);
    return list3(FORM_LET, list1(list2(v, car(cdr(c)))), then);
}

static Obj expand_and_let_star(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_proper(car(o)) || !is_proper(cdr(o))) form_error(x, ERR_ARG1, "and-let*");
    return and_let_clauses(x, car(o), cdr(o));
}

// (cut a ...) is a procedure of one parameter for each <> among the a,
// which fill those places of the call, and of the rest arguments for a
// final <...>; cute evaluates the other a once, when it is made.
static Obj expand_cut_form(Obj x, bool evaluate_once, const char* name) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_proper(o)) form_error(x, ERR_ARG1, name);
    Obj params = IMM_EMPTY_LIST, call = IMM_EMPTY_LIST, binds = IMM_EMPTY_LIST, rest = IMM_FALSE;
    for (Obj l = o; is_pair(l); l = cdr(l)) {
        Obj a = car(l);
        if (is_named(a, "<...>")) {
            if (cdr(l) != IMM_EMPTY_LIST || l == o) form_error(x, ERR_ARG1, name);
            rest = temp("rest");
        } else if (is_named(a, "<>")) {
            Obj t = temp("x");
            params = cons(t, params);
            call = cons(t, call);
        } else if (evaluate_once && !is_immediate(a) && (is_pair(a) || is_symbol_cell(a))) {
            Obj t = temp("v");
            binds = cons(list2(t, a), binds);
            call = cons(t, call);
        } else {
            call = cons(a, call);
        }
    }
    Obj formals = rest == IMM_FALSE ? IMM_EMPTY_LIST : rest;
    for (; is_pair(params); params = cdr(params)) formals = cons(car(params), formals);
    Obj body = rest == IMM_FALSE ? IMM_EMPTY_LIST : list1(rest);
    for (; is_pair(call); call = cdr(call)) body = cons(car(call), body);
    if (rest != IMM_FALSE) body = cons(private_ref(sym_apply), body);
    Obj proc = lambda(formals, list1(body));
    return binds == IMM_EMPTY_LIST ? proc : list3(FORM_LET, binds, proc);
}

static Obj expand_cut(Obj x, Obj, Obj) { return expand_cut_form(x, false, "cut"); }
static Obj expand_cute(Obj x, Obj, Obj) { return expand_cut_form(x, true, "cute"); }

// ---- define-record-type ----
// A record type is a REC_TYPE record (name, field names); an instance a
// REC_INSTANCE record whose field 0 is its type. An accessor or modifier
// carries #(type index name) for its checks and reports.

static Obj make_record_instance(Obj args) {
    long n = list_length(args);
    Obj r = make_record(REC_INSTANCE, n, IMM_FALSE);
    for (long i = 0; i < n; ++i, args = cdr(args)) record_field_set(r, i, car(args));
    return r;
}

static Obj record_of_type_p(Obj x, Obj type) { return make_bool(is_record_of(x, REC_INSTANCE) && record_field(x, 0) == type); }

static Obj checked_instance(Obj r, Obj info) {
    const Obj* v = vector_elements(info);
    if (!is_record_of(r, REC_INSTANCE) || record_field(r, 0) != v[0]) signal_error(r, ERR_ARG1, string_chars(symbol_name(v[2])));
    return r;
}

static Obj record_ref(Obj r, Obj info) { return record_field(checked_instance(r, info), fixnum_value(vector_elements(info)[1])); }

static Obj record_set(Obj r, Obj info, Obj v) {
    record_field_set(checked_instance(r, info), fixnum_value(vector_elements(info)[1]), v);
    return IMM_UNSPECIFIED;
}

static Obj field_index(Obj fields, Obj name) {
    long i = 1;
    for (Obj l = fields; is_pair(l); l = cdr(l), ++i)
        if (car(l) == name) return make_fixnum(i);
    signal_error(name, ERR_ARG1, "define-record-type");
}

static Obj record_info(Obj type, Obj index, Obj name) {
    Obj v = alloc_vector(3, IMM_FALSE, "define-record-type");
    vector_store(v, 0, type);
    vector_store(v, 1, index);
    vector_store(v, 2, strip_alias(name));
    return v;
}

// (define ctor (lambda (f ...) (make-record 'type <field or #f> ...))).
static Obj record_constructor(Obj ctor_form, Obj type, Obj fields, Obj x) {
    // written (name field ...), or a bare name that takes every field
    Obj name = is_pair(ctor_form) ? car(ctor_form) : ctor_form;
    Obj formals = is_pair(ctor_form) ? cdr(ctor_form) : fields;
    if (!is_symbol_cell(name) || !is_proper(formals)) form_error(x, ERR_ARG1, "define-record-type");
    for (Obj l = formals; is_pair(l); l = cdr(l)) field_index(fields, car(l));
    Obj vals = IMM_EMPTY_LIST;
    for (Obj l = fields; is_pair(l); l = cdr(l)) vals = cons(memv(car(l), formals) != IMM_FALSE ? car(l) : IMM_FALSE, vals);
    Obj args = IMM_EMPTY_LIST;
    for (; is_pair(vals); vals = cdr(vals)) args = cons(car(vals), args);
    Obj body = cons2(private_ref(p_make_record), quoted(type), args);
    return list3(FORM_DEFINE, name, lambda(formals, list1(body)));
}

static Obj record_procedures(Obj field_forms, Obj type, Obj fields) {
    Obj defs = IMM_EMPTY_LIST;
    Obj r = temp("record"), v = temp("value");
    for (Obj l = field_forms; is_pair(l); l = cdr(l)) {
        Obj s = car(l);
        Obj index = field_index(fields, car(s));
        for (Obj p = cdr(s), k = IMM_FALSE; is_pair(p); p = cdr(p), k = IMM_TRUE) {
            if (!is_symbol_cell(car(p))) form_error(s, ERR_ARG1, "define-record-type");
            Obj info = quoted(record_info(type, index, car(p)));
            Obj code = k == IMM_FALSE ? lambda(list1(r), list1(list3(private_ref(p_record_ref), r, info)))
                                      : lambda(list2(r, v), list1(list4(private_ref(p_record_set), r, info, v)));
            defs = cons(list3(FORM_DEFINE, car(p), code), defs);
        }
    }
    return defs;
}

static Obj expand_define_record_type(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (list_length(o) < 3) form_error(x, ERR_ARG1, "define-record-type");
    Obj tname = car(o), ctor = car(cdr(o)), pred = car(cdr(cdr(o))), field_forms = cdr(cdr(cdr(o)));
    if (is_pair(tname)) tname = car(tname);
    if (!is_symbol_cell(tname) || !is_symbol_cell(pred) || !is_proper(field_forms)) form_error(x, ERR_ARG1, "define-record-type");
    Obj fields = IMM_EMPTY_LIST, norm = IMM_EMPTY_LIST;  // a bare field name has no procedures
    for (Obj l = field_forms; is_pair(l); l = cdr(l)) {
        Obj s = is_symbol_cell(car(l)) ? list1(car(l)) : car(l);
        if (!is_pair(s) || !is_symbol_cell(car(s)) || list_length(s) > 3) form_error(s, ERR_ARG1, "define-record-type");
        fields = cons(car(s), fields);
        norm = cons(s, norm);
    }
    Obj names = IMM_EMPTY_LIST;
    for (; is_pair(fields); fields = cdr(fields)) names = cons(car(fields), names);
    field_forms = norm;
    Obj type = make_record(REC_TYPE, 2, IMM_FALSE);
    record_field_set(type, 0, strip_alias(tname));
    record_field_set(type, 1, strip_syntax(names));
    Obj y = temp("x");
    Obj defs = record_procedures(field_forms, type, names);
    defs = cons(list3(FORM_DEFINE, pred, lambda(list1(y), list1(list3(private_ref(p_record_p), y, quoted(type))))), defs);
    if (ctor != IMM_FALSE) defs = cons(record_constructor(ctor, type, names, x), defs);
    defs = cons(list3(FORM_DEFINE, tname, quoted(type)), defs);
    return cons(FORM_BEGIN, defs);
}

// A type's name without the angle brackets it is usually written with.
static void print_type_name(Obj type, std::FILE* f) {
    Obj name = symbol_name(record_field(type, 0));
    const char* s = string_chars(name);
    long n = string_length(name);
    if (n > 2 && s[0] == '<' && s[n - 1] == '>') {
        std::fwrite(s + 1, 1, std::size_t(n - 2), f);
        return;
    }
    std::fwrite(s, 1, std::size_t(n), f);
}

static void print_instance(Obj r, std::FILE* f, bool writing) {
    Obj type = record_field(r, 0);
    print_text("#[", f);
    if (is_record_of(type, REC_TYPE)) print_type_name(type, f);
    for (long i = 1; i < record_field_count(r); ++i) {
        print_text(" ", f);
        print_obj(record_field(r, i), f, writing);
    }
    print_text("]", f);
}

static void print_type(Obj type, std::FILE* f, bool) {
    print_text("#[record-type ", f);
    print_type_name(type, f);
    print_text("]", f);
}

// ---- promises ----
// A promise holds a box (state . value) that delay-force chains come to
// share: state 0 means value is the result, 1 a thunk giving the result,
// 2 a thunk giving another promise.
inline constexpr long PROMISE_DONE = 0, PROMISE_DELAY = 1, PROMISE_DELAY_FORCE = 2;

static Obj make_promise_of(long state, Obj value) {
    Obj box = cons(make_fixnum(state), value);
    Obj p = make_record(REC_PROMISE, 1, IMM_FALSE);
    record_field_set(p, 0, box);
    return p;
}

static Obj delay_thunk(Obj thunk) { return make_promise_of(PROMISE_DELAY, thunk); }
static Obj delay_force_thunk(Obj thunk) { return make_promise_of(PROMISE_DELAY_FORCE, thunk); }
static Obj make_promise(Obj v) { return is_record_of(v, REC_PROMISE) ? v : make_promise_of(PROMISE_DONE, v); }
static Obj promise_p(Obj v) { return make_bool(is_record_of(v, REC_PROMISE)); }

// Forces p in a loop: a delay-force's promise takes over the box of the
// promise its thunk gives, so a chain of any length runs in constant space.
static Obj force(Obj p) {
    if (!is_record_of(p, REC_PROMISE)) return p;
    for (;;) {
        Obj box = record_field(p, 0);
        long state = fixnum_value(car(box));
        if (state == PROMISE_DONE) return cdr(box);
        Obj v = apply0(cdr(box));
        box = record_field(p, 0);
        if (fixnum_value(car(box)) == PROMISE_DONE) return cdr(box);  // forced again meanwhile
        if (state == PROMISE_DELAY) {
            set_car(box, make_fixnum(PROMISE_DONE));
            set_cdr(box, v);
            return v;
        }
        if (!is_record_of(v, REC_PROMISE)) signal_error(v, ERR_ARG1, "delay-force");
        Obj next = record_field(v, 0);
        set_car(box, car(next));
        set_cdr(box, cdr(next));
        record_field_set(v, 0, box);
    }
}

static Obj expand_delay(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || cdr(o) != IMM_EMPTY_LIST) form_error(x, ERR_ARG1, "delay");
    return list2(private_ref(p_delay), lambda(IMM_EMPTY_LIST, o));
}

static Obj expand_delay_force(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || cdr(o) != IMM_EMPTY_LIST) form_error(x, ERR_ARG1, "delay-force");
    return list2(private_ref(p_delay_force), lambda(IMM_EMPTY_LIST, o));
}

static void print_promise(Obj, std::FILE* f, bool) { print_text("#[promise]", f); }

// ---- parameters ----
// A parameter is a closure of no arguments whose frame, named
// (make-parameter make-parameter), holds its value and its converter.

static bool is_parameter(Obj p) {
    if (!is_closure(p)) return false;
    Obj env = closure_env(p);
    return is_pair(env) && is_pair(car(env)) && is_pair(car(car(env))) && car(car(car(env))) == sym_make_parameter;
}

static Obj parameter_frame_values(Obj p) { return cdr(car(closure_env(p))); }
static Obj parameter_converter(Obj p) { return car(cdr(cdr(car(closure_env(p))))); }

static Obj make_parameter(Obj value, Obj converter) {
    if (converter == IMM_UNDEFINED) converter = IMM_FALSE;
    else check_procedure(converter, ERR_ARG2, "make-parameter");
    if (converter != IMM_FALSE) value = apply1(converter, value);
    Obj names = cons2(sym_make_parameter, sym_make_parameter, IMM_EMPTY_LIST);
    Obj env = list1(cons(names, list2(value, converter)));
    Obj code = cons(IMM_EMPTY_LIST, list1(make_local_ref(1, 0, false)));  // the value, past the call's empty frame
    return make_closure(code, env);
}

// The current-port procedures act as parameters whose values must be ports
// of their direction.
static Obj param_convert(Obj p, Obj v) {
    if (int slot = current_port_slot(p); slot >= 0) {
        bool ok = slot == CURRENT_INPUT ? is_port(v) && (car(v) & PORT_INPUT) : is_port(v) && (car(v) & PORT_OUTPUT);
        if (!ok) signal_error(v, ERR_ARG2, "parameterize");
        return v;
    }
    if (!is_parameter(p)) signal_error(p, ERR_ARG1, "parameterize");
    Obj c = parameter_converter(p);
    return c == IMM_FALSE ? v : apply1(c, v);
}

static Obj param_swap(Obj p, Obj v) {
    if (int slot = current_port_slot(p); slot >= 0) {
        Obj old = current_ports[slot];
        current_ports[slot] = v;
        return old;
    }
    Obj values = parameter_frame_values(p);
    Obj old = car(values);
    set_car(values, v);
    return old;
}

// (parameterize ((p v) ...) body ...): the converted values are swapped in
// by a wind's before thunk and back out by its after thunk, so leaving
// the body by any path restores them and re-entering it installs them.
static Obj expand_parameterize(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || !is_proper(car(o)) || !is_pair(cdr(o))) form_error(x, ERR_ARG1, "parameterize");
    if (car(o) == IMM_EMPTY_LIST) return cons2(FORM_LET, IMM_EMPTY_LIST, cdr(o));
    Obj binds = IMM_EMPTY_LIST, swaps = IMM_EMPTY_LIST;
    for (Obj l = car(o); is_pair(l); l = cdr(l)) {
        Obj b = car(l);
        if (list_length(b) != 2) form_error(b, ERR_ARG1, "parameterize");
        Obj p = temp("param"), v = temp("value");
        binds = cons(list2(p, car(b)), binds);
        binds = cons(list2(v, list3(private_ref(p_param_convert), p, car(cdr(b)))), binds);
        swaps = cons(list3(FORM_SET, v, list3(private_ref(p_param_swap), p, v)), swaps);
    }
    Obj swap = temp("swap");
    binds = cons(list2(swap, lambda(IMM_EMPTY_LIST, swaps)), binds);
    Obj rev = IMM_EMPTY_LIST;
    for (; is_pair(binds); binds = cdr(binds)) rev = cons(car(binds), rev);
    Obj wind = list4(private_ref(sym_dynamic_wind), swap, lambda(IMM_EMPTY_LIST, cdr(o)), swap);
    return list3(FORM_LET_STAR, rev, wind);
}

// ---- registration ----

static void init_private_procedures() {
    add_root(&private_symbols);
    sym_apply = startup_procedure("apply");
    sym_length = startup_procedure("length");
    sym_eq = startup_procedure("=");
    sym_ge = startup_procedure(">=");
    sym_call_with_values = startup_procedure("call-with-values");
    sym_dynamic_wind = startup_procedure("dynamic-wind");
    // a parameter's frame is named by a symbol no program can name
    sym_make_parameter = private_symbol(intern("make-parameter", 14), IMM_UNDEFINED);
    p_delay = private_primitive<PK_ARGS1>("delay", "make-delayed-promise", delay_thunk);
    p_delay_force = private_primitive<PK_ARGS1>("delay-force", "make-delayed-force-promise", delay_force_thunk);
    p_make_record = private_primitive<PK_LIST>("make-record", "make-record", make_record_instance);
    p_record_p = private_primitive<PK_ARGS2>("record-of-type?", "record-of-type?", record_of_type_p);
    p_record_ref = private_primitive<PK_ARGS2>("record-ref", "record-ref", record_ref);
    p_record_set = private_primitive<PK_ARGS3>("record-set!", "record-set!", record_set);
    p_param_convert = private_primitive<PK_ARGS2>("parameter-convert", "parameter-convert", param_convert);
    p_param_swap = private_primitive<PK_ARGS2>("parameter-swap!", "parameter-swap!", param_swap);
    p_assertion_failed = private_primitive<PK_ARGS1>("assertion-failed", "assertion-failed", assertion_failed);
    p_values_fit = private_primitive<PK_ARGS2>("values-fit", "values-fit", values_fit);
    p_case_lambda_miss = private_primitive<PK_ARGS3>("case-lambda-miss", "case-lambda-miss", case_lambda_miss);
}

static const PrimEntry<PK_ARGS0> derived_args0[] = {
    {"features", features},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> derived_args1[] = {
    {"force", force},
    {"make-promise", make_promise},
    {"promise?", promise_p},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> derived_args2_opt[] = {
    {"make-parameter", make_parameter},
    {nullptr, nullptr},
};

void init_derived_forms() {
    register_primitives(derived_args0);
    register_primitives(derived_args1);
    register_primitives(derived_args2_opt);
    define_builtin_syntax("when", expand_when);
    define_builtin_syntax("unless", expand_unless);
    define_builtin_syntax("letrec*", expand_letrec_star);
    define_builtin_syntax("assert", expand_assert);
    define_builtin_syntax("cond-expand", expand_cond_expand);
    define_builtin_syntax("let-values", expand_let_values);
    define_builtin_syntax("let*-values", expand_let_star_values);
    define_builtin_syntax("define-values", expand_define_values);
    define_builtin_syntax("receive", expand_receive);
    define_builtin_syntax("case-lambda", expand_case_lambda);
    define_builtin_syntax("define-record-type", expand_define_record_type);
    define_builtin_syntax("delay", expand_delay);
    define_builtin_syntax("delay-force", expand_delay_force);
    define_builtin_syntax("parameterize", expand_parameterize);
    define_builtin_syntax("and-let*", expand_and_let_star);
    define_builtin_syntax("cut", expand_cut);
    define_builtin_syntax("cute", expand_cute);
    sym_not = intern("not", 3);
    init_private_procedures();
    record_printers[REC_INSTANCE] = print_instance;
    record_printers[REC_TYPE] = print_type;
    record_printers[REC_PROMISE] = print_promise;
}
