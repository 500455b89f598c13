// The console: the stream behind the console input port, and the prompt.
//
// On a terminal the port's stream is fed line by line from a libedit line
// editor (a glibc cookie stream), so the reader and programs that read the
// console byte by byte see exactly what they would see without it. The
// loop's prompt becomes the editor's prompt for the next line. Anywhere
// else (pipes, files, TERM=dumb, KAV_LINE_EDIT=0) the console is stdin.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"

#ifdef KAV_HAVE_LIBEDIT
#include <histedit.h>
#include <poll.h>
#include <termios.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cwchar>

#include "../data/data.h"
#include "../io/io.h"
#include "../storage/storage.h"
#include "internal.h"

static EditLine* editor = nullptr;
static History* history_list = nullptr;
static char history_path[PATH_MAX];  // empty: no history file
static char prompt_text[PROMPT_TEXT_SIZE];  // shown before the next line typed

// The line the editor gave last, as bytes, and how much the reader took.
static char* line_buf = nullptr;
static std::size_t line_len = 0;
static std::size_t line_pos = 0;
static std::size_t line_cap = 0;

static volatile std::sig_atomic_t window_changed = 0;
static volatile std::sig_atomic_t stop_requested = 0;
static volatile std::sig_atomic_t reading_keys = 0;  // inside el_wgets

static void on_sigwinch(int) { window_changed = 1; }

// Stops the process now, as Ctrl-Z does by default.
static void stop_now() {
    struct sigaction dfl {}, ours;
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTSTP);
    sigset_t before;
    raise(SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &s, &before);  // delivered here; we go on once continued
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
}

// Ctrl-Z while a line is typed must first give the shell a sane terminal.
static void on_sigtstp(int) {
    if (reading_keys) stop_requested = 1;
    else stop_now();
}

// The terminal as kav found it, put back when a signal ends kav mid-line.
static termios initial_terminal;
static bool have_initial_terminal = false;

