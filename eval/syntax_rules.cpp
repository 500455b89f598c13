// syntax-rules: matching a use against the rules' patterns, building the
// expansion from a template, and the keywords that make macros
// (define-syntax, let-syntax, letrec-syntax).
//
// Hygiene by renaming. A template symbol that is no pattern variable enters
// the expansion as an alias: an uninterned symbol cell of the same name
// whose value slot holds an alias record (the symbol it stands for and the
// number of frames around the macro's definition). A binding the expansion
// makes binds the alias itself, so it never captures a variable of the use
// site; a free alias is looked up as its symbol in the frames of the
// definition (lookup_variable), once, since the result is memoized.
// Quoted data lose their aliases when the expansion is made.
#include <cstdio>

#include "../data/data.h"
#include "../io/io.h"
#include "internal.h"

// ---- aliases ----
inline constexpr long ALIAS_SYMBOL = 0;
inline constexpr long ALIAS_DEPTH = 1;

static Obj sym_ellipsis, sym_underscore, sym_syntax_rules;

bool is_alias(Obj x) { return is_symbol_cell(x) && is_record_of(symbol_value(x), REC_ALIAS); }
Obj alias_symbol(Obj alias) { return record_field(symbol_value(alias), ALIAS_SYMBOL); }
long alias_depth(Obj alias) { return fixnum_value(record_field(symbol_value(alias), ALIAS_DEPTH)); }

Obj make_alias(Obj sym, long depth) {
    Obj r = make_record(REC_ALIAS, 2, IMM_FALSE);
    record_field_set(r, ALIAS_SYMBOL, sym);
    record_field_set(r, ALIAS_DEPTH, make_fixnum(depth));
    Cell* c = new_cell();
    fill_typed_cell(c, symbol_name(sym) + TC_SYMBOL_TAG, r);
    return make_obj(c);
}

Obj strip_alias(Obj x) {
    while (is_alias(x)) x = alias_symbol(x);
    return x;
}

long env_depth(Obj env) {
    long n = 0;
    for (; is_cell(env); env = cdr(env)) ++n;
    return n;
}

Obj env_at_depth(Obj env, long depth) {
    for (long n = env_depth(env); n > depth; --n) env = cdr(env);
    return env;
}

// Whether d holds an alias; recurs only into cars, so long lists are cheap.
static bool holds_alias(Obj d) {
    for (;;) {
        if (is_alias(d)) return true;
        if (is_vector(d)) {
            for (long i = 0; i < vector_length(d); ++i)
                if (holds_alias(vector_elements(d)[i])) return true;
            return false;
        }
        if (!is_pair(d)) return false;
        check_stack("syntax-rules");
        if (holds_alias(car(d))) return true;
        d = cdr(d);
    }
}

// The elements of vector v as a new list.
static Obj vector_list(Obj v) {
    Obj l = IMM_EMPTY_LIST;
    for (long i = vector_length(v) - 1; i >= 0; --i) l = cons(vector_elements(v)[i], l);
    return l;
}

// d without aliases: d itself when it holds none, a copy otherwise.
Obj strip_syntax(Obj d) {
    if (!holds_alias(d)) return d;
    if (is_alias(d)) return strip_alias(d);
    if (is_vector(d)) {
        return list_to_vector(strip_syntax(vector_list(d)));
    }
    Obj head = cons(strip_syntax(car(d)), IMM_EMPTY_LIST), tail = head;
    for (d = cdr(d); is_pair(d); d = cdr(d)) {
        Obj c = cons(strip_syntax(car(d)), IMM_EMPTY_LIST);
        cdr(tail) = c;
        tail = c;
    }
    cdr(tail) = strip_syntax(d);
    return head;
}

static void strip_quoted(Obj x);

// Whether t is an (unquote x), (unquote-splicing x) or (quasiquote x) form.
static bool is_quasi_form(Obj t) {
    Obj h = car(t);
    return (h == FORM_UNQUOTE || h == FORM_UNQUOTE_SPLICING || h == FORM_QUASIQUOTE) && is_pair(cdr(t));
}

