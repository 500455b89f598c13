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
//
// Rules are compiled when the macro is defined (see "compiled rules"), so
// that an expansion costs time in proportion to the pattern, the template
// and the use, however deeply the ellipses nest.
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

// The elements of vector v as a new list.
static Obj vector_list(Obj v) {
    Obj l = IMM_EMPTY_LIST;
    for (long i = vector_length(v) - 1; i >= 0; --i) l = cons(vector_elements(v)[i], l);
    return l;
}

// The list l with f applied to each element and to its tail, which starts
// at the first cell that is no pair or that stop accepts: l itself when f
// changes nothing, else a copy from the first change on, so one walk does
// it. A cycle through cdrs is kept as it is from where it is found.
using ElementMap = Obj (*)(Obj, int);
static Obj map_list_sharing(Obj l, ElementMap f, int depth, bool (*stop)(Obj)) {
    ListBuilder copy;  // once something changed
    bool copying = false;
    Obj slow = l;
    long steps = 0;
    Obj p = l;
    for (; is_pair(p) && !(stop && p != l && stop(p)); p = cdr(p)) {
        if (steps > 0 && p == slow) break;
        Obj e = f(car(p), depth);
        if (!copying && e != car(p)) {
            copying = true;
            for (Obj q = l; q != p; q = cdr(q)) add_elem(copy, car(q));
        }
        if (copying) add_elem(copy, e);
        if (++steps % 2 == 0) slow = cdr(slow);
    }
    Obj tail = is_pair(p) ? p : f(p, depth);
    if (!copying) {
        if (tail == p) return l;
        for (Obj q = l; q != p; q = cdr(q)) add_elem(copy, car(q));
    }
    set_cdr(copy.last, tail);
    return copy.head;
}

static Obj strip_element(Obj d, int) { return strip_syntax(d); }

// d without aliases: d itself when it holds none, a copy otherwise.
Obj strip_syntax(Obj d) {
    if (is_alias(d)) return strip_alias(d);
    if (is_vector(d)) {
        for (long i = 0; i < vector_length(d); ++i) {
            Obj e = vector_elements(d)[i];
            Obj s = strip_syntax(e);
            if (s == e) continue;
            Obj v = alloc_vector(vector_length(d), IMM_FALSE, "syntax-rules");
            for (long j = 0; j < i; ++j) vector_store(v, j, vector_elements(d)[j]);
            vector_store(v, i, s);
            for (long j = i + 1; j < vector_length(d); ++j) {
                Obj sj = strip_syntax(vector_elements(d)[j]);
                vector_store(v, j, sj);
            }
            return v;
        }
        return d;
    }
    if (!is_pair(d)) return d;
    check_stack("syntax-rules");
    return map_list_sharing(d, strip_element, 0, nullptr);
}

static void strip_quoted(Obj x);

// Whether t is an (unquote x), (unquote-splicing x) or (quasiquote x) form.
static bool is_quasi_form(Obj t) {
    Obj h = car(t);
    return (h == FORM_UNQUOTE || h == FORM_UNQUOTE_SPLICING || h == FORM_QUASIQUOTE) && is_pair(cdr(t));
}

// A quasiquote template without aliases outside its unquoted parts.
static Obj strip_quasi(Obj t, int depth) {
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
    // (unquote x) written after a dot.
    return map_list_sharing(t, strip_quasi, depth, is_quasi_form);
}
// Walks the elements of the code list x, taking the aliases out of the
// data that quote, quasiquote, case clauses and vector constants hold.
static void strip_quoted(Obj x) {
    check_stack("syntax-rules");
    for (; is_pair(x); x = cdr(x)) {
        Obj e = car(x);
        if (is_vector(e)) {
            Obj s = strip_syntax(e);
            if (s != e) set_car(x, s);
            expose_code(s);  // a program gets the constant, which may share cells with code
            continue;
        }
        if (!is_pair(e)) continue;
        Obj h = car(e);
        if ((h == FORM_QUOTE || h == FORM_QUASIQUOTE) && is_pair(cdr(e))) {
            Obj d = car(cdr(e));
            Obj s = h == FORM_QUOTE ? strip_syntax(d) : strip_quasi(d, 1);
            if (s != d) set_car(cdr(e), s);
            expose_code(s);  // a program gets the datum, which may share cells with code
            continue;
        }
        if (h == FORM_CASE && is_pair(cdr(e))) {
            for (Obj cl = cdr(cdr(e)); is_pair(cl); cl = cdr(cl))
                if (is_pair(car(cl)) && car(car(cl)) != FORM_ELSE) {
                    Obj s = strip_syntax(car(car(cl)));
                    if (s != car(car(cl))) set_car(car(cl), s);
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
                    if (car(f) == sym && is_cell(cdr(c))) return car_word(cdr(c));
                    f = cdr(f);
                    c = cdr(c);
                    if (!is_cell(c)) break;
                    continue;
                }
                if (f == sym) return cdr_word(c);
                break;
            }
        }
        if (!is_alias(sym)) return symbol_value_word(imported_binding(sym));
        env = env_at_depth(env, alias_depth(sym));
        sym = alias_symbol(sym);
    }
}

