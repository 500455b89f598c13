// Unit tests in SRFI 64's form: test-begin and test-end around groups,
// test-assert, test-equal, test-eqv, test-eq, test-approximate and
// test-error as syntax, test-group, test-skip and test-expect-fail with a
// name or a count, and the runner's counts. One runner, built in: it writes each unexpected
// result as it happens and a summary when the outermost group ends, on the
// current output. Every unexpected failure of the session is counted, so
// that a program whose tests failed ends with status 1.
//
// A test's expressions run as thunks under a guard, so an error in one is
// that test's failure and the run goes on.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "../data/data.h"
#include "../io/io.h"
#include "../numbers/numbers.h"
#include "internal.h"

long tests_failed = 0;

// ---- the runner's state ----
// groups: one vector #(name expected-count tests-run) per open group,
// innermost first. skips and expected failures: lists of #(selector
// depth remaining): a string names the tests it matches, a count the
// number of tests it matches from the next one on.
enum { G_NAME, G_EXPECTED, G_RUN, G_SIZE };
enum { S_SELECTOR, S_DEPTH, S_LEFT, S_SIZE };
// All of it in one vector, a root: the groups, the skip and expected
// failure selectors, the mark of a caught error and its handler.
enum { ST_GROUPS, ST_SKIPS, ST_XFAILS, ST_CAUGHT, ST_HANDLER, ST_RUNNER, ST_SIZE };
static Obj test_state = IMM_FALSE;
static Obj state(int i) { return vector_elements(test_state)[i]; }
static void set_state(int i, Obj x) { vector_store(test_state, i, x); }

enum Tally { PASS, FAIL, XFAIL, XPASS, SKIP, TALLY_COUNT };
static long tally[TALLY_COUNT];

static long depth() { return list_length(state(ST_GROUPS)); }

static Obj the_output() { return current_ports[CURRENT_OUTPUT]; }

// Writes text on the current output.
static void put(const char* text) { print_text(text, port_stream(the_output())); }
static void put_obj(Obj x, bool writing) { print_obj(x, port_stream(the_output()), writing); }

// ---- selectors ----

static Obj check_selector(Obj selector, const char* name) {
    if (!is_string(selector) && !(is_fixnum(selector) && fixnum_value(selector) >= 0)) signal_error(selector, ERR_ARG1, name);
    return selector;
}

// A fresh vector of n slots, each #f.
static Obj slots(long n) {
    Obj l = IMM_EMPTY_LIST;
    for (long i = 0; i < n; ++i) l = cons(IMM_FALSE, l);
    return list_to_vector(l);
}

static bool same_name(Obj a, Obj b) { return is_string(a) && is_string(b) && equal(a, b) != IMM_FALSE; }

static Obj make_selector(Obj selector) {
    Obj v = slots(S_SIZE);
    vector_store(v, S_SELECTOR, selector);
    vector_store(v, S_DEPTH, make_fixnum(depth()));
    vector_store(v, S_LEFT, is_fixnum(selector) ? selector : IMM_FALSE);
    return v;
}

// Whether one of the selectors matches the test named name (#f when it
// has none); every count selector counts this test.
static bool matches(Obj selectors, Obj name) {
    bool hit = false;
    for (Obj l = selectors; is_pair(l); l = cdr(l)) {
        Obj v = car(l);
        Obj selector = vector_elements(v)[S_SELECTOR];
        if (is_string(selector)) {
            if (same_name(selector, name)) hit = true;
            continue;
        }
        long left = fixnum_value(vector_elements(v)[S_LEFT]);
        if (left > 0) {
            hit = true;
            vector_store(v, S_LEFT, make_fixnum(left - 1));
        }
    }
    return hit;
}

// The selectors made at depth d or deeper are dropped when it ends.
static Obj drop_selectors(Obj selectors, long d) {
    Obj kept = IMM_EMPTY_LIST;
    for (Obj l = selectors; is_pair(l); l = cdr(l))
        if (fixnum_value(vector_elements(car(l))[S_DEPTH]) < d) kept = cons(car(l), kept);
    Obj r = IMM_EMPTY_LIST;
    for (; is_pair(kept); kept = cdr(kept)) r = cons(car(kept), r);
    return r;
}