// A quasiquote template without aliases outside its unquoted parts.
static Obj strip_quasi(Obj t, int depth) {
    if (!holds_alias(t)) return t;
    if (is_alias(t)) return strip_alias(t);
    if (is_vector(t)) {
        Obj l = vector_list(t);
        Obj s = strip_quasi(l, depth);
        return s == l ? t : list_to_vector(s);
    }
    if (!is_pair(t)) return t;
    check_stack("syntax-rules");
    Obj h = car(t);
    if ((h == FORM_UNQUOTE || h == FORM_UNQUOTE_SPLICING) && is_pair(cdr(t))) {
        if (depth == 1) {
            strip_quoted(cdr(t));
            return t;
        }
        Obj a = strip_quasi(car(cdr(t)), depth - 1);
        return a == car(cdr(t)) ? t : cons2(h, a, cdr(cdr(t)));
    }
    if (h == FORM_QUASIQUOTE && is_pair(cdr(t))) {
        Obj a = strip_quasi(car(cdr(t)), depth + 1);
        return a == car(cdr(t)) ? t : cons2(h, a, cdr(cdr(t)));
    }
    // A list: its elements one by one, up to a tail that is an atom or an
    // (unquote x) written after a dot; t holds an alias, so it is copied.
    Obj head = cons(strip_quasi(h, depth), IMM_EMPTY_LIST), tail = head;
    for (t = cdr(t); is_pair(t) && !is_quasi_form(t); t = cdr(t)) {
        Obj c = cons(strip_quasi(car(t), depth), IMM_EMPTY_LIST);
        cdr(tail) = c;
        tail = c;
    }
    cdr(tail) = strip_quasi(t, depth);
    return head;
}

// Walks the elements of the code list x, taking the aliases out of the
// data that quote, quasiquote, case clauses and vector constants hold.
static void strip_quoted(Obj x) {
    check_stack("syntax-rules");
    for (; is_pair(x); x = cdr(x)) {
        Obj e = car(x);
        if (is_vector(e)) {
            Obj s = strip_syntax(e);
            if (s != e) car(x) = s;
            continue;
        }
        if (!is_pair(e)) continue;
        Obj h = car(e);
        if ((h == FORM_QUOTE || h == FORM_QUASIQUOTE) && is_pair(cdr(e))) {
            Obj d = car(cdr(e));
            Obj s = h == FORM_QUOTE ? strip_syntax(d) : strip_quasi(d, 1);
            if (s != d) car(cdr(e)) = s;
            continue;
        }
        if (h == FORM_CASE && is_pair(cdr(e))) {
            for (Obj cl = cdr(cdr(e)); is_pair(cl); cl = cdr(cl))
                if (is_pair(car(cl)) && car(car(cl)) != FORM_ELSE) {
                    Obj s = strip_syntax(car(car(cl)));
                    if (s != car(car(cl))) car(car(cl)) = s;
                }
        }
        strip_quoted(e);
    }
}

// The slot that sym names in env, without memoizing anything: a frame's
// slot, or for a global (bound or not) the symbol's own value word.
Obj* binding_slot(Obj sym, Obj env) {
    for (;;) {
        for (Obj e = env; is_cell(e); e = cdr(e)) {
            Obj c = car(e);
            if (!is_cell(c)) break;
            for (Obj f = car(c);;) {
                if (is_pair(f)) {
                    if (car(f) == sym && is_cell(cdr(c))) return &car(cdr(c));
                    f = cdr(f);
                    c = cdr(c);
                    if (!is_cell(c)) break;
                    continue;
                }
                if (f == sym) return &cdr(c);
                break;
            }
        }
        if (!is_alias(sym)) return &symbol_value(sym);
        env = env_at_depth(env, alias_depth(sym));
        sym = alias_symbol(sym);
    }
}