static void on_fatal_signal(int sig) {
    if (reading_keys && have_initial_terminal) tcsetattr(STDIN_FILENO, TCSADRAIN, &initial_terminal);
    if (sig != SIGQUIT) {
        on_ending_signal(sig);  // writes the files' output first, now or after a critical section
        return;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// ---- reading keys ----

// Waits for a byte with SIGINT, SIGWINCH and SIGTSTP blocked except inside ppoll,
// so a Ctrl-C can never slip in between the check and the wait.
// Returns 1 with a byte, 0 at end of input, -1 for an interrupt.
static int next_byte(unsigned char* out) {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGWINCH);
    sigaddset(&block, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    int result = -1;
    for (;;) {
        if (interrupt_pending) break;
        if (stop_requested) {
            stop_requested = 0;
            el_set(editor, EL_PREP_TERM, 0);
            stop_now();
            el_set(editor, EL_PREP_TERM, 1);
            el_set(editor, EL_REFRESH);
        }
        if (window_changed) {
            window_changed = 0;
            el_resize(editor);
            el_set(editor, EL_REFRESH);
        }
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r = ppoll(&p, 1, nullptr, &old);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) { result = 0; break; }
        ssize_t n = read(STDIN_FILENO, out, 1);
        if (n == 1) { result = 1; break; }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        result = 0;
        break;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return result;
}

// The editor's key reader: one character, decoded in the terminal's locale.
static int read_key(EditLine*, wchar_t* wc) {
    std::mbstate_t state{};
    for (;;) {
        unsigned char b;
        int r = next_byte(&b);
        if (r != 1) {
            *wc = L'\0';
            return r;
        }
        if (MB_CUR_MAX == 1) {
            *wc = wchar_t(b);
            return 1;
        }
        char c = char(b);
        std::size_t k = std::mbrtowc(wc, &c, 1, &state);
        if (k == std::size_t(-2)) continue;  // more bytes of this character
        if (k == std::size_t(-1)) {
            *wc = wchar_t(b);  // not valid here: pass the byte through
            return 1;
        }
        return 1;
    }
}

// ---- completion ----

static bool symbol_char(unsigned char c) {
    return c > ' ' && !std::strchr("()'`,\";", c);
}

struct Candidate { const char* name; long len; };

static int compare_candidates(const void* a, const void* b) {
    auto* x = static_cast<const Candidate*>(a);
    auto* y = static_cast<const Candidate*>(b);
    long n = x->len < y->len ? x->len : y->len;
    int c = std::memcmp(x->name, y->name, std::size_t(n));
    return c ? c : int(x->len - y->len);
}

static bool has_prefix(const char* name, long len, const char* prefix, long plen) {
    if (len < plen) return false;
    for (long i = 0; i < plen; ++i)
        if (name[i] != char(downcase_table[static_cast<unsigned char>(prefix[i])])) return false;
    return true;
}

// Bound symbols and special-form names that begin with the prefix, sorted,
// without repeats. The heap is not touched, so nothing can move or vanish.
static long collect_candidates(const char* prefix, long plen, Candidate** out) {
    long count = 0, cap = 64;
    auto* c = static_cast<Candidate*>(std::malloc(sizeof(Candidate) * std::size_t(cap)));
    if (!c) return 0;
    const Obj* buckets = vector_elements(symbol_table);
    for (long b = 0; b < vector_length(symbol_table); ++b) {
        for (Obj l = buckets[b]; is_cell(l); l = cdr(l)) {
            Obj x = car(l);
            const char* name;
            long len;
            if (is_form_marker(x)) {
                if (x == FORM_DOT) continue;
                name = special_names[marker_index(x)];
                len = long(std::strlen(name));
            } else {
                if (symbol_value(x) == IMM_UNDEFINED) continue;
                name = string_chars(symbol_name(x));
                len = string_length(symbol_name(x));
            }
            if (!has_prefix(name, len, prefix, plen)) continue;
            if (count == cap) {
                void* p = std::realloc(c, sizeof(Candidate) * std::size_t(cap * 2));
                if (!p) break;
                c = static_cast<Candidate*>(p);
                cap *= 2;
            }
            c[count++] = {name, len};
        }
    }
    std::qsort(c, std::size_t(count), sizeof(Candidate), compare_candidates);
    long kept = 0;
    for (long i = 0; i < count; ++i)
        if (kept == 0 || compare_candidates(&c[kept - 1], &c[i]) != 0) c[kept++] = c[i];
    *out = c;
    return kept;
}

// Lists the names in columns below the line being typed.
static void list_candidates(const Candidate* c, long count) {
    long width = 0;
    for (long i = 0; i < count; ++i)
        if (c[i].len > width) width = c[i].len;
    width += 2;
    long columns = 80 / width;
    int cols = 0;
    if (el_get(editor, EL_GETTC, "co", &cols) == 0 && cols > 0) columns = cols / width;
    if (columns < 1) columns = 1;
    long rows = (count + columns - 1) / columns;
    std::fputc('\n', stdout);
    for (long r = 0; r < rows; ++r) {
        for (long k = 0; k < columns; ++k) {
            long i = k * rows + r;
            if (i >= count) break;
            bool last = k == columns - 1 || (k + 1) * rows + r >= count;
            if (last) {
                std::fprintf(stdout, "%.*s", int(c[i].len), c[i].name);
                break;
            }
            std::fprintf(stdout, "%-*.*s", int(width), int(c[i].len), c[i].name);
        }
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

// Tab: completes the name before the cursor from the symbol table. One
// candidate is completed and followed by a space; several are extended to
// their common beginning, or listed when that adds nothing.
static unsigned char complete_name(EditLine* el, int) {
    const LineInfo* li = el_line(el);
    const char* start = li->cursor;
    while (start > li->buffer && symbol_char(static_cast<unsigned char>(start[-1]))) --start;
    long plen = long(li->cursor - start);
    if (plen == 0 || *start == '#') return CC_ERROR;
    char prefix[COMPLETION_PREFIX_SIZE];
    if (plen >= long(sizeof prefix)) return CC_ERROR;
    std::memcpy(prefix, start, std::size_t(plen));
    prefix[plen] = 0;
    Candidate* c = nullptr;
    long count = collect_candidates(prefix, plen, &c);
    unsigned char result = CC_ERROR;
    if (count == 1) {
        char rest[COMPLETION_TEXT_SIZE];
        std::snprintf(rest, sizeof rest, "%.*s ", int(c[0].len - plen), c[0].name + plen);
        el_insertstr(el, rest);
        result = CC_REFRESH;
    } else if (count > 1) {
        long common = c[0].len;
        for (long i = 1; i < count; ++i) {
            long j = plen;
            while (j < common && j < c[i].len && c[i].name[j] == c[0].name[j]) ++j;
            common = j;
        }
        if (common > plen) {
            char rest[COMPLETION_TEXT_SIZE];
            std::snprintf(rest, sizeof rest, "%.*s", int(common - plen), c[0].name + plen);
            el_insertstr(el, rest);
            result = CC_REFRESH;
        } else {
            list_candidates(c, count);
            result = CC_REDISPLAY;
        }
    }
    std::free(c);
    return result;
}

// Ctrl-D: end of input on an empty line, shown as nothing, as a terminal
// without the editor would; elsewhere it deletes the character under the cursor.
static unsigned char delete_or_end(EditLine* el, int) {
    const LineInfoW* li = el_wline(el);
    if (li->lastchar == li->buffer) return CC_EOF;
    if (li->cursor == li->lastchar) return CC_ERROR;
    el_cursor(el, 1);
    el_wdeletestr(el, 1);
    return CC_REFRESH;
}

// ---- lines ----

static bool blank(const char* s) {
    for (; *s; ++s)
        if (!std::strchr(" \t\r\n", *s)) return false;
    return true;
}

// Stores a line typed, as the bytes the terminal sent.
static bool keep_line(const wchar_t* w, int count) {
    std::size_t need = std::size_t(count) * MB_LEN_MAX + 1;
    if (need > line_cap) {
        void* p = std::realloc(line_buf, need);
        if (!p) return false;
        line_buf = static_cast<char*>(p);
        line_cap = need;
    }
    std::size_t n = 0;
    std::mbstate_t state{};
    for (int i = 0; i < count; ++i) {
        if (MB_CUR_MAX == 1) {
            line_buf[n++] = char(w[i]);
            continue;
        }
        std::size_t k = std::wcrtomb(line_buf + n, w[i], &state);
        if (k == std::size_t(-1)) line_buf[n++] = char(w[i]);
        else n += k;
    }
    line_buf[n] = 0;
    line_len = n;
    line_pos = 0;
    return true;
}

static void remember_line() {
    if (!history_list || blank(line_buf)) return;
    char* end = line_buf + line_len;
    char saved = 0;
    if (end > line_buf && end[-1] == '\n') {
        saved = '\n';
        *--end = 0;
    }
    HistEvent ev;
    history(history_list, &ev, H_ENTER, line_buf);
    if (saved) *end = saved;
}

// Asks the editor for the next line. False at end of input. A Ctrl-C while
// the line is typed discards it and is raised once the editor has put the
// terminal back.
static bool fetch_edited_line() {
    std::fflush(stdout);
    bool outer = defer_interrupts();
    int count = 0;
    reading_keys = 1;
    el_set(editor, EL_PREP_TERM, 1);  // raw before the prompt shows: keys typed after it are the editor's
    const wchar_t* w = el_wgets(editor, &count);
    reading_keys = 0;
    prompt_text[0] = 0;  // continuation lines get no prompt
    if (interrupt_pending) {
        line_len = line_pos = 0;
        allow_interrupts(outer);
        return false;  // reached only inside an enclosing critical section
    }
    bool ok = w && count > 0 && keep_line(w, count);
    if (ok) remember_line();
    allow_interrupts(outer);
    return ok;
}

// Without the editor: what one read of standard input gives, as stdin would.
static bool fetch_plain() {
    if (line_cap < PLAIN_READ_SIZE) {
        void* p = std::realloc(line_buf, PLAIN_READ_SIZE);
        if (!p) return false;
        line_buf = static_cast<char*>(p);
        line_cap = PLAIN_READ_SIZE;
    }
    for (;;) {
        ssize_t n = read(STDIN_FILENO, line_buf, line_cap - 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        line_len = std::size_t(n);
        line_pos = 0;
        return true;
    }
}

static void open_editor();

// The editor serves interactive sessions only: with program arguments
// (kav FILE, kav ARGS...) the terminal is read as it is.
enum ConsoleMode { UNDECIDED, EDITING, PLAIN };
static ConsoleMode console_mode = UNDECIDED;
static bool console_is_cookie = false;  // the port reads through console_read

static void decide_mode() {
    if (console_mode != UNDECIDED) return;
    bool interactive = list_length(program_args_list) <= program_arg_index;
    console_mode = PLAIN;
    if (interactive) open_editor();
    if (editor) console_mode = EDITING;
}

static ssize_t console_read(void*, char* buf, std::size_t size) {
    decide_mode();
    if (line_pos == line_len) {
        bool ok = console_mode == EDITING ? fetch_edited_line() : fetch_plain();
        if (!ok) return 0;
    }
    std::size_t n = line_len - line_pos;
    if (n > size) n = size;
    std::memcpy(buf, line_buf + line_pos, n);
    line_pos += n;
    return ssize_t(n);
}

static const char* editor_prompt(EditLine*) { return prompt_text; }

// Whether the rest of the current line holds more than blanks: then the
// reader goes on without the editor, and the prompt is written directly.
static bool line_pending() {
    for (std::size_t i = line_pos; i < line_len; ++i)
        if (!std::strchr(" \t\r\n", line_buf[i])) return true;
    return false;
}

// The history is kept only in a regular file (or one still to be made): a
// device or a FIFO would never end, or block the start-up.
static void choose_history_file() {
    const char* path = std::getenv("KAV_HISTORY");
    const char* home = std::getenv("HOME");
    if (path) std::snprintf(history_path, sizeof history_path, "%s", path);
    else if (home && *home) std::snprintf(history_path, sizeof history_path, "%s/.kav_history", home);
    struct stat st;
    if (history_path[0] && stat(history_path, &st) == 0 && !S_ISREG(st.st_mode)) history_path[0] = 0;
}

static bool terminal_wanted() {
    const char* flag = std::getenv("KAV_LINE_EDIT");
    if (flag && std::strcmp(flag, "0") == 0) return false;
    const char* term = std::getenv("TERM");
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return false;
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

static void open_editor() {
    bool outer = defer_interrupts();
    std::setlocale(LC_CTYPE, "");
    editor = el_init("kav", stdin, stdout, stderr);
    if (editor) {
        el_set(editor, EL_EDITOR, "emacs");
        el_set(editor, EL_SIGNAL, 0);  // Ctrl-C is ours: see next_byte
        el_set(editor, EL_PROMPT, editor_prompt);
        el_set(editor, EL_GETCFN, read_key);
        el_set(editor, EL_ADDFN, "kav-complete", "Complete a name", complete_name);
        el_set(editor, EL_BIND, "^I", "kav-complete", nullptr);
        el_set(editor, EL_ADDFN, "kav-delete-or-end", "Delete a character, or end input", delete_or_end);
        el_set(editor, EL_BIND, "^D", "kav-delete-or-end", nullptr);
        history_list = history_init();
    }
    if (history_list) {
        HistEvent ev;
        history(history_list, &ev, H_SETSIZE, HISTORY_LENGTH);
        choose_history_file();
        if (history_path[0]) history(history_list, &ev, H_LOAD, history_path);
        el_set(editor, EL_HIST, history, history_list);
    }
    struct sigaction sa {};
    sa.sa_handler = on_sigwinch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (editor) {
        sigaction(SIGWINCH, &sa, nullptr);
        sa.sa_handler = on_sigtstp;
        sigaction(SIGTSTP, &sa, nullptr);
        have_initial_terminal = tcgetattr(STDIN_FILENO, &initial_terminal) == 0;
        sa.sa_handler = on_fatal_signal;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
        sigaction(SIGQUIT, &sa, nullptr);
    }
    allow_interrupts(outer);
}

std::FILE* console_input_stream() {
    if (!terminal_wanted()) return stdin;
    cookie_io_functions_t io{console_read, nullptr, nullptr, nullptr};
    std::FILE* f = fopencookie(nullptr, "r", io);
    if (!f) return stdin;
    std::setvbuf(f, nullptr, _IONBF, 0);  // every byte through console_read
    f->_fileno = STDIN_FILENO;             // the port shows and reports handle 0
    console_is_cookie = true;
    return f;
}

void write_prompt(const char* prompt) {
    if (console_is_cookie) decide_mode();
    if (!editor || line_pending()) {
        std::fputs(prompt, stdout);
        std::fflush(stdout);
        return;
    }
    std::snprintf(prompt_text, sizeof prompt_text, "%s", prompt);
    std::fflush(stdout);
}

#if defined(__SANITIZE_ADDRESS__)
// libedit keeps copies of the names of added editor functions that el_end
// never frees; they are its own, so the leak checker is told to pass them.
extern "C" const char* __lsan_default_suppressions() { return "leak:wcsdup\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

void console_shutdown() {
    if (!editor) return;
    if (history_list && history_path[0]) {
        HistEvent ev;
        history(history_list, &ev, H_SAVE, history_path);  // an unwritable file is skipped
    }
    el_end(editor);
    editor = nullptr;
    if (history_list) history_end(history_list);
    history_list = nullptr;
}

#else  // no line editor in this build

std::FILE* console_input_stream() { return stdin; }

void write_prompt(const char* prompt) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
}

void console_shutdown() {}

#endif