// ---- groups ----

static void count_in_group() {
    if (!is_pair(state(ST_GROUPS))) return;
    Obj g = car(state(ST_GROUPS));
    vector_store(g, G_RUN, make_fixnum(fixnum_value(vector_elements(g)[G_RUN]) + 1));
}

static void put_count(long n, const char* what, bool always) {
    if (!n && !always) return;
    char text[64];
    std::snprintf(text, sizeof text, ", %ld %s", n, what);
    put(text + (always && what[0] == 'p' ? 2 : 0));
}

static void put_summary(Obj name) {
    put(";; ");
    put_obj(name, false);
    put(": ");
    put_count(tally[PASS], "passed", true);
    put_count(tally[FAIL], "failed", true);
    put_count(tally[XFAIL], "expected failures", false);
    put_count(tally[XPASS], "unexpected passes", false);
    put_count(tally[SKIP], "skipped", false);
    put("\n");
}

static void begin_group(Obj name, Obj count) {
    if (!is_pair(state(ST_GROUPS))) {
        for (long& t : tally) t = 0;
    }
    Obj g = slots(G_SIZE);
    vector_store(g, G_NAME, name);
    vector_store(g, G_EXPECTED, count);
    vector_store(g, G_RUN, make_fixnum(0));
    set_state(ST_GROUPS, cons(g, state(ST_GROUPS)));
}

// (test-begin name [count]): count, when given, is the number of tests
// the group must run, a nested group counting as one.
static Obj test_begin(Obj name, Obj count) {
    check_string(name, ERR_ARG1, "test-begin");
    if (count != IMM_UNDEFINED && !is_fixnum(count)) signal_error(count, ERR_ARG2, "test-begin");
    begin_group(name, count == IMM_UNDEFINED ? IMM_FALSE : count);
    return IMM_UNSPECIFIED;
}

static void end_group() {
    Obj g = car(state(ST_GROUPS));
    Obj name = vector_elements(g)[G_NAME], expected = vector_elements(g)[G_EXPECTED];
    Obj run = vector_elements(g)[G_RUN];
    set_state(ST_SKIPS, drop_selectors(state(ST_SKIPS), depth()));
    set_state(ST_XFAILS, drop_selectors(state(ST_XFAILS), depth()));
    set_state(ST_GROUPS, cdr(state(ST_GROUPS)));
    count_in_group();
    if (expected != IMM_FALSE && expected != run) {
        ++tally[FAIL];
        ++tests_failed;
        put("FAIL ");
        put_obj(name, false);
        put(": ");
        put_obj(expected, true);
        put(" tests planned, ");
        put_obj(run, true);
        put(" run\n");
    }
    if (!is_pair(state(ST_GROUPS))) put_summary(name);
}

// (test-end [name]): name, when given, must be the innermost group's.
static Obj test_end(Obj name) {
    if (!is_pair(state(ST_GROUPS))) signal_error(IMM_UNDEFINED, "no test group to end", "test-end");
    if (name != IMM_UNDEFINED) {
        Obj current = vector_elements(car(state(ST_GROUPS)))[G_NAME];
        if (!same_name(name, current)) signal_error(name, "not the current test group:", "test-end");
    }
    end_group();
    return IMM_UNSPECIFIED;
}

static Obj test_skip(Obj selector) {
    set_state(ST_SKIPS, cons(make_selector(check_selector(selector, "test-skip")), state(ST_SKIPS)));
    return IMM_UNSPECIFIED;
}

static Obj test_expect_fail(Obj selector) {
    set_state(ST_XFAILS, cons(make_selector(check_selector(selector, "test-expect-fail")), state(ST_XFAILS)));
    return IMM_UNSPECIFIED;
}