// ---- transformers ----
// A syntax-rules transformer is a vector of these fields.
inline constexpr long SR_ELLIPSIS = 0;  // the ellipsis symbol, #f for ...
inline constexpr long SR_LITERALS = 1;
inline constexpr long SR_RULES = 2;     // list of (pattern template)
inline constexpr long SR_DEPTH = 3;     // frames around the definition
inline constexpr long SR_FIELDS = 4;

struct Expansion {
    Obj ellipsis;  // as SR_ELLIPSIS; IMM_UNDEFINED inside (... ...)
    Obj literals;
    Obj use_env;
    Obj def_env;
    long depth;
    Obj renames;   // alist: template symbol -> its alias in this expansion
    Obj macro;
};

static const char* macro_label(Obj macro) { return string_chars(symbol_name(strip_alias(macro_name(macro)))); }

static bool is_ellipsis(Obj s, const Expansion& x) {
    if (x.ellipsis == IMM_UNDEFINED) return false;
    if (x.ellipsis != IMM_FALSE) return s == x.ellipsis;
    return is_symbol_cell(s) && strip_alias(s) == sym_ellipsis;
}

static bool is_literal(Obj s, const Expansion& x) {
    for (Obj l = x.literals; is_pair(l); l = cdr(l))
        if (car(l) == s) return true;
    return false;
}

static bool is_underscore(Obj s) { return is_symbol_cell(s) && strip_alias(s) == sym_underscore; }

// ---- matching ----
// Bindings are an alist of (pattern-variable depth . value); a variable
// under n ellipses has depth n and a value nested n lists deep.

static Obj find_binding(Obj var, Obj b) {
    for (; is_pair(b); b = cdr(b))
        if (car(car(b)) == var) return car(b);
    return IMM_FALSE;
}

// The pattern variables of p with their depths, consed onto acc.
static Obj pattern_vars(Obj p, long depth, Obj acc, const Expansion& x) {
    check_stack("syntax-rules");
    if (is_symbol_cell(p)) {
        if (is_literal(p, x) || is_underscore(p) || is_ellipsis(p, x)) return acc;
        return cons(cons2(p, make_fixnum(depth), IMM_UNDEFINED), acc);
    }
    if (is_vector(p)) {
        for (long i = 0; i < vector_length(p); ++i) {
            Obj e = vector_elements(p)[i];
            bool ell = i + 1 < vector_length(p) && is_ellipsis(vector_elements(p)[i + 1], x);
            acc = pattern_vars(e, ell ? depth + 1 : depth, acc, x);
        }
        return acc;
    }
    for (; is_pair(p); p = cdr(p)) {
        bool ell = is_pair(cdr(p)) && is_ellipsis(car(cdr(p)), x);
        acc = pattern_vars(car(p), ell ? depth + 1 : depth, acc, x);
        if (ell) p = cdr(p);
    }
    return is_immediate(p) ? acc : pattern_vars(p, depth, acc, x);
}


static long pair_count(Obj l) {
    long n = 0;
    for (; is_pair(l); l = cdr(l)) ++n;
    return n;
}

static bool match(Obj p, Obj f, Obj* b, const Expansion& x);

// p is (sub <ellipsis> . rest): sub matches as many leading elements of f
// as rest leaves over.
static bool match_ellipsis(Obj p, Obj f, Obj* b, const Expansion& x) {
    Obj sub = car(p);
    Obj rest = cdr(cdr(p));
    long n = pair_count(f) - pair_count(rest);
    if (n < 0) return false;
    Obj runs = IMM_EMPTY_LIST;  // one alist per element, last first
    for (long i = 0; i < n; ++i, f = cdr(f)) {
        Obj one = IMM_EMPTY_LIST;
        if (!match(sub, car(f), &one, x)) return false;
        runs = cons(one, runs);
    }
    for (Obj v = pattern_vars(sub, 0, IMM_EMPTY_LIST, x); is_pair(v); v = cdr(v)) {
        Obj var = car(car(v));
        Obj values = IMM_EMPTY_LIST;
        for (Obj r = runs; is_pair(r); r = cdr(r)) values = cons(cdr(cdr(find_binding(var, car(r)))), values);
        *b = cons(cons2(var, make_fixnum(fixnum_value(car(cdr(car(v)))) + 1), values), *b);
    }
    return match(rest, f, b, x);
}

