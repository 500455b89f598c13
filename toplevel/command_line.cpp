// The command line: the options kav reads in its first argument, and the
// program it names (a file, an expression or standard input), which kav
// runs after the initialisation file and which ends kav when it stops.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../eval/eval.h"
#include "../io/io.h"
#include "../storage/config.h"
#include "../storage/storage.h"
#include "../turtle/turtle.h"
#include "internal.h"
#include "toplevel.h"

int program_stage = PROGRAM_NONE;
int program_arg_index = 1;

enum ProgramSource { SOURCE_FILE, SOURCE_EXPRESSION, SOURCE_STDIN };
static ProgramSource program_source = SOURCE_FILE;
static const char* program_text = nullptr;  // the file name or the expression
// The -e options in a row from the first argument on, and their expressions.
static int program_expressions = 0;
static char** program_argv = nullptr;

static void print_usage() {
    std::fputs("Usage: kav                   interactive: banner, prompt \"> \", \";EXIT\" at the end\n"
               "       kav FILE [ARG...]     run the program in FILE, then exit\n"
               "       kav -e EXPR [ARG...]  evaluate the expressions in EXPR, then exit;\n"
               "                             several -e EXPR in a row run in turn\n"
               "       kav - [ARG...]        run the program read from standard input, then exit\n"
               "       kav --help            show this text\n"
               "       kav --version         show the version\n"
               "       kav --r7rs ...        any of these in R7RS mode\n"
               "       kav -I DIR ...        any of these, looking for libraries in DIR too\n"
               "A first argument that is none of these and names no file that opens (nor\n"
               "ends in .scm or .kav) leaves kav reading standard input without the banner.\n"
               "The arguments, the program's path first, are (program-arguments).\n"
               "Environment: KAV_INIT_PATH, KAV_LIBRARY_PATH, KAV_LINE_EDIT, KAV_HISTORY, KAV_GRAPHICS,\n"
               "TMPDIR.\n",
               stdout);
}

// An argument that cannot become a string would leave (program-arguments)
// without it: kav refuses to start instead.
static bool arguments_fit(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        std::size_t n = std::strlen(argv[i]);
        if (n > std::size_t(STRING_LIMIT)) {
            std::fprintf(stderr, "kav: argument %d is %zu bytes long, longer than a string may be (%ld bytes)\n", i,
                         n, STRING_LIMIT);
            return false;
        }
    }
    return true;
}

// "-I DIR" or "-IDIR": the number of arguments it takes at argv[i], or 0.
static int library_option(int argc, char** argv, int i) {
    if (std::strncmp(argv[i], "-I", 2) != 0) return 0;
    if (argv[i][2]) return 1;
    return i + 1 < argc ? 2 : 0;
}

int leading_mode_options(int argc, char** argv) {
    int n = 0;
    for (;;) {
        if (n + 1 < argc && std::strcmp(argv[n + 1], "--r7rs") == 0) ++n;
        else if (int k = n + 1 < argc ? library_option(argc, argv, n + 1) : 0) n += k;
        else return n;
    }
}

// The directories of the -I options before the program's name.
static bool take_library_options(int argc, char** argv, int options) {
    for (int i = 1; i <= options; ++i) {
        int k = library_option(argc, argv, i);
        if (k == 0) continue;
        if (!add_library_directory(k == 1 ? argv[i] + 2 : argv[i + 1])) {
            std::fprintf(stderr, "kav: more than %d -I directories\n", LIBRARY_DIRS_LIMIT);
            return false;
        }
        i += k - 1;
    }
    return true;
}

bool take_command_line(int argc, char** argv, int* status) {
    *status = 0;
    if (!arguments_fit(argc, argv)) {
        *status = 1;
        return true;
    }
    int options = leading_mode_options(argc, argv);
    if (!take_library_options(argc, argv, options)) {
        *status = 1;
        return true;
    }
    for (int i = 1; i <= options; ++i)
        if (std::strcmp(argv[i], "--r7rs") == 0) enter_r7rs_mode();
    program_arg_index = 1 + options;
    if (argc <= program_arg_index) return false;
    const char* first = argv[program_arg_index];
    if (std::strcmp(first, "-I") == 0) {
        std::fputs("kav: -I needs a directory: kav -I DIR [FILE [ARG...]]\n", stderr);
        *status = 1;
        return true;
    }
    if (std::strcmp(first, "--help") == 0) {
        print_usage();
        return true;
    }
    if (std::strcmp(first, "--version") == 0) {
        std::printf("KAV version 3c%d\n", KAV_VERSION_NUMBER);
        return true;
    }
    program_stage = PROGRAM_PENDING;
    program_text = first;
    if (std::strcmp(first, "-") == 0) {
        program_source = SOURCE_STDIN;
    } else if (std::strcmp(first, "-e") == 0) {
        if (argc < program_arg_index + 2) {
            std::fputs("kav: -e needs an expression: kav -e EXPR [ARG...]\n", stderr);
            *status = 1;
            return true;
        }
        program_source = SOURCE_EXPRESSION;
        program_text = argv[program_arg_index + 1];
        program_argv = argv;
        program_expressions = 1;
        for (int i = program_arg_index + 2; i < argc && std::strcmp(argv[i], "-e") == 0; i += 2) {
            if (i + 1 >= argc) {
                std::fputs("kav: -e needs an expression: kav -e EXPR [ARG...]\n", stderr);
                *status = 1;
                return true;
            }
            ++program_expressions;
        }
    }
    return false;
}