// ---- the runner as an object ----
// (test-runner-current) gives the one runner; its counts are those of the
// last outermost group (or of the tests since), kept after its test-end
// until the next one begins.

static Obj check_runner(Obj r, const char* name) {
    if (r != state(ST_RUNNER)) signal_error(r, ERR_ARG1, name);
    return r;
}

static Obj test_runner_current() { return state(ST_RUNNER); }
static Obj test_runner_p(Obj x) { return make_bool(x == state(ST_RUNNER)); }
static Obj count_of(Obj r, Tally t, const char* name) {
    check_runner(r, name);
    return make_fixnum(tally[t]);
}
static Obj test_runner_pass_count(Obj r) { return count_of(r, PASS, "test-runner-pass-count"); }
static Obj test_runner_fail_count(Obj r) { return count_of(r, FAIL, "test-runner-fail-count"); }
static Obj test_runner_xpass_count(Obj r) { return count_of(r, XPASS, "test-runner-xpass-count"); }
static Obj test_runner_xfail_count(Obj r) { return count_of(r, XFAIL, "test-runner-xfail-count"); }
static Obj test_runner_skip_count(Obj r) { return count_of(r, SKIP, "test-runner-skip-count"); }
static void print_runner(Obj, std::FILE* f, bool) { print_text("#[test-runner]", f); }

// ---- running one test ----

enum TestKind { T_ASSERT, T_EQUAL, T_EQV, T_EQ, T_APPROXIMATE, T_ERROR };

// What a guarded thunk gave: its value, or the condition it raised.
static Obj test_caught(Obj c) { return cons(state(ST_CAUGHT), c); }

struct Outcome {
    Obj value;
    bool raised;
};

static Outcome run_guarded(Obj thunk) {
    Obj r = call_guarded(thunk, state(ST_HANDLER));
    if (is_pair(r) && car(r) == state(ST_CAUGHT)) return Outcome{cdr(r), true};
    return Outcome{r, false};
}

static bool real_of(Obj x, double* d) {
    if (is_fixnum(x)) *d = double(fixnum_value(x));
    else if (is_real_flonum(x)) *d = flonum_value(x);
    else if (is_exact_number(x)) *d = exact_to_double(x);
    else return false;
    return true;
}

static bool approximately(Obj expected, Obj actual, Obj tolerance) {
    double e, a, t;
    return real_of(expected, &e) && real_of(actual, &a) && real_of(tolerance, &t) && std::fabs(a - e) <= t;
}

static void put_outcome(Outcome o) {
    if (o.raised) put("raised ");
    put_obj(o.value, true);
}

// One line: the verdict, the name, the test as written, and what came.
static void report(const char* verdict, Obj name, Obj form, TestKind kind, Outcome expected, Outcome actual) {
    put(verdict);
    put(" ");
    if (name != IMM_FALSE) {
        put_obj(name, false);
        put(" ");
    }
    put_obj(form, true);
    put(": ");
    if (kind == T_ERROR && !actual.raised) {
        put("no error, value ");
        put_outcome(actual);
    } else if (kind == T_ASSERT || kind == T_ERROR) {
        put_outcome(actual);
    } else {
        put("expected ");
        put_outcome(expected);
        put(", got ");
        put_outcome(actual);
    }
    put("\n");
}

static bool passes(TestKind kind, Outcome expected, Outcome actual, Obj extra) {
    if (kind == T_ERROR) {
        if (!actual.raised) return false;
        if (expected.value == IMM_TRUE || !is_procedure(expected.value)) return true;
        return is_true(apply1(expected.value, actual.value));
    }
    if (actual.raised || expected.raised) return false;
    switch (kind) {
    case T_ASSERT: return is_true(actual.value);
    case T_EQUAL: return equal(expected.value, actual.value) != IMM_FALSE;
    case T_EQV: return eqv(expected.value, actual.value) != IMM_FALSE;
    case T_EQ: return expected.value == actual.value;
    default: return approximately(expected.value, actual.value, extra);
    }
}