// ---- compiled rules ----
// A rule's pattern and template are compiled into trees of nodes, each a
// pair whose car is a fixnum kind. A pattern variable becomes its index in
// the expansion's slots, and an ellipsis node lists what it repeats, so an
// expansion never searches the pattern or the template again.
//
// Pattern nodes:
//   (PAT_DATUM . datum)          matches what is equal? to datum
//   (PAT_VAR . index)            binds the variable
//   (PAT_ANY . #f)               _
//   (PAT_LITERAL . symbol)       an identifier with the literal's binding
//   (PAT_PAIR car . cdr)
//   (PAT_ELLIPSIS sub first end min . rest)
//                                sub repeated; its variables are the slots
//                                first to end - 1; rest needs min pairs
//   (PAT_VECTOR . list-node)
// Template nodes:
//   (TPL_DATUM . datum)          itself (constants, special form names)
//   (TPL_SYMBOL . index)         the expansion's alias of the rule's symbol
//   (TPL_VAR index . copy)       the variable's value; copy #t: a copy of it
//   (TPL_PAIR car . cdr)
//   (TPL_ELLIPSIS sub count vars source . rest)
//                                sub followed by count ellipses; vars are
//                                (index . levels) for each variable that
//                                repeats there, over so many of them
//   (TPL_VECTOR . list-node)
enum PatternKind { PAT_DATUM, PAT_VAR, PAT_ANY, PAT_LITERAL, PAT_PAIR, PAT_ELLIPSIS, PAT_VECTOR };
enum TemplateKind { TPL_DATUM, TPL_SYMBOL, TPL_VAR, TPL_PAIR, TPL_ELLIPSIS, TPL_VECTOR };

// A compiled rule is a vector of these fields.
inline constexpr long RULE_PATTERN = 0;
inline constexpr long RULE_TEMPLATE = 1;
inline constexpr long RULE_VAR_COUNT = 2;
inline constexpr long RULE_SYMBOLS = 3;  // vector: the template's symbols by index
inline constexpr long RULE_FIELDS = 4;

// A syntax-rules transformer is a vector of these fields.
inline constexpr long SR_RULES = 0;  // list of compiled rules
inline constexpr long SR_DEPTH = 1;  // frames around the definition
inline constexpr long SR_SLOTS = 2;  // the most slots a rule needs
inline constexpr long SR_FIELDS = 3;

static Obj node(long kind, Obj payload) { return cons(make_fixnum(kind), payload); }
static long node_kind(Obj n) { return fixnum_value(car(n)); }

static long pair_count(Obj l) {
    long n = 0;
    for (; is_pair(l); l = cdr(l)) ++n;
    return n;
}

static bool is_underscore(Obj s) { return is_symbol_cell(s) && strip_alias(s) == sym_underscore; }

// What compiling one rule keeps.
struct RuleCompiler {
    Obj ellipsis;  // the ellipsis symbol, #f for ...; IMM_UNDEFINED inside (... ...)
    Obj literals;
    Obj vars;      // the pattern variables, last first, each (symbol index . depth)
    long var_count;
    Obj symbols;   // the template's symbols, last first
    long symbol_count;
    Obj uses;      // every TPL_VAR node, each (index . node); a node of a
                   // variable used more than once gets the copy flag
    Obj found;     // the variables the template part being compiled uses
    Obj name;      // the macro's keyword, for reports
};

