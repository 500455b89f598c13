// (help) and (apropos "text"): what there is to ask about, a page on each
// group of procedures, and the bound names that contain a text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../data/data.h"
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../io/io.h"
#include "internal.h"

// Prints fixed pages from static tables, and searches the live symbol table by substring. A call
// enters through help or apropos, and text_arg turns a symbol or string argument into characters
// and a length. From there help matches a topic exactly and writes its page, while apropos gathers
// matching names into a list, sorts them as a vector and lays them out in columns. Both write to
// the current output port and keep no state between calls. The two can be called from Scheme once
// register_help_primitives has entered them in the primitive tables.
struct HelpTopic {
    const char* name;
    const char* summary;
    // Ends with a nullptr entry, which is the only mark of the page's length; put_lines reads on
    // until it meets one.
    const char* const* lines;
};

static const char* const LISTS_LINES[] = {
    "R7RS: list-copy list-set! make-list, member and assoc with an equality.",
    "SRFI 1, the whole library:",
    "  constructors  xcons cons* list-tabulate circular-list iota",
    "  predicates    proper-list? circular-list? dotted-list? not-pair? null-list? list=",
    "  selectors     first second ... tenth car+cdr take drop take-right drop-right",
    "                split-at last last-pair",
    "  lengths       length+ concatenate append-reverse zip unzip1 ... unzip5 count",
    "  folds         fold fold-right fold-left pair-fold pair-fold-right reduce",
    "                reduce-right unfold unfold-right append-map filter-map",
    "                pair-for-each map-in-order",
    "  filtering     filter remove partition delete delete-duplicates",
    "  searching     find find-tail any every list-index take-while drop-while span break",
    "  alists        alist-cons alist-copy alist-delete",
    "  sets          lset<= lset= lset-adjoin lset-union lset-intersection",
    "                lset-difference lset-xor lset-diff+intersection",
    "  and the linear-update forms ending in ! (take! filter! lset-union! ...)",
    "Sorting: sort sort! merge merge! sorted? list-sort vector-sort vector-sort!",
    nullptr,
};

static const char* const STRINGS_LINES[] = {
    "R7RS: string-upcase string-downcase string-foldcase string-map string-for-each",
    "  string-copy string-copy! string-fill! string->list string->vector",
    "SRFI 13, each with optional start and end:",
    "  string-prefix? string-suffix? string-prefix-ci? string-suffix-ci?",
    "  string-trim string-trim-right string-trim-both (a character or predicate)",
    "  string-pad string-pad-right string-null? string-count string-reverse",
    "  string-tokenize string-index string-contains",
    "Also string-join and string-split.",
    nullptr,
};

static const char* const FORMAT_LINES[] = {
    "(format dest control arg ...): dest #f (a new string), #t or an output port.",
    "  ~a ~s   display, write; ~wA pads to w on the right, ~w@A on the left",
    "  ~d ~x ~o ~b   integers; ~w,'cD pads to w with c; ~@d adds a + sign",
    "  ~w,dF   fixed point with d places; ~w,dE exponent notation",
    "  ~c ~y   a character; a pretty-printed datum",
    "  ~? ~k   a control string and the list of its arguments",
    "  ~% ~& ~t ~_ ~~   newline, fresh line, tab, space, tilde; ~h lists them",
    "(number->string z 10 places): fixed point, as ~,placesF writes it.",
    nullptr,
};

static const char* const TESTING_LINES[] = {
    "Unit tests in SRFI 64's form:",
    "  (test-begin \"name\") ... (test-end \"name\")   a group; the outermost sums up",
    "  (test-assert [name] expr)  (test-equal [name] expected expr)",
    "  (test-eqv ...) (test-eq ...) (test-approximate [name] expected expr error)",
    "  (test-error [[name] type] expr)   type #t or a predicate on the condition",
    "  (test-group \"name\" body ...)",
    "  (test-skip which) (test-expect-fail which)   which: a test's name or a count",
    "  (test-runner-fail-count (test-runner-current)) and the other counts",
    "Each unexpected result is written on a line; a program whose tests failed",
    "ends with status 1.",
    nullptr,
};

static const char* const SYNTAX_LINES[] = {
    "Derived forms: when unless letrec* case-lambda let-values let*-values",
    "  define-values receive define-record-type delay delay-force parameterize",
    "  guard assert cond-expand",
    "  (and-let* ((var expr) (expr) var ...) body ...)   SRFI 2",
    "  (cut f <> x <...>) (cute f <> x)                   SRFI 26",
    "Macros: define-syntax let-syntax letrec-syntax with syntax-rules.",
    nullptr,
};

static const char* const PRETTY_LINES[] = {
    "(pretty-print obj [port]), also pp: obj as write writes it, laid out in",
    "  lines of 79 columns, bodies indented by two; then a newline.",
    "(1+ x) (1- x): x plus or minus one.",
    nullptr,
};

// The order here is the order (help) lists the topics in. A new page needs only its lines and a
// row here, since both the listing and the lookup walk this table.
static const HelpTopic TOPICS[] = {
    {"lists", "the list library (SRFI 1) and sorting", LISTS_LINES},
    {"strings", "the string procedures beyond R7RS (SRFI 13)", STRINGS_LINES},
    {"format", "format's directives, numbers with places", FORMAT_LINES},
    {"testing", "unit tests (SRFI 64)", TESTING_LINES},
    {"syntax", "the derived forms, and-let*, cut and cute", SYNTAX_LINES},
    {"pretty", "pretty-print and pp, 1+ and 1-", PRETTY_LINES},
};

static void put_lines(const char* const* lines, std::FILE* f) {
    for (; *lines; ++lines) {
        // Written with fputs and not as a printf format, because the pages contain directives such
        // as ~% and any percent sign must come out unchanged.
        std::fputs(*lines, f);
        std::fputc('\n', f);
    }
}