static bool has_program_suffix(const char* name) {
    std::size_t n = std::strlen(name);
    return n > 4 && (std::strcmp(name + n - 4, ".scm") == 0 || std::strcmp(name + n - 4, ".kav") == 0);
}

// The element of (program-arguments) k places after the options.
static Obj program_arg(int k) {
    Obj l = program_args_list;
    for (int i = 0; i < program_arg_index + k; ++i) l = cdr(l);
    return car(l);
}

// A first line that starts with "#!" names the interpreter for the shell:
// it is passed over, and the program's lines are counted from 2; a first
// line "#!r7rs" turns R7RS mode on. Any other first bytes are pushed back
// (the C library keeps both).
static long skip_interpreter_line(std::FILE* f) {
    int c = std::getc(f);
    if (c != '#') {
        if (c != EOF) std::ungetc(c, f);
        return 1;
    }
    int d = std::getc(f);
    if (d == '!') {
        char line[8];
        int n = 0;
        do {
            c = std::getc(f);
            if (n < int(sizeof line) && c != '\n' && c != EOF) line[n++] = char(c);
        } while (c != '\n' && c != EOF);
        while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t' || line[n - 1] == '\r')) --n;
        if (n == 4 && std::memcmp(line, "r7rs", 4) == 0) enter_r7rs_mode();
        return 2;
    }
    if (d != EOF) std::ungetc(d, f);
    std::ungetc('#', f);
    return 1;
}

// False when the file does not open and its name has no program suffix:
// then the argument was not meant as a program, and the loop runs.
static std::FILE* open_program(const void* path) { return std::fopen(static_cast<const char*>(path), "r"); }

static bool run_file() {
    Obj name = program_arg(0);
    program_stage = PROGRAM_OPENING;
    Obj port = open_load_port(open_program, program_text);
    std::FILE* f = load_port_stream(port);
    int e = errno;
    if (!f) {
        if (!has_program_suffix(program_text)) {
            program_stage = PROGRAM_NONE;
            return false;
        }
        sys_errno = e;
        signal_error(name, ERR_OPEN_FAILED, "load");
    }
    long first_line = skip_interpreter_line(f);
    program_stage = PROGRAM_RUNNING;
    load_port(port, name, first_line);
    return true;
}

static std::FILE* open_expression(const void* n) {
    return fmemopen(const_cast<char*>(program_text), *static_cast<const std::size_t*>(n), "r");
}

// The expression of the k-th -e option is read as a file would be, but
// reports name no place.
static void run_expression(int k) {
    program_text = program_argv[program_arg_index + 1 + 2 * k];
    std::size_t n = std::strlen(program_text);
    if (n == 0) return;
    Obj port = open_load_port(open_expression, &n);
    std::FILE* f = load_port_stream(port);
    int e = errno;
    if (!f) {
        program_stage = PROGRAM_OPENING;
        sys_errno = e;
        signal_error(program_arg(1 + 2 * k), ERR_OPEN_FAILED, "load");
    }
    load_port(port, IMM_FALSE, 1);
}

// The expressions of the -e options, one after another.
static void run_expressions() {
    program_stage = PROGRAM_RUNNING;
    for (int k = 0; k < program_expressions; ++k) run_expression(k);
}

// Standard input through the console port, so that what the program reads
// from the current input port is the text after the datum being run.
static void run_standard_input() {
    program_stage = PROGRAM_RUNNING;
    set_symbol_value(load_pathname_symbol, program_arg(0));
    input_line_number = 1;
    for (;;) {
        Obj x = read_object(current_input);
        if (x == IMM_EOF) return;
        if (is_cell(x)) eval_expr(x, IMM_EMPTY_LIST);
    }
}

Obj r7rs_command_line() {
    Obj l = program_args_list;
    for (int i = 0; i < program_arg_index && is_pair(cdr(l)); ++i) l = cdr(l);
    if (program_stage == PROGRAM_NONE) return l == program_args_list ? l : cons(car(program_args_list), l);
    if (program_source != SOURCE_EXPRESSION) return l;
    for (int k = 0; k < program_expressions; ++k) l = cdr(cdr(l));  // each -e EXPR
    return cons(car(program_args_list), l);
}

bool run_named_program() {
    switch (program_source) {
    case SOURCE_EXPRESSION: run_expressions(); return true;
    case SOURCE_STDIN: run_standard_input(); return true;
    case SOURCE_FILE: break;
    }
    return run_file();
}

// A drawing left on the screen stays until the user has seen it, when
// someone is there to see it: standard input a terminal and a window shown.
// A SIGTERM or SIGHUP ends the wait and kav as it would anywhere.
int keep_window_for_user(int status) {
    if (program_stage == PROGRAM_NONE || status == EXIT_INTERRUPTED || !isatty(STDIN_FILENO)) return status;
    std::fflush(nullptr);
    interrupt_pending = 0;
    interrupts_deferred = 1;  // from now on a Ctrl-C only ends the wait
    if (wait_while_window_shown()) return status;
    end_by_pending_signal();
    return EXIT_INTERRUPTED;
}