// Whether the use's identifier f means what the literal l means where the
// macro was defined.
static bool literal_matches(Obj l, Obj f, const Expansion& x) {
    if (!is_symbol_cell(f)) return false;
    if (strip_alias(f) != strip_alias(l)) {
        // different names can only mean the same binding through aliases
        if (!is_alias(f) && !is_alias(l)) return false;
    }
    return binding_slot(f, x.use_env) == binding_slot(l, x.def_env);
}

static bool match(Obj p, Obj f, Obj* b, const Expansion& x) {
    check_stack("syntax-rules");
    if (is_symbol_cell(p)) {
        if (is_literal(p, x)) return literal_matches(p, f, x);
        if (!is_underscore(p)) *b = cons(cons2(p, make_fixnum(0), f), *b);
        return true;
    }
    if (is_pair(p)) {
        if (is_pair(cdr(p)) && is_ellipsis(car(cdr(p)), x)) return match_ellipsis(p, f, b, x);
        return is_pair(f) && match(car(p), car(f), b, x) && match(cdr(p), cdr(f), b, x);
    }
    if (is_vector(p)) return is_vector(f) && match(vector_list(p), vector_list(f), b, x);
    return is_true(equal(p, f));
}

// ---- templates ----

static Obj rename(Obj sym, Expansion& x) {
    for (Obj r = x.renames; is_pair(r); r = cdr(r))
        if (car(car(r)) == sym) return cdr(car(r));
    Obj a = make_alias(sym, x.depth);
    x.renames = acons(sym, a, x.renames);
    return a;
}

// The variables of template t bound at depth 1 or more, consed onto acc.
static Obj iterated_vars(Obj t, Obj b, Obj acc) {
    check_stack("syntax-rules");
    if (is_symbol_cell(t)) {
        Obj e = find_binding(t, b);
        if (!is_pair(e) || fixnum_value(car(cdr(e))) == 0) return acc;
        for (Obj a = acc; is_pair(a); a = cdr(a))
            if (car(a) == e) return acc;
        return cons(e, acc);
    }
    if (is_vector(t)) {
        for (long i = 0; i < vector_length(t); ++i) acc = iterated_vars(vector_elements(t)[i], b, acc);
        return acc;
    }
    for (; is_pair(t); t = cdr(t)) acc = iterated_vars(car(t), b, acc);
    return is_immediate(t) ? acc : iterated_vars(t, b, acc);
}

static Obj instantiate(Obj t, Obj b, Expansion& x);

// The instances of t followed by n ellipses, as a list.
static Obj instantiate_ellipsis(Obj t, Obj b, int n, Expansion& x) {
    Obj vars = iterated_vars(t, b, IMM_EMPTY_LIST);
    if (vars == IMM_EMPTY_LIST) signal_error(t, "no pattern variable to repeat", macro_label(x.macro));
    long len = -1;
    for (Obj v = vars; is_pair(v); v = cdr(v)) {
        long k = list_length(cdr(cdr(car(v))));
        if (len >= 0 && k != len) signal_error(t, "pattern variables repeated unequal times", macro_label(x.macro));
        len = k;
    }
    ListBuilder out;
    for (long i = 0; i < len; ++i) {
        Obj b1 = b;
        for (Obj v = vars; is_pair(v); v = cdr(v)) {
            Obj e = car(v);
            Obj vals = cdr(cdr(e));
            b1 = cons(cons2(car(e), make_fixnum(fixnum_value(car(cdr(e))) - 1), car(vals)), b1);
            cdr(cdr(e)) = cdr(vals);  // the entries are this walk's own copies
        }
        Obj items = n > 1 ? instantiate_ellipsis(t, b1, n - 1, x) : cons(instantiate(t, b1, x), IMM_EMPTY_LIST);
        for (; is_pair(items); items = cdr(items)) add_elem(out, car(items));
    }
    return out.head;
}