static void put_topics(std::FILE* f) {
    std::fputs("Help topics: (help 'TOPIC) shows one.\n", f);
    // Names are padded to 9 characters so that the summaries line up; a longer name would push its
    // own summary to the right.
    for (const HelpTopic& t : TOPICS) std::fprintf(f, "  %-9s %s\n", t.name, t.summary);
    std::fputs("  (help-gr)          graphics: the screen, its colours and pixels\n", f);
    std::fputs("  (help-turtlegr)    the turtle and its drawing procedures\n", f);
    std::fputs("  (apropos \"text\")   the bound names that contain text\n", f);
}

// The text of a symbol or string argument.
static const char* text_arg(Obj x, long* len, const char* name) {
    // A symbol is replaced by its name string, so (help 'lists) and (help "lists") take the same
    // path. Anything else that is not a string is reported as the first argument of the calling
    // procedure.
    if (is_symbol_cell(x)) x = symbol_name(x);
    if (!is_string(x)) signal_error(x, ERR_ARG1, name);
    *len = string_length(x);
    return string_chars(x);
}

// (help [topic])
static Obj help(Obj topic) {
    std::FILE* f = port_stream(current_ports[CURRENT_OUTPUT]);
    // An omitted optional argument arrives as IMM_UNDEFINED, which selects the list of topics.
    if (topic == IMM_UNDEFINED) {
        put_topics(f);
        return IMM_TRUE;
    }
    long len;
    const char* name = text_arg(topic, &len, "help");
    for (const HelpTopic& t : TOPICS) {
        // The lengths are compared first, so "list" (4) does not match "lists" (5) and memcmp
        // stays within both names. Unlike the search in apropos, this match is sensitive to case.
        if (long(std::strlen(t.name)) == len && std::memcmp(t.name, name, std::size_t(len)) == 0) {
            put_lines(t.lines, f);
            return IMM_TRUE;
        }
    }
    signal_error(topic, "no help topic; (help) lists them:", "help");
}

// Whether the name contains the text, letters compared without case.
static bool contains(const char* name, long n, const char* text, long m) {
    // With n = 4 and m = 2 the starts tried are 0, 1 and 2. A text longer than the name gives no
    // start at all, and an empty text matches every name at once.
    for (long i = 0; i + m <= n; ++i) {
        long k = 0;
        while (k < m && downcase_table[static_cast<unsigned char>(name[i + k])] == downcase_table[static_cast<unsigned char>(text[k])]) ++k;
        if (k == m) return true;
    }
    return false;
}

// The symbol table holds special form markers beside symbols. A marker has no symbol cell to read
// a name from, so its name comes from special_names.
static const char* name_of(Obj x) { return is_form_marker(x) ? special_names[marker_index(x)] : string_chars(symbol_name(x)); }

// qsort passes pointers to the vector's elements, hence the Obj dereference. The order is
// strcmp's, by byte value, so case counts here though it does not in the search.
static int compare_names(const void* a, const void* b) {
    return std::strcmp(name_of(*static_cast<const Obj*>(a)), name_of(*static_cast<const Obj*>(b)));
}

// (apropos text): the bound names and special forms containing text, in
// order and in columns.
static Obj apropos(Obj x) {
    long m;
    const char* text = text_arg(x, &m, "apropos");
    Obj found = IMM_EMPTY_LIST;
    for (long b = 0; b < vector_length(symbol_table); ++b) {
        for (Obj l = vector_elements(symbol_table)[b]; is_cell(l); l = cdr(l)) {
            Obj s = car(l);
            // The marker test must come before symbol_value, which is meant for symbols only.
            // Symbols that were merely read or interned, with no value, are left out, and so is
            // the dot marker.
            if (s == FORM_DOT || (!is_form_marker(s) && symbol_value(s) == IMM_UNDEFINED)) continue;
            const char* name = name_of(s);
            if (contains(name, long(std::strlen(name)), text, m)) found = cons(s, found);
        }
    }
    // The list holds the names in reverse order of the table walk; a vector gives qsort the
    // contiguous array it needs.
    Obj v = list_to_vector(found);
    long n = vector_length(v);
    if (n > 1) std::qsort(const_cast<Obj*>(vector_elements(v)), std::size_t(n), sizeof(Obj), compare_names);  // no elements: no array
    long width = 0;
    for (long i = 0; i < n; ++i) width = std::max(width, long(std::strlen(name_of(vector_elements(v)[i]))));
    // Two spaces separate the columns. If the longest name has 12 characters the width is 14 and
    // 79 / 14 gives 5 columns; a name of 80 would give 0, which max raises to 1 so that the
    // remainder below never divides by zero.
    width += 2;
    long columns = std::max(1L, 79 / width);
    std::FILE* f = port_stream(current_ports[CURRENT_OUTPUT]);
    for (long i = 0; i < n; ++i) {
        const char* name = name_of(vector_elements(v)[i]);
        // The last name in a row, or of all, ends the line without padding. With 5 columns and 7
        // names the breaks come after i = 4 and i = 6; with no names nothing is written.
        if ((i + 1) % columns == 0 || i + 1 == n) std::fprintf(f, "%s\n", name);
        else std::fprintf(f, "%-*s", int(width), name);
    }
    return IMM_TRUE;
}

// Each table holds procedures of one argument kind, given by its template parameter, and closes
// with a null entry.
static const PrimEntry<PK_ARGS1_OPT> help_args1_opt[] = {
    {"help", help},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> help_args1[] = {
    {"apropos", apropos},
    {nullptr, nullptr},
};

void register_help_primitives() {
    register_primitives(help_args1_opt);
    register_primitives(help_args1);
}