// (test-run kind name expected-thunk test-thunk form extra): one test.
// name is #f when the test has none; the expected thunk gives the expected
// value (the error type for test-error), extra the tolerance.
static Obj test_run(Obj args) {
    Obj a[6];
    for (int i = 0; i < 6; ++i, args = cdr(args)) a[i] = car(args);
    TestKind kind = TestKind(fixnum_value(a[0]));
    Obj name = a[1];
    count_in_group();
    bool skipped = matches(state(ST_SKIPS), name);
    bool expect_fail = matches(state(ST_XFAILS), name);
    if (skipped) {
        ++tally[SKIP];
        return IMM_UNSPECIFIED;
    }
    Outcome expected = run_guarded(a[2]);
    Outcome actual = run_guarded(a[3]);
    Obj extra = IMM_FALSE;
    if (kind == T_APPROXIMATE) {
        Outcome t = run_guarded(a[5]);
        extra = t.raised ? IMM_FALSE : t.value;
    }
    bool ok = passes(kind, expected, actual, extra);
    bool outer = defer_interrupts();
    if (ok && !expect_fail) ++tally[PASS];
    else if (!ok && expect_fail) ++tally[XFAIL];
    else if (ok) ++tally[XPASS], report("XPASS", name, a[4], kind, expected, actual);
    else ++tally[FAIL], ++tests_failed, report("FAIL", name, a[4], kind, expected, actual);
    if (the_output() == current_output) std::fflush(port_stream(the_output()));
    allow_interrupts(outer);
    return IMM_UNSPECIFIED;
}

// (test-group-run name thunk): the thunk as a group named name, unless a
// skip selector matches the name; the group ends however the thunk is left.
static void group_before(Obj name) { begin_group(name, IMM_FALSE); }
static void group_after(Obj) {
    if (is_pair(state(ST_GROUPS))) end_group();
}
static int group_wind = -1;
static Obj call_thunk(Obj thunk) { return apply0(thunk); }

static Obj test_group_run(Obj name, Obj thunk) {
    check_string(name, ERR_ARG1, "test-group");
    if (matches(state(ST_SKIPS), name)) {
        count_in_group();
        ++tally[SKIP];
        return IMM_UNSPECIFIED;
    }
    return host_dynamic_wind(group_wind, name, call_thunk, thunk);
}

// ---- the forms ----

static Obj p_test_run = 0, p_test_group_run = 0;

// A copy of the code x as written, to show in reports: the code itself is
// rewritten as it runs.
static Obj form_as_written(Obj x) {
    check_stack("test");
    if (is_pair(x)) return cons(form_as_written(car(x)), form_as_written(cdr(x)));
    return strip_syntax(x);
}

static Obj thunk_of(Obj x) { return cons2(FORM_LAMBDA, IMM_EMPTY_LIST, cons(x, IMM_EMPTY_LIST)); }

// The call of test-run for a test form x: fixed operands after the
// optional name, the last of them the tested expression.
static Obj test_call(Obj x, TestKind kind, long fixed, const char* name) {
    long n = list_length(cdr(x));
    if (n != fixed && n != fixed + 1) form_error(x, ERR_ARG1, name);
    Obj o = cdr(x);
    Obj test_name = IMM_FALSE;
    if (n == fixed + 1) {
        test_name = car(o);
        o = cdr(o);
    }
    Obj expected = IMM_TRUE, tested, extra = IMM_FALSE;
    if (kind == T_ASSERT || (kind == T_ERROR && fixed == 1)) {
        tested = car(o);
    } else {
        expected = car(o);
        tested = car(cdr(o));
        if (kind == T_APPROXIMATE) extra = car(cdr(cdr(o)));
    }
    Obj form = cons2(FORM_QUOTE, form_as_written(tested), IMM_EMPTY_LIST);
    Obj args = cons(thunk_of(extra), IMM_EMPTY_LIST);
    args = cons2(thunk_of(expected), thunk_of(tested), cons(form, args));
    return cons2(p_test_run, make_fixnum(kind), cons(test_name, args));
}

