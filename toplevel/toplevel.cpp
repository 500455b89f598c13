// Start-up and the top level: the order of initialisation, the banner, the
// restart point every error, quit and abort returns to, and the exit.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#ifdef KAV_SANITIZE
#include <sanitizer/asan_interface.h>
#endif

#include "../data/data.h"
#include "../eval/eval.h"
#include "../io/io.h"
#include "../numbers/numbers.h"
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../turtle/turtle.h"
#include "internal.h"
#include "toplevel.h"

Obj load_pathname_symbol = IMM_UNDEFINED;

static sigjmp_buf restart_point;
// *exit-on-error*: when it holds a fixnum, an error that returns to the top
// level ends the program with that status.
static Obj exit_on_error_symbol = IMM_UNDEFINED;
static bool restart_set = false;


void jump_to_top_level(int code) {
    if (!restart_set) {
        // Start-up failed before the top level exists: report and leave.
        if (code > 0) report_error();
        std::fflush(stdout);
        std::_Exit(1);
    }
#ifdef KAV_SANITIZE
    // The sanitizer's own clean-up at a long jump gives up on stacks deeper
    // than 64 MiB: clear the dropped frames' red zones ourselves (unless a
    // signal handler runs on its own stack).
    char* here = static_cast<char*>(__builtin_frame_address(0));
    std::size_t depth = std::size_t(static_cast<char*>(stack_start_ptr) - here);
    if (here < static_cast<char*>(stack_start_ptr) && depth <= INTERP_STACK_SIZE)
        __asan_unpoison_memory_region(here, depth);
#endif
    siglongjmp(restart_point, code);
}

static void print_banner() {
    std::printf("KAV version 3c%d\n", KAV_VERSION_NUMBER);
    std::fputs("This is free software: you may use, copy, change and share it.\n"
               "It comes with no warranty of any kind.\n"
               "Turtle graphics: type (help-gr) or (help-turtlegr) for the procedures.\n",
               stdout);
    std::fflush(stdout);
}

static void bind_features() {
    Obj features = IMM_EMPTY_LIST;
    features = cons(intern_builtin_name("i/o-extensions"), features);
    features = cons(intern_builtin_name("substring-move"), features);
    features = cons(intern_builtin_name("full-continuation"), features);
    set_symbol_value(intern_builtin_name("*features*"), features);
}

void init_system(bool interactive) {
    volatile char base = 0;
    stack_start_ptr = const_cast<char*>(&base);
    init_case_tables();
    init_storage(STARTUP_SEGMENT_CELLS);
    init_console_ports(console_input_stream());
    register_data_primitives();
    register_storage_primitives();
    register_io_primitives();
    register_numbers_primitives();
    register_eval_primitives();
    register_toplevel_primitives();
    bind_features();
    set_symbol_value(intern_builtin_name("internal-time-units-per-second"), make_fixnum(18));
    init_system_clocks();
    errobj_symbol = intern_builtin_name("errobj");
    load_pathname_symbol = intern_builtin_name("*load-pathname*");
    set_symbol_value(load_pathname_symbol, IMM_FALSE);
    exit_on_error_symbol = intern_builtin_name("*exit-on-error*");
    set_symbol_value(exit_on_error_symbol, IMM_FALSE);
    // The handler variables exist from now on, so finding one after an
    // error never allocates (the error may be that memory ran out).
    for (int code = ERR_WRONG_NUM_ARGS; code <= ERR_ALARM; ++code)
        if (const char* h = error_handler_name(code)) intern(h, long(std::strlen(h)));
    init_graphics();
    register_turtle_primitives();
    freeze_startup_cells();
    if (interactive) print_banner();
}

// The shipped initialisation file beside the program: <dir>/share/kav/Init.kav,
// else <dir>/../share/kav/Init.kav for an installed bin/kav.
static Obj default_init_path() {
    static char path[PATH_MAX + 64];
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return make_string_from_cstr("Init.kav");
    exe[n] = 0;
    char* slash = std::strrchr(exe, '/');
    if (slash) *slash = 0;
    std::snprintf(path, sizeof path, "%s/share/kav/Init.kav", exe);
    if (access(path, R_OK) != 0) std::snprintf(path, sizeof path, "%s/../share/kav/Init.kav", exe);
    return make_string_from_cstr(path);
}

static void build_program_args(int argc, char** argv) {
    Obj list = IMM_EMPTY_LIST;
    for (int i = argc - 1; i >= 0; --i) list = cons(make_string_from_cstr(argv[i]), list);
    program_args_list = list;
}