static const char* keyword_label(Obj name) { return string_chars(symbol_name(strip_alias(name))); }

[[noreturn]] static void refuse(Obj obj, const char* text, const RuleCompiler& c) {
    form_error(obj, text, keyword_label(c.name));
}

static bool is_ellipsis(Obj s, const RuleCompiler& c) {
    if (c.ellipsis == IMM_UNDEFINED) return false;
    if (c.ellipsis != IMM_FALSE) return s == c.ellipsis;
    return is_symbol_cell(s) && strip_alias(s) == sym_ellipsis;
}

static bool is_literal(Obj s, const RuleCompiler& c) {
    for (Obj l = c.literals; is_pair(l); l = cdr(l))
        if (car(l) == s) return true;
    return false;
}

static Obj find_var(Obj s, const RuleCompiler& c) {
    for (Obj v = c.vars; is_pair(v); v = cdr(v))
        if (car(car(v)) == s) return car(v);
    return 0;
}

static long var_index(Obj v) { return fixnum_value(car(cdr(v))); }
static long var_depth(Obj v) { return fixnum_value(cdr(cdr(v))); }

static Obj compile_pattern(Obj p, long depth, RuleCompiler& c);

// A list pattern; an element followed by an ellipsis matches a run. whole
// is the list to show in a report.
static Obj compile_pattern_list(Obj p, long depth, RuleCompiler& c, Obj whole) {
    Obj head = IMM_EMPTY_LIST, last;  // last: the latest node's last cell, whose cdr is open
    Obj* hole = &head;
    bool repeated = false;
    while (is_pair(p)) {
        Obj n;
        if (is_pair(cdr(p)) && is_ellipsis(car(cdr(p)), c)) {
            if (repeated) signal_form_error(whole, "more than one ellipsis in", keyword_label(c.name));
            repeated = true;
            long first = c.var_count;
            Obj sub = compile_pattern(car(p), depth + 1, c);
            p = cdr(cdr(p));
            Obj counts = cons2(make_fixnum(first), make_fixnum(c.var_count), cons(make_fixnum(pair_count(p)), IMM_EMPTY_LIST));
            n = cons2(make_fixnum(PAT_ELLIPSIS), sub, counts);
            last = cdr(cdr(counts));
        } else {
            Obj sub = compile_pattern(car(p), depth, c);
            n = cons2(make_fixnum(PAT_PAIR), sub, IMM_EMPTY_LIST);
            last = cdr(n);
            p = cdr(p);
        }
        store_word(hole, n);
        hole = cdr_word(last);
    }
    Obj tail = compile_pattern(p, depth, c);
    store_word(hole, tail);
    return head;
}

static Obj compile_pattern(Obj p, long depth, RuleCompiler& c) {
    check_stack("syntax-rules");
    if (is_symbol(p)) {  // a special form name too: a variable unless a literal
        if (is_literal(p, c)) return node(is_symbol_cell(p) ? PAT_LITERAL : PAT_DATUM, p);
        if (is_underscore(p)) return node(PAT_ANY, IMM_FALSE);
        if (is_ellipsis(p, c)) refuse(p, "ellipsis that follows no pattern:", c);
        if (find_var(p, c)) refuse(p, "duplicate pattern variable", c);
        Obj index = make_fixnum(c.var_count++);
        c.vars = cons(cons2(p, index, make_fixnum(depth)), c.vars);
        return node(PAT_VAR, index);
    }
    if (is_vector(p)) return node(PAT_VECTOR, compile_pattern_list(vector_list(p), depth, c, p));
    if (is_pair(p)) return compile_pattern_list(p, depth, c, p);
    return node(PAT_DATUM, p);
}

static bool holds_fixnum(Obj l, Obj n) {
    for (; is_pair(l); l = cdr(l))
        if (car(l) == n) return true;
    return false;
}

static long symbol_index(Obj s, RuleCompiler& c) {
    long i = c.symbol_count;
    for (Obj l = c.symbols; is_pair(l); l = cdr(l)) {
        --i;
        if (car(l) == s) return i;
    }
    c.symbols = cons(s, c.symbols);
    return c.symbol_count++;
}

static Obj compile_template(Obj t, long level, RuleCompiler& c);

