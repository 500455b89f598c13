// Errors, warnings and interrupts: recording an error, the report on the
// error stream, the deferral of the keyboard interrupt, the signal handlers.
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../eval/eval.h"
#include "../io/io.h"
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"
#include "toplevel.h"

Obj error_expression = IMM_UNDEFINED;
Obj error_environment = IMM_EMPTY_LIST;
static int error_code = 0;
static const char* error_message = nullptr;
static const char* error_proc_name = "";
// A line the recorded error's report adds after its first (empty: none),
// and the same for the next error signalled, with the trace it brings.
static char error_detail[ERROR_DETAIL_CHARS] = "";
static char next_detail[ERROR_DETAIL_CHARS] = "";
static Obj next_trace = IMM_UNDEFINED;  // a collection root
static bool error_raised = false, next_raised = false;

struct ErrorRow { const char* message; const char* handler; int next; };
static const ErrorRow error_table[] = {
    {"Wrong number of args to", nullptr, 0},  // 6
    {"numerical overflow", nullptr, 14},       // 7
    {"Argument out of range", nullptr, 14},    // 8
    {"Could not allocate", "out-of-storage", 0},
    {"Could not open file", "could-not-open", 0},
    {"EXIT", "end-of-program", -1},
    {"hang up", "hang-up", 11},
    {"user interrupt", "user-interrupt", 0},
    {"arithmetic error", "arithmetic-error", 0},
    {"bus error", nullptr, 0},
    {"segment violation", nullptr, 0},
    {"alarm", nullptr, 0},  // 17
};

const char* error_handler_name(int code) { return error_table[code - 6].handler; }
int error_next_code(int code) { return error_table[code - 6].next; }

// Before start-up has made the symbol errobj, the offending object waits here.
static Obj early_errobj = IMM_UNDEFINED;
static Obj errobj() { return is_symbol_cell(errobj_symbol) ? symbol_value(errobj_symbol) : early_errobj; }

// SIGTERM or SIGHUP once one has come: kav ends by it, as by default, but
// only after the output still buffered for files has been written, and
// never in the middle of a critical section (output half written).
static volatile std::sig_atomic_t ending_signal = 0;

[[noreturn]] static void end_by_signal() {
    std::fflush(nullptr);
    int sig = int(ending_signal);
    std::signal(sig, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
    raise(sig);
    std::_Exit(128 + sig);
}

void on_ending_signal(int sig) {
    ending_signal = sig;
    if (interrupts_deferred) interrupt_pending = 1;
    else end_by_signal();
}

void note_error_detail(const char* text) { std::snprintf(next_detail, sizeof next_detail, "%s", text); }

void note_error_trace(Obj trace) { next_trace = trace; }

void note_error_raised() { next_raised = true; }

// An error raised while a handler runs is reported at once, and the error
// that called the handler stays the recorded one: the chain then goes on as
// if the handler had returned, instead of calling it again.
[[noreturn]] static void report_handler_failure(Obj expr, Obj env, Obj object, int code, const char* message,
                                                const char* name, Obj trace, const char* detail, bool raised) {
    Obj old_expr = error_expression, old_env = error_environment, old_obj = errobj();
    Obj old_trace = last_backtrace();
    int old_code = error_code;
    const char* old_message = error_message;
    const char* old_name = error_proc_name;
    int old_errno = sys_errno;
    char old_detail[ERROR_DETAIL_CHARS];
    std::memcpy(old_detail, error_detail, sizeof old_detail);
    bool old_raised = error_raised;
    error_raised = raised;
    sys_errno = 0;
    error_expression = expr;
    error_environment = env;
    set_symbol_value(errobj_symbol, object);
    error_code = code;
    error_message = message;
    error_proc_name = name ? name : "";
    last_backtrace() = trace;
    std::memcpy(error_detail, detail, sizeof error_detail);
    report_error();
    error_expression = old_expr;
    error_environment = old_env;
    set_symbol_value(errobj_symbol, old_obj);
    error_code = old_code;
    error_message = old_message;
    error_proc_name = old_name;
    sys_errno = old_errno;
    last_backtrace() = old_trace;
    std::memcpy(error_detail, old_detail, sizeof error_detail);
    error_raised = old_raised;
    jump_to_top_level(JUMP_HANDLER_FAILED);
}

// The active procedures read from files, for the report and the error
// object, or the trace an error object raised again brings; none for the
// asynchronous events, which may come at any point.
static Obj error_trace(int code) {
    static bool tracing = false;  // an error while the trace is made (memory) goes without one
    Obj given = next_trace;
    next_trace = IMM_UNDEFINED;
    if (given != IMM_UNDEFINED) return given;
    if (tracing || !restart_ok || code >= ERR_INTERRUPT || !is_symbol_cell(errobj_symbol)) {
        tracing = false;
        return IMM_EMPTY_LIST;
    }
    tracing = true;
    Obj trace = active_backtrace();
    tracing = false;
    return trace;
}

// Errors a handler may take: not the keyboard interrupt, nor what comes
// on the signal stack, nor anything while a collection runs.
static bool catchable(int code) {
    return control_slots && is_pair(control_slots[CONTROL_HANDLERS]) && restart_ok && code != ERR_INTERRUPT &&
           code != ERR_SEGV && code != ERR_EXIT;
}

static ConditionKind next_error_kind = COND_BUILTIN;
static bool raising = false;  // building the error object: an error now goes to the top level

// The error as an error object, raised to the innermost handler.
[[noreturn]] static void raise_signalled(Obj object, int code, const char* message, const char* name,
                                         ConditionKind kind, Obj trace, const char* detail) {
    raising = true;
    interrupts_deferred = 0;  // the section the error left is abandoned, as at a return to the prompt
    char wrong[32];
    const char* text = message;
    if (!text && code < 6) {
        std::snprintf(wrong, sizeof wrong, "Wrong type in arg%d", code);
        text = wrong;
    } else if (!text) {
        text = error_table[code - 6].message;
    }
    long n = long(std::strlen(text));
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == ':')) --n;
    Obj msg = make_string_from(text, n);
    Obj irritants = object == IMM_UNDEFINED ? IMM_EMPTY_LIST : cons(object, IMM_EMPTY_LIST);
    if (code == ERR_OPEN_FAILED) kind = COND_FILE;
    Obj c = make_condition(kind, msg, irritants, name, message ? 0 : code, text, object);
    set_condition_backtrace(c, trace);
    if (*detail) set_condition_detail(c, make_string_from_cstr(detail));
    raising = false;
    sys_errno = 0;
    if (interrupt_pending) raise_interrupt();
    raise_object(c);
}