static void load_init_file() {
    const char* env = std::getenv("KAV_INIT_PATH");
    Obj name = env ? make_string_from_cstr(env) : default_init_path();
    if (load_file(name) != IMM_TRUE) signal_error(name, ERR_OPEN_FAILED, "load");
}

// The error code whose handler procedure runs now, 0 when none. It is part
// of the dynamic state, so a continuation that leaves the handler (the
// usual way for one to recover) takes it back to what it was where the
// continuation was made, as the next error must find it.
int running_handler = 0;

// Runs the handler chain of an error code; returns true when the program
// must leave (the chain reached -1). With handler_done the first handler is
// taken as run: it failed, and its own error has been reported.
static bool dispatch_error(int code, bool handler_done = false) {
    for (;;) {
        const char* handler = error_handler_name(code);
        if (handler && !handler_done) {
            Obj v = symbol_value(intern(handler, long(std::strlen(handler))));
            running_handler = code;
            if (is_cell(v)) apply0(v);
            running_handler = 0;
        }
        handler_done = false;
        int next = error_next_code(code);
        if (next == -1) return true;
        if (next == 0) {
            report_error();
            return false;
        }
        code = next;
    }
}

// Where the chain goes on after a jump: after a failed handler, from the
// code whose handler failed; after any other jump, nowhere (0).
static int failed_handler(int c) {
    int code = c == JUMP_HANDLER_FAILED ? running_handler : 0;
    running_handler = 0;
    return code;
}

// What a jump out of any frame must undo, since no destructor runs on the
// way: a critical section it left (the deferral and the interrupt it held
// back), and restart_ok, so that the next error returns here instead of
// being fatal. The graphics mode stays as the program set it; only the exit
// returns the screen to text.
static void reset_after_jump() {
    active_calls = nullptr;  // the calls the jump left are gone
    restart_ok = 1;
    interrupt_pending = 0;
    interrupts_deferred = 0;
    reset_current_ports();
    reset_printer();
    drop_exception_handlers();  // the frames of guards the jump left are gone
    use_stack_reserve(false);   // and an overflow's handlers with them
}

// Runs the after thunks of the winds the program leaves, keeping r (the
// exit value) from the continuations they may call.
static Obj leave_winds(Obj r) {
    unwind_all_winds();
    keep_alive(r);
    return r;
}

// The status an error ends kav with: *exit-on-error* when it holds a
// status from 1 to 255, else 70, so that an error never reads as success.
static Obj error_exit_status() {
    Obj v = symbol_value(exit_on_error_symbol);
    if (is_fixnum(v) && fixnum_value(v) >= 1 && fixnum_value(v) <= 255) return v;
    return make_fixnum(EXIT_PROGRAM_ERROR);
}

// The status of a program that stopped with code c coming back here: a
// program file that did not open, an interrupt, an error, or (abort),
// which ends it as its end does.
static Obj program_end_status(int c) {
    if (program_stage == PROGRAM_OPENING) return make_fixnum(1);
    if (c == ERR_INTERRUPT) return make_fixnum(EXIT_INTERRUPTED);
    if (error_reported) return error_exit_status();
    return make_fixnum(0);
}

// Set once quit or exit has begun to run the after thunks: an error or
// interrupt in one of them ends kav instead of returning to the prompt.
static bool quitting = false;

// The status kav ends with when an after thunk run by quit or exit failed
// with code c (reported first): the quit's status is lost, so an error
// reads as one.
static Obj quitting_failed(int c, int failed) {
    if (failed) dispatch_error(failed, true);
    else if (c > 0) dispatch_error(c);
    if (c == ERR_INTERRUPT) return make_fixnum(EXIT_INTERRUPTED);
    return error_exit_status();
}