// The element e followed by count ellipses, at level ellipses deep.
static Obj compile_repeat(Obj e, long count, long level, RuleCompiler& c) {
    Obj outer = c.found;
    c.found = IMM_EMPTY_LIST;
    Obj sub = compile_template(e, level + count, c);
    Obj vars = IMM_EMPTY_LIST;
    long levels = 0;
    for (Obj u = c.found; is_pair(u); u = cdr(u)) {
        if (!holds_fixnum(outer, car(u))) outer = cons(car(u), outer);
        long d = 0;
        for (Obj v = c.vars; is_pair(v); v = cdr(v))
            if (var_index(car(v)) == fixnum_value(car(u))) d = var_depth(car(v));
        if (d <= level) continue;  // bound outside these ellipses: the same each time
        vars = acons(car(u), make_fixnum(d - level), vars);
        if (d - level > levels) levels = d - level;
    }
    c.found = outer;
    if (levels < count) refuse(e, "no pattern variable to repeat", c);
    return cons2(make_fixnum(TPL_ELLIPSIS), sub, cons2(make_fixnum(count), vars, cons(e, IMM_EMPTY_LIST)));
}

// A list template; (... template) takes its ellipses literally.
static Obj compile_template_list(Obj t, long level, RuleCompiler& c, bool escapes) {
    if (escapes && is_ellipsis(car(t), c) && is_pair(cdr(t))) {
        Obj saved = c.ellipsis;
        c.ellipsis = IMM_UNDEFINED;
        Obj n = compile_template(car(cdr(t)), level, c);
        c.ellipsis = saved;
        return n;
    }
    Obj head = IMM_EMPTY_LIST;
    Obj* hole = &head;
    while (is_pair(t)) {
        Obj r = cdr(t);
        long count = 0;
        while (is_pair(r) && is_ellipsis(car(r), c)) {
            ++count;
            r = cdr(r);
        }
        Obj n, last;
        if (count == 0) {
            Obj sub = compile_template(car(t), level, c);
            n = cons2(make_fixnum(TPL_PAIR), sub, IMM_EMPTY_LIST);
            last = cdr(n);
        } else {
            n = compile_repeat(car(t), count, level, c);
            last = cdr(cdr(cdr(cdr(n))));
        }
        store_word(hole, n);
        hole = cdr_word(last);
        t = r;
    }
    Obj tail = compile_template(t, level, c);
    store_word(hole, tail);
    return head;
}

static Obj compile_template(Obj t, long level, RuleCompiler& c) {
    check_stack("syntax-rules");
    if (is_symbol(t)) {
        if (Obj v = find_var(t, c)) {
            if (level < var_depth(v)) refuse(t, "pattern variable used without its ellipsis", c);
            Obj index = car(cdr(v));
            if (!holds_fixnum(c.found, index)) c.found = cons(index, c.found);
            Obj n = cons2(make_fixnum(TPL_VAR), index, IMM_FALSE);
            c.uses = acons(index, n, c.uses);
            // under more ellipses than in its pattern it is inserted again and again
            if (level > var_depth(v)) c.uses = acons(index, n, c.uses);
            return n;
        }
        if (is_symbol_cell(t)) return node(TPL_SYMBOL, make_fixnum(symbol_index(t, c)));
        return node(TPL_DATUM, t);
    }
    if (is_vector(t)) return node(TPL_VECTOR, compile_template_list(vector_list(t), level, c, false));
    if (is_pair(t)) return compile_template_list(t, level, c, true);
    return node(TPL_DATUM, t);
}

// Sets the copy flag of every use of a variable that the template inserts
// more than once: the evaluator rewrites code in place, so no two
// insertions may share their pairs. A variable used once costs nothing.
static void mark_copies(RuleCompiler& c) {
    if (c.var_count == 0 || c.uses == IMM_EMPTY_LIST) return;
    Obj tally = alloc_vector(c.var_count, make_fixnum(0), "syntax-rules");
    for (Obj u = c.uses; is_pair(u); u = cdr(u)) {
        long i = fixnum_value(car(car(u)));
        vector_store(tally, i, make_fixnum(fixnum_value(vector_elements(tally)[i]) + 1));
    }
    for (Obj u = c.uses; is_pair(u); u = cdr(u))
        if (fixnum_value(vector_elements(tally)[fixnum_value(car(car(u)))]) > 1) set_cdr(cdr(cdr(car(u))), IMM_TRUE);
}