[[noreturn]] static void record_and_jump(Obj expr, Obj env, Obj object, int code, const char* message,
                                         const char* name) {
    if (ending_signal) end_by_signal();  // held back by a section this error leaves: a jump would lose it
    ConditionKind kind = next_error_kind;
    next_error_kind = COND_BUILTIN;
    char detail[ERROR_DETAIL_CHARS];
    std::memcpy(detail, next_detail, sizeof detail);
    next_detail[0] = 0;
    bool raised = next_raised;
    next_raised = false;
    Obj trace = error_trace(message ? 0 : code);
    if (raising) raising = false;
    else if (catchable(message ? 0 : code)) raise_signalled(object, code, message, name, kind, trace, detail);
    if (running_handler && restart_ok && is_symbol_cell(errobj_symbol))
        report_handler_failure(expr, env, object, code, message, name, trace, detail, raised);
    if (is_symbol_cell(errobj_symbol)) last_backtrace() = trace;
    std::memcpy(error_detail, detail, sizeof error_detail);
    error_raised = raised;
    error_expression = expr;
    error_environment = env;
    if (is_symbol_cell(errobj_symbol)) set_symbol_value(errobj_symbol, object);
    else early_errobj = object;
    error_code = code;
    error_message = message;
    error_proc_name = name ? name : "";
    if (message || code < 6) {
        report_error();
        jump_to_top_level(-2);
    }
    jump_to_top_level(code);
}

void signal_eval_error(Obj expr, Obj env, Obj object, int code, const char* name) {
    record_and_jump(expr, env, object, code, nullptr, name);
}
void signal_eval_error(Obj expr, Obj env, Obj object, const char* message, const char* name) {
    record_and_jump(expr, env, object, 0, message, name);
}
void signal_error(Obj object, int code, const char* name) {
    record_and_jump(IMM_UNDEFINED, IMM_EMPTY_LIST, object, code, nullptr, name);
}
void signal_error(Obj object, const char* message, const char* name) {
    record_and_jump(IMM_UNDEFINED, IMM_EMPTY_LIST, object, 0, message, name);
}

void signal_wrong_arg(Obj object, long n, const char* name) {
    static char text[40];
    if (n >= ERR_ARG1 && n <= ERR_ARG5) signal_error(object, int(n), name);
    std::snprintf(text, sizeof text, "Wrong type in arg%ld", n);
    signal_error(object, text, name);
}

void end_by_pending_signal() {
    if (ending_signal) end_by_signal();
}

