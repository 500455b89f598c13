// System, file-system and time procedures: each checks its arguments, asks
// the host once and answers a host failure with #f (system: the status).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "../eval/eval.h"
#include "../numbers/numbers.h"
#include "../storage/config.h"
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"
#include "toplevel.h"

static long start_clock = 0;
static timespec start_wall_time{};

// Wall time since start-up in milliseconds; the monotonic clock, so that a
// change of the system's date cannot make elapsed time run backwards.
static long long elapsed_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)(now.tv_sec - start_wall_time.tv_sec) * 1000 + (now.tv_nsec - start_wall_time.tv_nsec) / 1000000;
}

void init_system_clocks() {
    clock_gettime(CLOCK_MONOTONIC, &start_wall_time);
    start_clock = clock_ticks();
}


// ---- commands and the environment ----

// Runs the command through /bin/sh -c and waits for it. The result is the
// exit status, 128 + the signal that ended it, or -1 when no shell started.
// A keyboard interrupt during the wait is raised once the child is reaped.
static int run_shell(const char* command) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, dflt;
    sigemptyset(&none);
    sigemptyset(&dflt);
    sigaddset(&dflt, SIGINT);
    sigaddset(&dflt, SIGFPE);
    sigaddset(&dflt, SIGSEGV);
    sigaddset(&dflt, SIGPIPE);  // ignored here, but a command expects the default
    sigaddset(&dflt, SIGXFSZ);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &dflt);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char sh[] = "/bin/sh", dash_c[] = "-c";
    char* argv[] = {sh, dash_c, const_cast<char*>(command), nullptr};
    pid_t pid;
    int rc = posix_spawn(&pid, sh, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        sys_errno = rc;
        return -1;
    }
    // A Ctrl-C from the terminal reaches the command too, but one that came
    // before the command existed (or from elsewhere) is passed on to it.
    int status = 0;
    bool passed_on = false;
    for (;;) {
        if (interrupt_pending && !passed_on) {
            kill(pid, SIGINT);
            passed_on = true;
        }
        if (waitpid(pid, &status, 0) >= 0) break;
        if (errno != EINTR) {
            sys_errno = errno;
            return -1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

static Obj sys_system(Obj command) {
    check_string(command, ERR_ARG1, "system");
    bool outer = defer_interrupts();
    std::fflush(nullptr);  // earlier output first, and files written so far complete
    sys_errno = 0;
    int status = run_shell(string_chars(command));
    keep_alive(command);
    allow_interrupts(outer);
    return make_fixnum(status);
}

static Obj variable_value(Obj name, const char* proc) {
    check_string(name, ERR_ARG1, proc);
    const char* value = std::getenv(string_chars(name));
    keep_alive(name);
    return value ? make_string_from_cstr(value) : IMM_FALSE;
}

static Obj sys_getenv(Obj name) { return variable_value(name, "getenv"); }
static Obj get_environment_variable(Obj name) { return variable_value(name, "get-environment-variable"); }

// Every variable as a pair of strings (name . value), in the order the
// environment holds them.
static Obj get_environment_variables() {
    long n = 0;
    while (environ[n]) ++n;
    Obj list = IMM_EMPTY_LIST;
    while (n-- > 0) {
        const char* entry = environ[n];
        const char* eq = std::strchr(entry, '=');
        long name_len = eq ? long(eq - entry) : long(std::strlen(entry));
        Obj name = make_string_from(entry, name_len);
        Obj value = make_string_from_cstr(eq ? eq + 1 : "");
        list = cons(cons(name, value), list);
    }
    return list;
}

static Obj software_type() { return intern("unix", 4); }

// The answer to a host call on a file that failed: #f in the dialect; in
// R7RS mode an error that file-error? recognises, which says what could
// not be done to which file (the report's line before it says why).
static Obj failed_on_file(const char* action, Obj path, const char* name) {
    if (!r7rs_mode) return IMM_FALSE;
    static char text[FILE_ERROR_TEXT_SIZE];
    int shown = int(string_length(path) > FILE_NAME_SHOWN ? FILE_NAME_SHOWN : string_length(path));
    std::snprintf(text, sizeof text, "cannot %s \"%.*s\"", action, shown, string_chars(path));
    signal_file_error(IMM_UNDEFINED, text, name);
}

// A fresh, empty file made exclusively in $TMPDIR (or /tmp), so no other
// process can take the name first; the file is the caller's to delete.
static Obj sys_tmpnam() {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    char path[PATH_MAX];
    int n = std::snprintf(path, sizeof path, "%s/kavXXXXXX", dir);
    if (n < 0 || n >= int(sizeof path)) {
        sys_errno = ENAMETOOLONG;
        return failed_on_file("make a file in", make_string_from_cstr(dir), "tmpnam");
    }
    sys_errno = 0;
    int fd = mkstemp(path);
    if (fd < 0) {
        sys_errno = errno;
        return failed_on_file("make a file in", make_string_from_cstr(dir), "tmpnam");
    }
    close(fd);
    return make_string_from_cstr(path);
}

// ---- the file system ----

// Runs a host call on a path: #t when it succeeded, else #f (an error in
// R7RS mode) with the error number kept for perror and the next report.
static Obj path_call(Obj path, const char* action, const char* name, int (*call)(const char*)) {
    check_string(path, ERR_ARG1, name);
    sys_errno = 0;
    int rc = call(string_chars(path));
    if (rc != 0) sys_errno = errno;
    keep_alive(path);
    return rc == 0 ? IMM_TRUE : failed_on_file(action, path, name);
}

static Obj sys_chdir(Obj dir) { return path_call(dir, "enter", "chdir", chdir); }

// Files only: a directory is not deleted.
static Obj delete_file(Obj name) { return path_call(name, "delete", "delete-file", unlink); }

static Obj rename_file(Obj from, Obj to) {
    check_string(from, ERR_ARG1, "rename-file");
    check_string(to, ERR_ARG2, "rename-file");
    sys_errno = 0;
    int rc = std::rename(string_chars(from), string_chars(to));
    if (rc != 0) sys_errno = errno;
    keep_alive(from);
    keep_alive(to);
    return rc == 0 ? IMM_TRUE : failed_on_file("rename", from, "rename-file");
}

// ---- leaving ----

// The status (exit obj) asks for: none or #t is success, #f failure, an
// integer its low 8 bits, but failure (1) for one whose low 8 bits are 0
// and any other number, so that no failing status wraps round to success;
// any other object is success.
static Obj exit_status(Obj x) {
    if (x == IMM_FALSE) return make_fixnum(1);
    if (is_fixnum(x)) {
        long n = fixnum_value(x);
        return make_fixnum(n != 0 && (n & 0xFF) == 0 ? 1 : n & 0xFF);
    }
    return make_fixnum(is_number(x) ? 1 : 0);
}

// As quit: the top level runs the after thunks of the winds left.
static Obj sys_exit(Obj x) {
    thrown_value = exit_status(x);
    jump_to_top_level(-1);
}

// Ends kav now: no after thunks, no handler, no waiting for a window; only
// what was written to the streams is sent on.
static Obj emergency_exit(Obj x) {
    Obj status = exit_status(x);
    std::fflush(nullptr);
    std::_Exit(int(fixnum_value(status) & 0xFF));
}

// ---- time ----

static Obj get_internal_run_time() { return make_fixnum(clock_ticks() - start_clock); }

// Ticks of 1/18.2 second, in 64-bit integers so a long session cannot
// overflow the intermediate product.
static Obj get_internal_real_time() {
    long long ms = elapsed_ms();
    return make_fixnum(long(ms * 182 / 10000));
}

static Obj get_decoded_time() {
    Obj v = alloc_vector(9, make_fixnum(0), "vector");
    std::time_t now = std::time(nullptr);
    std::tm t{};
    bool outer = defer_interrupts();  // the first call reads the time zone
    localtime_r(&now, &t);
    allow_interrupts(outer);
    const int fields[9] = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon,
                           t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
    for (int i = 8; i >= 0; --i) vector_store(v, i, make_fixnum(fields[i]));
    return v;
}

// Seconds since the epoch of the system's clock, with its fraction.
static Obj current_second() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return make_flonum(double(now.tv_sec) + double(now.tv_nsec) / 1e9, 0.0);
}

// Milliseconds since start-up on the monotonic clock, counted modulo the
// fixnums' range so that the value stays an exact integer.
static Obj current_jiffy() {
    static_assert(JIFFIES_PER_SECOND == 1000, "elapsed_ms counts the jiffies");
    return make_fixnum(long(elapsed_ms() % (FIXNUM_MAX + 1)));
}

static Obj jiffies_per_second() { return make_fixnum(JIFFIES_PER_SECOND); }

static const PrimEntry<PK_ARGS0> system_args0[] = {
    {"get-internal-run-time", get_internal_run_time},
    {"get-internal-real-time", get_internal_real_time},
    {"get-decoded-time", get_decoded_time},
    {"software-type", software_type},
    {"tmpnam", sys_tmpnam},
    {"get-environment-variables", get_environment_variables},
    {"current-second", current_second},
    {"current-jiffy", current_jiffy},
    {"jiffies-per-second", jiffies_per_second},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1_OPT> system_args1_opt[] = {
    {"exit", sys_exit},
    {"emergency-exit", emergency_exit},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> system_args1[] = {
    {"system", sys_system},
    {"getenv", sys_getenv},
    {"get-environment-variable", get_environment_variable},
    {"chdir", sys_chdir},
    {"delete-file", delete_file},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> system_args2[] = {
    {"rename-file", rename_file},
    {nullptr, nullptr},
};

void register_system_primitives() {
    register_primitives(system_args0);
    register_primitives(system_args1);
    register_primitives(system_args1_opt);
    register_primitives(system_args2);
}