// The rule (pattern template) compiled; c holds the ellipsis and literals.
static Obj compile_rule(Obj rule, RuleCompiler& c) {
    c.vars = c.symbols = c.uses = c.found = IMM_EMPTY_LIST;
    c.var_count = c.symbol_count = 0;
    Obj p = car(rule);  // the keyword's place is not matched
    Obj pattern = is_pair(cdr(p)) ? compile_pattern_list(cdr(p), 0, c, p) : compile_pattern(cdr(p), 0, c);
    Obj tpl = compile_template(car(cdr(rule)), 0, c);
    mark_copies(c);
    Obj symbols = alloc_vector(c.symbol_count, IMM_FALSE, "syntax-rules");
    long i = c.symbol_count;
    for (Obj l = c.symbols; is_pair(l); l = cdr(l)) vector_store(symbols, --i, car(l));
    Obj r = alloc_vector(RULE_FIELDS, IMM_FALSE, "syntax-rules");
    vector_store(r, RULE_PATTERN, pattern);
    vector_store(r, RULE_TEMPLATE, tpl);
    vector_store(r, RULE_VAR_COUNT, make_fixnum(c.var_count));
    vector_store(r, RULE_SYMBOLS, symbols);
    return r;
}

// ---- expanding ----

struct Expansion {
    Obj slots;       // vector: the pattern variables' values, then the aliases made
    long var_count;  // of the rule being tried
    Obj symbols;     // its template's symbols
    Obj use_env;
    Obj def_env;
    long depth;
    Obj macro;
};

static const char* macro_label(Obj macro) { return keyword_label(macro_name(macro)); }

static Obj slot(const Expansion& x, long i) { return vector_elements(x.slots)[i]; }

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

static bool match(Obj p, Obj f, Expansion& x);

// p is a PAT_ELLIPSIS node: its sub matches as many leading elements of f
// as its rest leaves over, and each of sub's variables gets the list of
// what it matched in each.
static bool match_ellipsis(Obj p, Obj f, Expansion& x) {
    Obj o = cdr(p);
    Obj sub = car(o);
    o = cdr(o);
    long first = fixnum_value(car(o));
    long end = fixnum_value(car(cdr(o)));
    o = cdr(cdr(o));
    long n = pair_count(f) - fixnum_value(car(o));
    Obj rest = cdr(o);
    if (n < 0) return false;
    Obj runs = IMM_EMPTY_LIST;  // per variable, last first: (head . last cell)
    for (long i = first; i < end; ++i) runs = cons(cons(IMM_EMPTY_LIST, IMM_EMPTY_LIST), runs);
    for (long k = 0; k < n; ++k, f = cdr(f)) {
        if (!match(sub, car(f), x)) return false;
        long i = end;
        for (Obj r = runs; is_pair(r); r = cdr(r)) {
            Obj run = car(r);
            Obj c = cons(slot(x, --i), IMM_EMPTY_LIST);
            if (car(run) == IMM_EMPTY_LIST) set_car(run, c);
            else set_cdr(cdr(run), c);
            set_cdr(run, c);
        }
    }
    long i = end;
    for (Obj r = runs; is_pair(r); r = cdr(r)) vector_store(x.slots, --i, car(car(r)));
    return match(rest, f, x);
}

static bool match(Obj p, Obj f, Expansion& x) {
    check_stack("syntax-rules");
    for (;;) {
        switch (node_kind(p)) {
        case PAT_DATUM: return is_true(equal(cdr(p), f));
        case PAT_VAR: vector_store(x.slots, fixnum_value(cdr(p)), f); return true;
        case PAT_ANY: return true;
        case PAT_LITERAL: return literal_matches(cdr(p), f, x);
        case PAT_PAIR:
            if (!is_pair(f) || !match(car(cdr(p)), car(f), x)) return false;
            p = cdr(cdr(p));
            f = cdr(f);
            continue;
        case PAT_ELLIPSIS: return match_ellipsis(p, f, x);
        default: return is_vector(f) && match(cdr(p), vector_list(f), x);  // PAT_VECTOR
        }
    }
}

