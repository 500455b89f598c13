// eval and the environment specifiers. interaction-environment,
// scheme-report-environment and null-environment stand for the global
// environment. (environment import-set ...) holds exactly the names its
// sets give: code evaluated in it is renamed by those names first, a name
// they do not give meaning a variable of that environment alone, unbound
// until code there defines it. The standard libraries give every global
// name. Each call gives a new specifier record.
//
// eval evaluates a copy of the expression's list structure, since the
// evaluator rewrites code in place: the datum given stays as it was.
// Quoted data inside is shared, not copied, so (quote x) gives x itself.
#include <cstring>

#include "../data/data.h"
#include "../io/io.h"
#include "../storage/storage.h"
#include "internal.h"

// Fields of an environment record.
inline constexpr long ENV_NAME = 0;  // what made it, for its printed form
inline constexpr long ENV_MAP = 1;   // (name binding . library) entries, or #f for the global environment
inline constexpr long ENV_OPEN = 2;  // #t when a name not in the map is the global one
inline constexpr long ENV_FIELDS = 3;

static Obj make_environment(const char* name) {
    Obj sym = intern(name, long(std::strlen(name)));
    Obj e = make_record(REC_ENVIRONMENT, ENV_FIELDS, IMM_FALSE);
    record_field_set(e, ENV_NAME, sym);
    return e;
}

// Code to evaluate in env, renamed by env's names when it has them.
static Obj in_environment(Obj code, Obj env) {
    if (env == IMM_UNDEFINED || record_field(env, ENV_MAP) == IMM_FALSE) return code;
    Obj map = record_field(env, ENV_MAP);
    code = rename_for_environment(code, &map, record_field(env, ENV_OPEN) != IMM_FALSE);
    record_field_set(env, ENV_MAP, map);
    return code;
}

// A copy of the pairs of code x, down to quoted data. A circular list is
// refused; nesting is bounded by the stack check.
static Obj copy_for_eval(Obj x, Obj whole) {
    if (!is_pair(x) || car(x) == FORM_QUOTE) return x;
    check_stack("eval");
    Obj head = cons(copy_for_eval(car(x), whole), IMM_EMPTY_LIST);
    Obj tail = head;
    Obj slow = x;
    long steps = 0;
    for (x = cdr(x); is_pair(x); x = cdr(x)) {
        if (steps++ & 1) slow = cdr(slow);
        if (x == slow) signal_error(whole, ERR_ARG1, "eval");
        Obj p = cons(copy_for_eval(car(x), whole), IMM_EMPTY_LIST);
        set_cdr(tail, p);
        tail = p;
    }
    set_cdr(tail, x);
    return head;
}

// (eval expr [environment]): symbols and lists are evaluated at top level;
// any other datum is its own value.
static Obj env_eval(Obj x, Obj env) {
    if (env != IMM_UNDEFINED && !is_record_of(env, REC_ENVIRONMENT)) signal_error(env, ERR_ARG2, "eval");
    if (is_symbol_cell(x)) return eval_expr(in_environment(x, env), IMM_EMPTY_LIST);
    if (!is_pair(x)) return x;
    Obj code = in_environment(copy_for_eval(x, x), env);
    return eval_expr(code, IMM_EMPTY_LIST);
}

static Obj interaction_environment() { return make_environment("interaction-environment"); }

// The report's version must be 5.
static Obj check_version(Obj v, const char* name) {
    long n = check_fixnum(v, ERR_ARG1, name);
    if (n != 5) signal_error(v, ERR_OUT_OF_RANGE, name);
    return make_environment(name);
}

static Obj scheme_report_environment(Obj v) { return check_version(v, "scheme-report-environment"); }
static Obj null_environment(Obj v) { return check_version(v, "null-environment"); }

// Each import set must be a list, (scheme base) and the like.
static Obj environment(Obj sets) {
    long k = 1;
    for (Obj s = sets; s != IMM_EMPTY_LIST; s = cdr(s), ++k)
        if (!is_pair(car(s)) || list_length(car(s)) < 0) wrong_type_in_arg(car(s), k, "environment");
    bool open = false;
    Obj map = import_set_bindings(sets, &open);
    Obj e = make_environment("environment");
    record_field_set(e, ENV_MAP, map);
    record_field_set(e, ENV_OPEN, make_bool(open));
    return e;
}

static void print_environment(Obj e, std::FILE* f, bool) {
    print_text("#[environment ", f);
    print_obj(record_field(e, ENV_NAME), f, false);
    std::fputc(']', f);
}

static const PrimEntry<PK_ARGS0> environments_args0[] = {
    {"interaction-environment", interaction_environment},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> environments_args1[] = {
    {"scheme-report-environment", scheme_report_environment},
    {"null-environment", null_environment},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> environments_args2_opt[] = {
    {"eval", env_eval},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> environments_list[] = {
    {"environment", environment},
    {nullptr, nullptr},
};

void register_environment_primitives() {
    register_primitives(environments_args0);
    register_primitives(environments_args1);
    register_primitives(environments_args2_opt);
    register_primitives(environments_list);
    record_printers[REC_ENVIRONMENT] = print_environment;
}