static Obj instantiate_list(Obj t, Obj b, Expansion& x) {
    if (is_ellipsis(car(t), x) && is_pair(cdr(t))) {  // (... template): ellipses taken literally
        Obj saved = x.ellipsis;
        x.ellipsis = IMM_UNDEFINED;
        Obj r = instantiate(car(cdr(t)), b, x);
        x.ellipsis = saved;
        return r;
    }
    Obj r = cdr(t);
    int n = 0;
    while (is_pair(r) && is_ellipsis(car(r), x)) {
        ++n;
        r = cdr(r);
    }
    Obj rest = instantiate(r, b, x);
    if (n == 0) return cons(instantiate(car(t), b, x), rest);
    // fresh copies of the driving entries, which the walk consumes
    Obj b1 = b;
    for (Obj v = iterated_vars(car(t), b, IMM_EMPTY_LIST); is_pair(v); v = cdr(v))
        b1 = cons(cons2(car(car(v)), car(cdr(car(v))), cdr(cdr(car(v)))), b1);
    Obj items = instantiate_ellipsis(car(t), b1, n, x);
    return append(cons2(items, rest, IMM_EMPTY_LIST));
}

static Obj instantiate(Obj t, Obj b, Expansion& x) {
    check_stack("syntax-rules");
    if (is_symbol_cell(t)) {
        Obj e = find_binding(t, b);
        if (!is_pair(e)) return rename(t, x);
        if (fixnum_value(car(cdr(e))) != 0)
            signal_error(t, "pattern variable used without its ellipsis", macro_label(x.macro));
        return cdr(cdr(e));
    }
    if (is_pair(t)) return instantiate_list(t, b, x);
    if (is_vector(t)) return list_to_vector(instantiate(vector_list(t), b, x));
    return t;
}

// ---- the expander ----

static char report_text[256];

void signal_form_error(Obj form, const char* text, const char* name) {
    std::FILE* f = fmemopen(report_text, sizeof report_text - 1, "w");
    if (f) {
        std::fputs(text, f);
        std::fputc(' ', f);
        print_obj(form, f, true);
        std::fclose(f);
    }
    report_text[sizeof report_text - 1] = 0;
    signal_error(IMM_UNDEFINED, report_text, name);
}

Obj syntax_rules_expand(Obj use, Obj env, Obj macro) {
    Obj t = macro_transformer(macro);
    Expansion x;
    x.ellipsis = vector_elements(t)[SR_ELLIPSIS];
    x.literals = vector_elements(t)[SR_LITERALS];
    x.depth = fixnum_value(vector_elements(t)[SR_DEPTH]);
    x.use_env = env;
    x.def_env = env_at_depth(env, x.depth);
    x.renames = IMM_EMPTY_LIST;
    x.macro = macro;
    for (Obj r = vector_elements(t)[SR_RULES]; is_pair(r); r = cdr(r)) {
        Obj rule = car(r);
        Obj b = IMM_EMPTY_LIST;
        if (!match(cdr(car(rule)), cdr(use), &b, x)) continue;
        Obj holder = cons(instantiate(car(cdr(rule)), b, x), IMM_EMPTY_LIST);
        strip_quoted(holder);
        return car(holder);
    }
    signal_form_error(use, "no syntax rule matches", macro_label(macro));
}

[[noreturn]] static void bad_syntax_rules(Obj rules_form, Obj name) {
    signal_error(rules_form, "malformed syntax-rules", string_chars(symbol_name(strip_alias(name))));
}