// A copy of the form d whose pairs and vectors are its own. A cycle through
// cdrs is shared from where it is found.
static Obj copy_form(Obj d) {
    if (is_vector(d)) {
        Obj v = alloc_vector(vector_length(d), IMM_FALSE, "syntax-rules");
        for (long i = 0; i < vector_length(d); ++i) {
            Obj e = copy_form(vector_elements(d)[i]);
            vector_store(v, i, e);
        }
        return v;
    }
    if (!is_list_cell(d)) return d;
    check_stack("syntax-rules");
    ListBuilder copy;
    Obj slow = d, p = d;
    for (long steps = 0; is_list_cell(p); p = cdr(p)) {
        if (steps > 0 && p == slow) break;
        add_elem(copy, copy_form(car(p)));
        if (++steps % 2 == 0) slow = cdr(slow);
    }
    Obj tail = is_list_cell(p) ? p : copy_form(p);
    set_cdr(copy.last, tail);
    return copy.head;
}

static Obj instantiate(Obj t, Expansion& x);

// The instances of a TPL_ELLIPSIS node's sub at its level-th ellipsis,
// appended to the list being built.
static void instantiate_ellipsis(Obj t, long level, ListBuilder& out, Expansion& x) {
    Obj o = cdr(t);
    Obj sub = car(o);
    long count = fixnum_value(car(cdr(o)));
    Obj vars = car(cdr(cdr(o)));
    Obj runs = IMM_EMPTY_LIST;  // (index whole . left) of each variable that repeats here
    long len = -1;
    for (Obj v = vars; is_pair(v); v = cdr(v)) {
        if (fixnum_value(cdr(car(v))) <= level) continue;
        Obj index = car(car(v));
        Obj values = slot(x, fixnum_value(index));
        long k = list_length(values);
        if (len >= 0 && k != len)
            form_error(car(cdr(cdr(cdr(o)))), "pattern variables repeated unequal times", macro_label(x.macro));
        len = k;
        runs = cons(cons2(index, values, values), runs);
    }
    for (long k = 0; k < len; ++k) {
        for (Obj r = runs; is_pair(r); r = cdr(r)) {
            Obj run = car(r);
            vector_store(x.slots, fixnum_value(car(run)), car(cdr(cdr(run))));
            set_cdr(cdr(run), cdr(cdr(cdr(run))));
        }
        if (level + 1 < count) instantiate_ellipsis(t, level + 1, out, x);
        else add_elem(out, instantiate(sub, x));
    }
    for (Obj r = runs; is_pair(r); r = cdr(r)) vector_store(x.slots, fixnum_value(car(car(r))), car(cdr(car(r))));
}

// A chain of TPL_PAIR and TPL_ELLIPSIS nodes, then its tail.
static Obj instantiate_list(Obj t, Expansion& x) {
    ListBuilder out;
    for (;; t = cdr(cdr(t))) {
        long kind = node_kind(t);
        if (kind == TPL_PAIR) {
            add_elem(out, instantiate(car(cdr(t)), x));
        } else if (kind == TPL_ELLIPSIS) {
            instantiate_ellipsis(t, 0, out, x);
            t = cdr(cdr(t));  // its count, vars and source come before the rest
            t = cdr(t);
        } else {
            break;
        }
    }
    Obj tail = instantiate(t, x);
    if (!out.last) return tail;
    set_cdr(out.last, tail);
    return out.head;
}