static Obj expand_test_assert(Obj x, Obj, Obj) { return test_call(x, T_ASSERT, 1, "test-assert"); }
static Obj expand_test_equal(Obj x, Obj, Obj) { return test_call(x, T_EQUAL, 2, "test-equal"); }
static Obj expand_test_eqv(Obj x, Obj, Obj) { return test_call(x, T_EQV, 2, "test-eqv"); }
static Obj expand_test_eq(Obj x, Obj, Obj) { return test_call(x, T_EQ, 2, "test-eq"); }
static Obj expand_test_approximate(Obj x, Obj, Obj) { return test_call(x, T_APPROXIMATE, 3, "test-approximate"); }

// (test-error [[name] type] expr)
static Obj expand_test_error(Obj x, Obj, Obj) { return test_call(x, T_ERROR, list_length(cdr(x)) <= 1 ? 1 : 2, "test-error"); }

static Obj expand_test_group(Obj x, Obj, Obj) {
    Obj o = cdr(x);
    if (!is_pair(o) || list_length(o) < 1) form_error(x, ERR_ARG1, "test-group");
    Obj thunk = cons2(FORM_LAMBDA, IMM_EMPTY_LIST, cdr(o) == IMM_EMPTY_LIST ? cons(IMM_UNSPECIFIED, IMM_EMPTY_LIST) : cdr(o));
    return cons2(p_test_group_run, car(o), cons(thunk, IMM_EMPTY_LIST));
}

static const PrimEntry<PK_ARGS0> testing_args0[] = {
    {"test-runner-current", test_runner_current},
    {"test-runner-get", test_runner_current},  // the same routine: there is always the runner
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> testing_args1[] = {
    {"test-runner?", test_runner_p},
    {"test-runner-pass-count", test_runner_pass_count},
    {"test-runner-fail-count", test_runner_fail_count},
    {"test-runner-xpass-count", test_runner_xpass_count},
    {"test-runner-xfail-count", test_runner_xfail_count},
    {"test-runner-skip-count", test_runner_skip_count},
    {"test-skip", test_skip},
    {"test-expect-fail", test_expect_fail},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1_OPT> testing_args1_opt[] = {
    {"test-end", test_end},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> testing_args2_opt[] = {
    {"test-begin", test_begin},
    {nullptr, nullptr},
};

void init_testing() {
    add_root(&test_state);
    test_state = slots(ST_SIZE);
    for (int i = 0; i < ST_SIZE; ++i) set_state(i, IMM_EMPTY_LIST);
    set_state(ST_CAUGHT, cons(IMM_FALSE, IMM_FALSE));
    set_state(ST_RUNNER, make_record(REC_TEST_RUNNER, 0, IMM_FALSE));
    record_printers[REC_TEST_RUNNER] = print_runner;
    register_primitives(testing_args0);
    register_primitives(testing_args1);
    register_primitives(testing_args1_opt);
    register_primitives(testing_args2_opt);
    set_state(ST_HANDLER, hidden_primitive("test-caught", PK_ARGS1, reinterpret_cast<void*>(static_cast<Prim1>(test_caught))));
    p_test_run = private_procedure_ref(hidden_primitive("test-run", PK_LIST, reinterpret_cast<void*>(static_cast<Prim1>(test_run))));
    p_test_group_run =
        private_procedure_ref(hidden_primitive("test-group-run", PK_ARGS2, reinterpret_cast<void*>(static_cast<Prim2>(test_group_run))));
    group_wind = register_host_wind(HostWind{group_before, group_after});
    define_builtin_syntax("test-assert", expand_test_assert);
    define_builtin_syntax("test-equal", expand_test_equal);
    define_builtin_syntax("test-eqv", expand_test_eqv);
    define_builtin_syntax("test-eq", expand_test_eq);
    define_builtin_syntax("test-approximate", expand_test_approximate);
    define_builtin_syntax("test-error", expand_test_error);
    define_builtin_syntax("test-group", expand_test_group);
}