// A macro record named name for the form (syntax-rules ...), defined with
// depth frames around it. Checks the form's shape first.
static Obj make_rules_macro(Obj name, Obj rules_form, long depth) {
    if (!is_pair(rules_form) || strip_alias(car(rules_form)) != sym_syntax_rules || !is_pair(cdr(rules_form))) bad_syntax_rules(rules_form, name);
    Obj o = cdr(rules_form);
    Obj ellipsis = IMM_FALSE;
    if (is_symbol_cell(car(o))) {
        ellipsis = car(o);
        o = cdr(o);
        if (!is_pair(o)) bad_syntax_rules(rules_form, name);
    }
    Obj literals = car(o);
    if (list_length(literals) < 0) bad_syntax_rules(rules_form, name);
    for (Obj l = literals; is_pair(l); l = cdr(l)) {
        if (!is_symbol(car(l))) bad_syntax_rules(rules_form, name);
        if (ellipsis == IMM_FALSE ? strip_alias(car(l)) == sym_ellipsis : car(l) == ellipsis) ellipsis = IMM_UNDEFINED;
    }
    Obj rules = cdr(o);
    if (list_length(rules) < 0) bad_syntax_rules(rules_form, name);
    for (Obj r = rules; is_pair(r); r = cdr(r))
        if (list_length(car(r)) != 2 || !is_pair(car(car(r)))) bad_syntax_rules(rules_form, name);
    Obj t = alloc_vector(SR_FIELDS, IMM_FALSE, "syntax-rules");
    vector_store(t, SR_ELLIPSIS, ellipsis);
    vector_store(t, SR_LITERALS, literals);
    vector_store(t, SR_RULES, rules);
    vector_store(t, SR_DEPTH, make_fixnum(depth));
    return make_macro(name, t);
}

// ---- define-syntax, let-syntax, letrec-syntax ----

// (define-syntax name rules) becomes (define name (quote macro)): at top
// level that binds the keyword once; in a body it binds it in the frame on
// every call, to the same macro.
static Obj define_syntax(Obj x, Obj env, Obj) {
    Obj o = cdr(x);
    if (list_length(o) != 2 || !is_symbol_cell(car(o))) signal_error(x, ERR_ARG1, "define-syntax");
    Obj m = make_rules_macro(car(o), car(cdr(o)), env_depth(env));
    return cons2(FORM_DEFINE, car(o), cons(cons2(FORM_QUOTE, m, IMM_EMPTY_LIST), IMM_EMPTY_LIST));
}

// (let-syntax ((k rules) ...) body ...) becomes (let ((k (quote macro)) ...)
// body ...); letrec-syntax's macros see their own frame.
static Obj syntax_bindings(Obj x, Obj env, bool recursive, const char* name) {
    Obj o = cdr(x);
    if (!is_pair(o) || !list_length(car(o)) || !is_pair(cdr(o))) signal_error(x, ERR_ARG1, name);
    long depth = env_depth(env) + (recursive ? 1 : 0);
    ListBuilder bindings;
    for (Obj l = car(o); is_pair(l); l = cdr(l)) {
        Obj b = car(l);
        if (list_length(b) != 2 || !is_symbol_cell(car(b))) signal_error(b, ERR_ARG1, name);
        Obj m = make_rules_macro(car(b), car(cdr(b)), depth);
        add_elem(bindings, cons2(car(b), cons2(FORM_QUOTE, m, IMM_EMPTY_LIST), IMM_EMPTY_LIST));
    }
    return cons2(FORM_LET, bindings.head, cdr(o));
}

static Obj let_syntax(Obj x, Obj env, Obj) { return syntax_bindings(x, env, false, "let-syntax"); }
static Obj letrec_syntax(Obj x, Obj env, Obj) { return syntax_bindings(x, env, true, "letrec-syntax"); }

static Obj syntax_rules_alone(Obj x, Obj, Obj) { signal_error(x, "syntax-rules outside a macro definition", ""); }

static void print_macro(Obj m, std::FILE* f, bool) {
    print_text("#[macro ", f);
    print_obj(strip_alias(macro_name(m)), f, false);
    print_text("]", f);
}

void init_macros() {
    define_builtin_syntax("define-syntax", define_syntax);
    define_builtin_syntax("let-syntax", let_syntax);
    define_builtin_syntax("letrec-syntax", letrec_syntax);
    define_builtin_syntax("syntax-rules", syntax_rules_alone);
    sym_ellipsis = intern("...", 3);
    sym_underscore = intern("_", 1);
    sym_syntax_rules = intern("syntax-rules", 12);
    record_printers[REC_MACRO] = print_macro;
}