static Obj instantiate(Obj t, Expansion& x) {
    check_stack("syntax-rules");
    switch (node_kind(t)) {
    case TPL_DATUM: return cdr(t);
    case TPL_SYMBOL: {
        long i = x.var_count + fixnum_value(cdr(t));
        Obj a = slot(x, i);
        if (a == IMM_FALSE) {
            a = make_alias(vector_elements(x.symbols)[fixnum_value(cdr(t))], x.depth);
            vector_store(x.slots, i, a);
        }
        return a;
    }
    case TPL_VAR: {
        Obj v = slot(x, fixnum_value(car(cdr(t))));
        return cdr(cdr(t)) == IMM_TRUE ? copy_form(v) : v;
    }
    case TPL_VECTOR: return list_to_vector(instantiate(cdr(t), x));
    default: return instantiate_list(t, x);  // TPL_PAIR, TPL_ELLIPSIS
    }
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
    x.depth = fixnum_value(vector_elements(t)[SR_DEPTH]);
    x.use_env = env;
    x.def_env = env_at_depth(env, x.depth);
    x.macro = macro;
    x.slots = alloc_vector(fixnum_value(vector_elements(t)[SR_SLOTS]), IMM_FALSE, "syntax-rules");
    for (Obj r = vector_elements(t)[SR_RULES]; is_pair(r); r = cdr(r)) {
        Obj rule = car(r);
        x.var_count = fixnum_value(vector_elements(rule)[RULE_VAR_COUNT]);
        x.symbols = vector_elements(rule)[RULE_SYMBOLS];
        if (!match(vector_elements(rule)[RULE_PATTERN], cdr(use), x)) continue;
        for (long i = 0; i < vector_length(x.symbols); ++i) vector_store(x.slots, x.var_count + i, IMM_FALSE);
        Obj holder = cons(instantiate(vector_elements(rule)[RULE_TEMPLATE], x), IMM_EMPTY_LIST);
        strip_quoted(holder);
        return car(holder);
    }
    signal_form_error(use, "no syntax rule matches", macro_label(macro));
}

[[noreturn]] static void bad_syntax_rules(Obj rules_form, Obj name) {
    form_error(rules_form, "malformed syntax-rules", keyword_label(name));
}

// A macro record named name for the form (syntax-rules ...), defined with
// depth frames around it. Checks the form's shape, then compiles its rules,
// which refuses what no use could expand soundly.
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
    RuleCompiler c;
    c.ellipsis = ellipsis;
    c.literals = literals;
    c.name = name;
    ListBuilder compiled;
    long slots = 0;
    for (Obj r = rules; is_pair(r); r = cdr(r)) {
        add_elem(compiled, compile_rule(car(r), c));
        if (c.var_count + c.symbol_count > slots) slots = c.var_count + c.symbol_count;
    }
    Obj t = alloc_vector(SR_FIELDS, IMM_FALSE, "syntax-rules");
    vector_store(t, SR_RULES, compiled.head);
    vector_store(t, SR_DEPTH, make_fixnum(depth));
    vector_store(t, SR_SLOTS, make_fixnum(slots));
    return make_macro(name, t);
}

// ---- define-syntax, let-syntax, letrec-syntax ----

// (define-syntax name rules) becomes (define name (quote macro)): at top
// level that binds the keyword once; in a body it binds it in the frame on
// every call, to the same macro.
static Obj define_syntax(Obj x, Obj env, Obj) {
    Obj o = cdr(x);
    if (list_length(o) != 2 || !is_symbol_cell(car(o))) form_error(x, ERR_ARG1, "define-syntax");
    Obj m = make_rules_macro(car(o), car(cdr(o)), env_depth(env));
    return cons2(FORM_DEFINE, car(o), cons(cons2(FORM_QUOTE, m, IMM_EMPTY_LIST), IMM_EMPTY_LIST));
}

// (let-syntax ((k rules) ...) body ...) becomes (let ((k (quote macro)) ...)
// body ...); letrec-syntax's macros see their own frame.
static Obj syntax_bindings(Obj x, Obj env, bool recursive, const char* name) {
    Obj o = cdr(x);
    if (!is_pair(o) || !list_length(car(o)) || !is_pair(cdr(o))) form_error(x, ERR_ARG1, name);
    long depth = env_depth(env) + (recursive ? 1 : 0);
    ListBuilder bindings;
    for (Obj l = car(o); is_pair(l); l = cdr(l)) {
        Obj b = car(l);
        if (list_length(b) != 2 || !is_symbol_cell(car(b))) form_error(b, ERR_ARG1, name);
        Obj m = make_rules_macro(car(b), car(cdr(b)), depth);
        add_elem(bindings, cons2(car(b), cons2(FORM_QUOTE, m, IMM_EMPTY_LIST), IMM_EMPTY_LIST));
    }
    return cons2(FORM_LET, bindings.head, cdr(o));
}

static Obj let_syntax(Obj x, Obj env, Obj) { return syntax_bindings(x, env, false, "let-syntax"); }
static Obj letrec_syntax(Obj x, Obj env, Obj) { return syntax_bindings(x, env, true, "letrec-syntax"); }

static Obj syntax_rules_alone(Obj x, Obj, Obj) { form_error(x, "syntax-rules outside a macro definition", ""); }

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