void signal_read_error(Obj object, const char* message, const char* name) {
    next_error_kind = COND_READ;
    record_and_jump(IMM_UNDEFINED, IMM_EMPTY_LIST, object, 0, message, name);
}

void signal_file_error(Obj object, const char* message, const char* name) {
    next_error_kind = COND_FILE;
    record_and_jump(IMM_UNDEFINED, IMM_EMPTY_LIST, object, 0, message, name);
}

void raise_interrupt() {
    interrupt_pending = 0;
    if (ending_signal) end_by_signal();
    signal_error(IMM_UNDEFINED, ERR_INTERRUPT, "");
}

#ifdef KAV_FUZZ
// A spent budget acts as a keyboard interrupt would at this point; an input
// that runs on past the interrupt (through a handler) is ended as by quit.
void fuzz_budget_spent() {
    fuzz_cell_budget = FUZZ_GRACE_CELLS;
    if (interrupts_deferred) {
        interrupt_pending = 1;
        return;
    }
    if (fuzz_budget_overruns++ == 0) raise_interrupt();
    jump_to_top_level(-1);
}
#endif

// The common head of error and warning reports: the load position and the
// system's message for the current error number.
static void report_position(const char* prefix) {
    std::fflush(stdout);
    std::fputc('\n', stderr);
    Obj path = is_symbol_cell(load_pathname_symbol) ? symbol_value(load_pathname_symbol) : IMM_FALSE;
    if (path != IMM_FALSE && path != IMM_UNDEFINED) {
        print_obj(path, stderr, true);
        std::fprintf(stderr, ", line %ld: ", input_line_number);
    }
    if (sys_errno > 0) std::fprintf(stderr, "%s: %s\n", prefix, std::strerror(sys_errno));
    std::fflush(stderr);
}

// The name a memoized reference in code stands for: a global's symbol,
// a local's name in the frames of env; other words as they are.
static Obj reference_name(Obj ref, Obj env) {
    if (is_global_ref(ref)) return global_ref_symbol(ref);
    if (!is_local_ref(ref)) return ref;
    for (unsigned d = local_ref_depth(ref); d > 0 && is_pair(env); --d) env = cdr(env);
    if (!is_pair(env) || !is_pair(car(env))) return ref;
    Obj names = car(car(env));
    for (unsigned p = local_ref_pos(ref); p > 0 && is_pair(names); --p) names = cdr(names);
    if (local_ref_rest(ref)) return is_symbol(names) ? names : ref;
    return is_pair(names) && is_symbol(car(names)) ? car(names) : ref;
}

static void report_expression() {
    Obj x = error_expression;
    if (is_cell(x)) {
        std::fputs("\n; in expression: ", stderr);
        if (x == make_obj(&lookup_scratch)) print_obj(car(x), stderr, true);
        else if ((car(x) & 1) && !is_global_ref(car(x))) print_obj(x, stderr, true);
        else print_list("(... ", x, ')', stderr, true);
        // the expression whose value is no procedure, which the object alone may not show
        if (error_message && std::strcmp(error_message, "Wrong type to apply: ") == 0 && is_code_pair(x) &&
            !is_form_marker(car(x))) {
            std::fputs("\n; operator: ", stderr);
            print_obj(reference_name(car(x), error_environment), stderr, true);
        }
    }
    if (error_environment == IMM_EMPTY_LIST) {
        std::fputs("\n; in top level environment.", stderr);
        return;
    }
    std::fputs("\n; in scope:", stderr);
    for (Obj e = error_environment; is_cell(e); e = cdr(e)) {
        std::fputs("\n;   ", stderr);
        print_obj(is_cell(car(e)) ? car(car(e)) : car(e), stderr, true);
    }
}

bool error_reported = false;