static Obj top_level(int argc, char** argv) {
    volatile char base = 0;
    stack_start_ptr = reinterpret_cast<void*>((reinterpret_cast<Obj>(&base) + 16) & ~Obj(15));
    int c = sigsetjmp(restart_point, 1);
    restart_set = true;
    for (;;) {
        reset_after_jump();
        int failed = failed_handler(c);
        if (c == -1) {
            quitting = true;
            return leave_winds(thrown_value);
        }
        if (quitting) return leave_winds(quitting_failed(c, failed));
        if (c == 0) {
            sys_errno = 0;
            build_program_args(argc, argv);
            c = -2;
            load_init_file();
        } else if (failed && dispatch_error(failed, true)) {
            return leave_winds(thrown_value);
        } else if (c > 0 && dispatch_error(c)) {
            return leave_winds(thrown_value);
        }
        reset_after_jump();  // the init file or a handler may have left a section open
        leave_winds(IMM_UNDEFINED);
#ifdef KAV_TEST_HOOKS
        recover_injected_failures();
#endif
        // A program never falls into the loop; while it waits for the
        // initialisation file, only an interrupt ends it.
        int arrived = failed ? failed : c;  // the code whose chain ran
        if (program_stage > PROGRAM_PENDING || (program_stage == PROGRAM_PENDING && arrived == ERR_INTERRUPT))
            return program_end_status(arrived);
        if (error_reported && is_fixnum(symbol_value(exit_on_error_symbol))) return error_exit_status();
        error_reported = false;
        set_symbol_value(load_pathname_symbol, IMM_FALSE);
        init_fpu();
        // a program whose tests failed fails, as test drivers expect
        if (program_stage == PROGRAM_PENDING && run_named_program()) return make_fixnum(tests_failed ? 1 : 0);
        repl();
        thrown_value = make_fixnum(0);  // not the value a continuation last carried
        c = ERR_EXIT;
    }
}

int call_at_top_level(void (*fn)(void*), void* arg) {
    int c = sigsetjmp(restart_point, 1);
    restart_set = true;
    reset_after_jump();
    if (c == 0) {
        fn(arg);
        return 0;
    }
    bool leave = false;
    if (int failed = failed_handler(c); failed && dispatch_error(failed, true)) leave = true;
    else if (c > 0 && dispatch_error(c)) leave = true;
    leave_winds(IMM_UNDEFINED);
    return leave ? -1 : c;
}

static int report_failed_output() {
    std::fprintf(stderr, "kav: cannot write standard output: %s\n", std::strerror(output_errno));
    return EXIT_NO_OUTPUT;
}

int run_program(bool interactive, int argc, char** argv) {
    int status;
    if (take_command_line(argc, argv, &status)) {
        std::fflush(stdout);
        return standard_output_failed() ? report_failed_output() : status;
    }
    init_system(interactive);
    install_signal_handlers();
    Obj r = top_level(argc, argv);
    status = keep_window_for_user(is_fixnum(r) ? int(fixnum_value(r) & 0xFF) : 0);
    restore_signal_handlers();
    reset_graphics_mode();
    console_shutdown();
    if (interactive) std::fputs(";EXIT\n", stdout);
    std::fflush(stdout);
    return standard_output_failed() ? report_failed_output() : status;
}

// ---- primitives ----

static Obj quit(Obj n) {
    thrown_value = n == IMM_UNDEFINED ? make_fixnum(0) : n;
    jump_to_top_level(-1);
}

static Obj abort_() { jump_to_top_level(-2); }

static Obj verbose(Obj n) {
    Obj old = make_fixnum(verbose_level);
    if (n == IMM_FALSE) verbose_level = 0;
    else if (is_fixnum(n)) verbose_level = int(fixnum_value(n));
    return old;
}

static Obj program_arguments() { return program_args_list; }
// R7RS programs expect their own name first.
static Obj command_line() { return r7rs_mode ? r7rs_command_line() : program_args_list; }
static Obj line_number() { return make_fixnum(input_line_number); }
static Obj try_load(Obj name) { return load_file(name); }
// In R7RS mode a file that does not open is an error, as it is to open-input-file.
static Obj load(Obj name) {
    Obj r = load_file(name);
    if (r == IMM_FALSE && r7rs_mode) signal_error(name, ERR_OPEN_FAILED, "load");
    return r;
}

static const PrimEntry<PK_ARGS0> toplevel_args0[] = {
    {"program-arguments", program_arguments},
    {"command-line", command_line},
    {"line-number", line_number},
    {"abort", abort_},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1_OPT> toplevel_args1_opt[] = {
    {"quit", quit},
    {"verbose", verbose},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> toplevel_args1[] = {
    {"load", load},
    {"try-load", try_load},
    {nullptr, nullptr},
};

void register_toplevel_primitives() {
    register_system_primitives();
    register_help_primitives();
    register_primitives(toplevel_args0);
    register_primitives(toplevel_args1_opt);
    register_primitives(toplevel_args1);
    register_error_primitives();
}
