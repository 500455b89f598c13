// Macro uses. A macro is a record bound like a variable; a call whose
// operator evaluates to one is expanded the first time it runs and the
// expansion replaces the use in place, so code pays for its macros once.
// Built-in syntax (forms written in C++) and syntax-rules transformers
// share this path.
#include "../storage/storage.h"
#include "internal.h"

// Fields of a macro record.
inline constexpr long MACRO_NAME = 0;         // the keyword, for reports
inline constexpr long MACRO_TRANSFORMER = 1;  // fixnum: a built-in expander's index
inline constexpr long MACRO_FIELDS = 2;

static SyntaxExpander builtin_expanders[BUILTIN_SYNTAX_LIMIT];
static int builtin_count = 0;

Obj make_macro(Obj name, Obj transformer) {
    Obj m = make_record(REC_MACRO, MACRO_FIELDS, IMM_FALSE);
    record_field_set(m, MACRO_NAME, name);
    record_field_set(m, MACRO_TRANSFORMER, transformer);
    return m;
}

Obj macro_name(Obj macro) { return record_field(macro, MACRO_NAME); }
Obj macro_transformer(Obj macro) { return record_field(macro, MACRO_TRANSFORMER); }

void define_builtin_syntax(const char* name, SyntaxExpander expander) {
    if (builtin_count == BUILTIN_SYNTAX_LIMIT) config_error("raise BUILTIN_SYNTAX_LIMIT", "");
    Obj sym = intern_builtin_name(name);
    builtin_expanders[builtin_count] = expander;
    set_symbol_value(sym, make_macro(sym, make_fixnum(builtin_count++)));
}

static Obj expansion_of(Obj macro, Obj x, Obj env) {
    Obj t = macro_transformer(macro);
    SyntaxExpander f = is_fixnum(t) ? builtin_expanders[fixnum_value(t)] : syntax_rules_expand;
    return f(x, env, macro);
}

// Rewrites the use x in place into the expansion e.
static Obj rewrite_use(Obj x, Obj e) {
    // A constant or variable expansion becomes (begin e), so x stays a form.
    Obj head = is_pair(e) ? car(e) : FORM_BEGIN;
    Obj tail = is_pair(e) ? cdr(e) : cons(e, IMM_EMPTY_LIST);
    bool outer = defer_interrupts();
    set_car(x, head);
    set_cdr(x, tail);
    allow_interrupts(outer);
    return x;
}

// Met by the eval loop, a use is not at a body's level (those the body's
// scan expands): definitions it expands into get a body of their own.
Obj expand_macro_use(Obj macro, Obj x, Obj env) {
    Obj e = expansion_of(macro, x, env);
    if (env != IMM_EMPTY_LIST) e = local_definitions(e, env);
    return rewrite_use(x, e);
}

Obj expand_macro_in_body(Obj macro, Obj x, Obj env) { return rewrite_use(x, expansion_of(macro, x, env)); }

void keyword_as_variable(Obj cell, Obj sym, Obj env) {
    set_car(cell, sym);  // unmemoized, so the report comes again next time
    signal_eval_error(cell, env, strip_alias(sym), "syntactic keyword used as a variable: ", "");
}

void keyword_assigned(Obj cell, Obj sym, Obj env) {
    set_car(cell, sym);
    signal_eval_error(cell, env, strip_alias(sym), "syntactic keyword assigned: ", "set!");
}

void macro_called(Obj x, Obj env, Obj macro) {
    signal_eval_error(x, env, strip_alias(macro_name(macro)), "defined as a macro after this call first ran: ", "");
}