void report_error() {
    bool outer = defer_interrupts();
    widen_stack_for_report(true);
    error_reported = true;
    report_position("ERROR");
    std::fputs("ERROR: ", stderr);
    if (*error_proc_name) std::fprintf(stderr, "%s: ", error_proc_name);
    Obj obj = errobj();
    if (error_message) std::fputs(error_message, stderr);
    else if (error_code < 6) std::fprintf(stderr, "Wrong type in arg%d", error_code);
    else std::fputs(error_table[error_code - 6].message, stderr);
    bool see_errobj = false;
    if (obj != IMM_UNDEFINED) {
        if (error_raised && is_user_condition(obj)) {
            for (Obj l = condition_irritants(obj); is_pair(l); l = cdr(l)) {
                std::fputc(' ', stderr);
                print_bounded(car(l), stderr, REPORT_VALUE_CHARS);
            }
        } else if ((error_message == nullptr && error_code >= 6) || is_immediate(obj) || is_symbol_cell(obj)) {
            std::fputc(' ', stderr);
            print_bounded(obj, stderr, REPORT_VALUE_CHARS);
        } else {
            std::fputs(" (see errobj)", stderr);
            see_errobj = true;
        }
    }
    if (*error_detail) std::fprintf(stderr, "\n; %s", error_detail);
    if (error_expression != IMM_UNDEFINED) report_expression();
    std::fputc('\n', stderr);
    if (is_symbol_cell(errobj_symbol)) {
        print_backtrace(last_backtrace(), stderr);
        last_backtrace() = IMM_EMPTY_LIST;
    }
    // the culprit itself, which the first line only points to
    if (see_errobj) {
        std::fputs("; object: ", stderr);
        print_bounded(obj, stderr, REPORT_OBJECT_CHARS);
        std::fputc('\n', stderr);
    }
    std::fflush(stderr);
    error_environment = IMM_UNDEFINED;
    error_expression = IMM_UNDEFINED;
    error_detail[0] = 0;
    if (!restart_ok) {
        print_bounded(obj, stderr, REPORT_VALUE_CHARS);
        std::fputs("\nFATAL ERROR DURING CRITICAL CODE SECTION\n", stderr);
        std::fflush(stderr);
        std::fflush(stdout);
        std::_Exit(sys_errno ? sys_errno : 1);
    }
    sys_errno = 0;
    widen_stack_for_report(false);
    allow_interrupts(outer);
}

void signal_warning(const char* text1, const char* text2) {
    bool outer = defer_interrupts();
    report_position("WARNING");
    std::fprintf(stderr, "WARNING: %s%s\n", text1, text2);
    std::fflush(stderr);
    allow_interrupts(outer);
}

// ---- signal handlers ----

static struct sigaction old_int, old_fpe, old_segv, old_pipe, old_term, old_hup;
static stack_t old_alt_stack;
static bool alt_stack_set = false;

static void on_sigint(int) {
    if (interrupts_deferred) interrupt_pending = 1;
    else raise_interrupt();
}
static void on_sigfpe(int) { signal_error(IMM_UNDEFINED, ERR_ARITHMETIC, ""); }
static void on_sigsegv(int) { signal_error(IMM_UNDEFINED, ERR_SEGV, ""); }

void install_signal_handlers() {
    // The segment-fault handler runs on a stack of its own, so that a fault
    // from a full stack can still be reported.
    static char* alt_stack = nullptr;
    if (!alt_stack) {
        std::size_t n = 1 << 16;
        alt_stack = static_cast<char*>(std::malloc(n));
        stack_t ss{};
        ss.ss_sp = alt_stack;
        ss.ss_size = n;
        alt_stack_set = alt_stack && sigaltstack(&ss, &old_alt_stack) == 0;
    }
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_sigint;
    sa.sa_flags = SA_NODEFER;
    sigaction(SIGINT, &sa, &old_int);
    sa.sa_handler = on_sigfpe;
    sigaction(SIGFPE, &sa, &old_fpe);
    sa.sa_handler = on_sigsegv;
    sa.sa_flags = SA_NODEFER | SA_ONSTACK;
    sigaction(SIGSEGV, &sa, &old_segv);
    sa.sa_flags = 0;
    sa.sa_handler = on_ending_signal;
    sigaction(SIGTERM, &sa, &old_term);
    sigaction(SIGHUP, &sa, &old_hup);
    // A closed pipe is a failed write, seen and reported, not a silent death.
    sa.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &sa, &old_pipe);
}

void restore_signal_handlers() {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGFPE, &old_fpe, nullptr);
    sigaction(SIGSEGV, &old_segv, nullptr);
    sigaction(SIGPIPE, &old_pipe, nullptr);
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGHUP, &old_hup, nullptr);
    if (alt_stack_set) sigaltstack(&old_alt_stack, nullptr);
    alt_stack_set = false;
}

// ---- primitives ----

static Obj err_perror(Obj s) {
    check_string(s, ERR_ARG1, "perror");
    bool outer = defer_interrupts();
    report_position(string_chars(s));
    allow_interrupts(outer);
    return IMM_UNSPECIFIED;
}

static Obj set_errno_x(Obj n) {
    if (is_fixnum(n)) sys_errno = int(fixnum_value(n));
    return IMM_UNSPECIFIED;
}

static const PrimEntry<PK_ARGS1> error_args1[] = {
    {"set-errno!", set_errno_x},
    {"perror", err_perror},
    {nullptr, nullptr},
};

void register_error_primitives() {
    add_root(&next_trace);
    register_primitives(error_args1);
}
