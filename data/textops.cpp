// Text beyond the core string procedures: case folding, ranges for copying,
// filling and converting, string-map and string-for-each over several
// strings, searching, joining and splitting. Case is that of the 26 English
// letters, as everywhere in this system.
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// ---- shared by the text and vector procedures ----

Range check_range(long len, Obj start, Obj end, int code, const char* name) {
    long i = 0, j = len;
    if (start != IMM_UNDEFINED) {
        i = check_fixnum(start, code, name);
        if (i < 0 || i > len) signal_error(start, ERR_OUT_OF_RANGE, name);
    }
    if (end != IMM_UNDEFINED) {
        j = check_fixnum(end, code + 1, name);
        if (j < i || j > len) signal_error(end, ERR_OUT_OF_RANGE, name);
    }
    return Range{i, j};
}

Range check_rest_range(Obj args, Obj rest, long len, int code, const char* name) {
    Obj start = IMM_UNDEFINED, end = IMM_UNDEFINED;
    if (is_pair(rest)) start = car(rest), rest = cdr(rest);
    if (is_pair(rest)) end = car(rest), rest = cdr(rest);
    Range r = check_range(len, start, end, code, name);
    if (rest != IMM_EMPTY_LIST) signal_error(args, ERR_WRONG_NUM_ARGS, name);
    return r;
}

long take_args(Obj args, Obj* out, long min, long max, const char* name, Obj prim) {
    long n = 0;
    Obj l = args;
    for (; is_pair(l) && n < max; l = cdr(l)) out[n++] = car(l);
    if (l != IMM_EMPTY_LIST || n < min) {
        if (prim) wrong_count(prim);
        signal_error(args, ERR_WRONG_NUM_ARGS, name);
    }
    for (long k = n; k < max; ++k) out[k] = IMM_UNDEFINED;
    return n;
}

void wrong_count(Obj prim) { signal_eval_error(IMM_EMPTY_LIST, IMM_EMPTY_LIST, prim, ERR_WRONG_NUM_ARGS, ""); }

Obj registered_value(const char* name) { return symbol_value(intern(name, long(std::strlen(name)))); }

// The primitives that took one argument before they took ranges, to refuse
// a wrong count with the report the evaluator gave.
static Obj string_copy_prim = 0;
static Obj string_to_list_prim = 0;

// ---- characters ----

static Obj char_foldcase(Obj c) { return make_char(downcase_table[check_char(c, ERR_ARG1, "char-foldcase")]); }

static Obj digit_value(Obj c) {
    unsigned d = check_char(c, ERR_ARG1, "digit-value");
    return d >= '0' && d <= '9' ? make_fixnum(long(d - '0')) : IMM_FALSE;
}

// ---- case ----

static Obj mapped_copy(Obj s, const unsigned char* table, const char* name) {
    check_string(s, ERR_ARG1, name);
    long n = string_length(s);
    if (n == 0) return empty_string;
    Obj r = make_string(n);
    const unsigned char* from = string_bytes(s);
    unsigned char* to = string_bytes(r);
    for (long i = 0; i < n; ++i) to[i] = table[from[i]];
    return r;
}

static Obj string_upcase(Obj s) { return mapped_copy(s, upcase_table, "string-upcase"); }
static Obj string_downcase(Obj s) { return mapped_copy(s, downcase_table, "string-downcase"); }
static Obj string_foldcase(Obj s) { return mapped_copy(s, downcase_table, "string-foldcase"); }

// ---- ranges ----

// (string-copy s [start [end]]): a fresh string, even an empty one.
static Obj string_copy(Obj args) {
    Obj a[3];
    take_args(args, a, 1, 3, "string-copy", string_copy_prim);
    check_string(a[0], ERR_ARG1, "string-copy");
    Range r = check_range(string_length(a[0]), a[1], a[2], ERR_ARG2, "string-copy");
    Obj c = make_string_from(string_chars(a[0]) + r.start, r.end - r.start);
    keep_alive(a[0]);
    return c;
}

static Obj string_to_list(Obj args) {
    Obj a[3];
    take_args(args, a, 1, 3, "string->list", string_to_list_prim);
    check_string(a[0], ERR_ARG1, "string->list");
    Range r = check_range(string_length(a[0]), a[1], a[2], ERR_ARG2, "string->list");
    Obj l = IMM_EMPTY_LIST;
    for (long i = r.end - 1; i >= r.start; --i) l = cons(make_char(string_bytes(a[0])[i]), l);
    return l;
}

// (string-fill! s c [start [end]])
static Obj string_fill_x(Obj s, Obj ch, Obj rest) {
    Obj a[2];
    take_args(rest, a, 0, 2, "string-fill!");
    check_mutable_string(s, ERR_ARG1, "string-fill!");
    unsigned c = check_char(ch, ERR_ARG2, "string-fill!");
    Range r = check_range(string_length(s), a[0], a[1], ERR_ARG3, "string-fill!");
    if (r.end == r.start) return IMM_UNSPECIFIED;
    std::memset(string_bytes(s) + r.start, int(c), std::size_t(r.end - r.start));
    return IMM_UNSPECIFIED;
}

// (string-copy! to at from [start [end]]): overlapping ranges copy as
// through a buffer.
static Obj string_copy_x(Obj to, Obj at, Obj rest) {
    Obj a[3];
    take_args(rest, a, 1, 3, "string-copy!");
    check_mutable_string(to, ERR_ARG1, "string-copy!");
    long k = check_fixnum(at, ERR_ARG2, "string-copy!");
    check_string(a[0], ERR_ARG3, "string-copy!");
    if (k < 0 || k > string_length(to)) signal_error(at, ERR_OUT_OF_RANGE, "string-copy!");
    Range r = check_range(string_length(a[0]), a[1], a[2], ERR_ARG4, "string-copy!");
    if (k + (r.end - r.start) > string_length(to)) signal_error(at, ERR_OUT_OF_RANGE, "string-copy!");
    if (r.end == r.start) return IMM_UNSPECIFIED;
    std::memmove(string_bytes(to) + k, string_bytes(a[0]) + r.start, std::size_t(r.end - r.start));
    return IMM_UNSPECIFIED;
}

static Obj string_to_vector(Obj args) {
    Obj a[3];
    take_args(args, a, 1, 3, "string->vector");
    check_string(a[0], ERR_ARG1, "string->vector");
    Range r = check_range(string_length(a[0]), a[1], a[2], ERR_ARG2, "string->vector");
    long n = r.end - r.start;
    if (n == 0) return empty_vector;
    Obj v = alloc_vector(n, IMM_UNSPECIFIED, "string->vector");
    for (long i = 0; i < n; ++i) vector_store(v, i, make_char(string_bytes(a[0])[r.start + i]));
    return v;
}

// Every element of the range must be a character; the vector is reported.
static Obj vector_to_string(Obj args) {
    Obj a[3];
    take_args(args, a, 1, 3, "vector->string");
    check_vector(a[0], ERR_ARG1, "vector->string");
    Range r = check_range(vector_length(a[0]), a[1], a[2], ERR_ARG2, "vector->string");
    for (long i = r.start; i < r.end; ++i)
        if (!is_char(vector_elements(a[0])[i])) signal_error(a[0], ERR_ARG1, "vector->string");
    long n = r.end - r.start;
    if (n == 0) return empty_string;
    Obj s = make_string(n);
    for (long i = 0; i < n; ++i)
        string_bytes(s)[i] = static_cast<unsigned char>(char_code(vector_elements(a[0])[r.start + i]));
    return s;
}

// ---- string-map and string-for-each ----

// The strings after the procedure: checked, and the length of the shortest.
static long shortest_string(Obj s1, Obj strings, const char* name) {
    long n = string_length(check_string(s1, ERR_ARG2, name));
    for (Obj l = strings; is_pair(l); l = cdr(l)) {
        long k = string_length(check_string(car(l), ERR_ARG3, name));
        if (k < n) n = k;
    }
    return n;
}

// The characters at i of every string, as a fresh argument list.
static Obj chars_at(Obj s1, Obj strings, long i) {
    Obj args = IMM_EMPTY_LIST;
    Obj last = 0;
    for (Obj l = cons(s1, strings); is_pair(l); l = cdr(l)) {
        Obj p = cons(make_char(string_bytes(car(l))[i]), IMM_EMPTY_LIST);
        if (last) cdr(last) = p;
        else args = p;
        last = p;
    }
    return args;
}

// A string of the characters proc gives; a value that is no character is
// reported as a wrong result of argument 1.
static Obj string_map(Obj proc, Obj s1, Obj strings) {
    if (!procedure_p_test(proc)) signal_error(proc, ERR_ARG1, "string-map");
    long n = shortest_string(s1, strings, "string-map");
    if (n == 0) return empty_string;
    Obj r = make_string(n);
    for (long i = 0; i < n; ++i) {
        Obj c = strings == IMM_EMPTY_LIST ? apply1(proc, make_char(string_bytes(s1)[i]))
                                          : apply(proc, chars_at(s1, strings, i), IMM_EMPTY_LIST);
        if (!is_char(c)) signal_error(c, ERR_ARG1, "string-map");
        string_bytes(r)[i] = static_cast<unsigned char>(char_code(c));
    }
    return r;
}

// The strings keep their lengths, so the indices stay good whatever proc does.
static Obj string_for_each(Obj proc, Obj s1, Obj strings) {
    if (!procedure_p_test(proc)) signal_error(proc, ERR_ARG1, "string-for-each");
    long n = shortest_string(s1, strings, "string-for-each");
    for (long i = 0; i < n; ++i) {
        if (strings == IMM_EMPTY_LIST) apply1(proc, make_char(string_bytes(s1)[i]));
        else apply(proc, chars_at(s1, strings, i), IMM_EMPTY_LIST);
    }
    return IMM_UNSPECIFIED;
}

// ---- searching ----

// Whether the character c is what a char-or-predicate argument asks for.
static bool char_matches(Obj pred, unsigned c) {
    if (is_char(pred)) return char_code(pred) == c;
    return is_true(apply1(pred, make_char(c)));
}

static Obj check_char_pred(Obj pred, int code, const char* name) {
    if (!is_char(pred) && !procedure_p_test(pred)) signal_error(pred, code, name);
    return pred;
}

// (string-index s char-or-pred [start [end]]): the first index that
// matches, or #f.
static Obj string_index(Obj args) {
    Obj a[4];
    take_args(args, a, 2, 4, "string-index");
    check_string(a[0], ERR_ARG1, "string-index");
    check_char_pred(a[1], ERR_ARG2, "string-index");
    Range r = check_range(string_length(a[0]), a[2], a[3], ERR_ARG3, "string-index");
    for (long i = r.start; i < r.end; ++i)
        if (char_matches(a[1], string_bytes(a[0])[i])) return make_fixnum(i);
    return IMM_FALSE;
}

// (string-contains s1 s2 [start1 [end1 [start2 [end2]]]]): the index in s1
// where the range of s2 first occurs within the range of s1, or #f.
static Obj string_contains(Obj args) {
    Obj a[6];
    take_args(args, a, 2, 6, "string-contains");
    check_string(a[0], ERR_ARG1, "string-contains");
    check_string(a[1], ERR_ARG2, "string-contains");
    Range r1 = check_range(string_length(a[0]), a[2], a[3], ERR_ARG3, "string-contains");
    Range r2 = check_range(string_length(a[1]), a[4], a[5], ERR_ARG5, "string-contains");
    long m = r2.end - r2.start;
    const unsigned char* hay = string_bytes(a[0]);
    const unsigned char* needle = string_bytes(a[1]) + r2.start;
    for (long i = r1.start; i + m <= r1.end; ++i)
        if (std::memcmp(hay + i, needle, std::size_t(m)) == 0) return make_fixnum(i);
    return IMM_FALSE;
}

// ---- joining and splitting ----

// (string-join list [delimiter [grammar]]), grammar one of infix (the
// default), strict-infix (an empty list refused), prefix and suffix.
static Obj string_join(Obj args) {
    Obj a[3];
    take_args(args, a, 1, 3, "string-join");
    long n = list_length(a[0]);
    if (n < 0) signal_error(a[0], ERR_ARG1, "string-join");
    for (Obj l = a[0]; l != IMM_EMPTY_LIST; l = cdr(l)) check_string(car(l), ERR_ARG1, "string-join");
    Obj delim = a[1] == IMM_UNDEFINED ? IMM_UNDEFINED : check_string(a[1], ERR_ARG2, "string-join");
    long dn = delim == IMM_UNDEFINED ? 1 : string_length(delim);
    const char* g = a[2] == IMM_UNDEFINED ? "infix" : is_symbol_cell(a[2]) ? string_chars(symbol_name(a[2])) : "";
    bool prefix = std::strcmp(g, "prefix") == 0, suffix = std::strcmp(g, "suffix") == 0;
    bool strict = std::strcmp(g, "strict-infix") == 0;
    if (!prefix && !suffix && !strict && std::strcmp(g, "infix") != 0) signal_error(a[2], ERR_ARG3, "string-join");
    if (strict && n == 0) signal_error(a[0], ERR_OUT_OF_RANGE, "string-join");
    long total = (prefix || suffix) ? n * dn : n > 0 ? (n - 1) * dn : 0;
    for (Obj l = a[0]; l != IMM_EMPTY_LIST; l = cdr(l)) total += string_length(car(l));
    if (total == 0) return empty_string;
    Obj r = make_string(total);
    unsigned char* out = string_bytes(r);
    const unsigned char* d = delim == IMM_UNDEFINED ? reinterpret_cast<const unsigned char*>(" ") : string_bytes(delim);
    for (Obj l = a[0]; l != IMM_EMPTY_LIST; l = cdr(l)) {
        if (prefix || (l != a[0] && !suffix)) {
            std::memcpy(out, d, std::size_t(dn));
            out += dn;
        }
        std::memcpy(out, string_bytes(car(l)), std::size_t(string_length(car(l))));
        out += string_length(car(l));
        if (suffix) {
            std::memcpy(out, d, std::size_t(dn));
            out += dn;
        }
    }
    return r;
}

// (string-split s char-or-pred): the pieces between the delimiting
// characters, empty ones included, so n delimiters give n + 1 pieces.
static Obj string_split(Obj s, Obj pred) {
    check_string(s, ERR_ARG1, "string-split");
    check_char_pred(pred, ERR_ARG2, "string-split");
    Obj head = IMM_EMPTY_LIST, last = 0;
    long n = string_length(s), from = 0;
    for (long i = 0; i <= n; ++i) {
        if (i < n && !char_matches(pred, string_bytes(s)[i])) continue;
        Obj piece = i == from ? empty_string : make_string_from(string_chars(s) + from, i - from);
        Obj p = cons(piece, IMM_EMPTY_LIST);
        if (last) cdr(last) = p;
        else head = p;
        last = p;
        from = i + 1;
    }
    keep_alive(s);  // its bytes were read after allocations
    return head;
}

// ---- comparisons of more than two ----

Obj compare_chain(Obj (*pair)(Obj, Obj), bool swapped, Obj a, Obj b, Obj rest) {
    for (;;) {
        Obj r = swapped ? pair(b, a) : pair(a, b);
        if (r == IMM_FALSE || !is_pair(rest)) return r;
        a = b;
        b = car(rest);
        rest = cdr(rest);
    }
}

static const PrimEntry<PK_ARGS1> textops_args1[] = {
    {"char-foldcase", char_foldcase},
    {"digit-value", digit_value},
    {"string-upcase", string_upcase},
    {"string-downcase", string_downcase},
    {"string-foldcase", string_foldcase},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> textops_args2[] = {
    {"string-split", string_split},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_REST> textops_rest[] = {
    {"string-fill!", string_fill_x},
    {"string-copy!", string_copy_x},
    {"string-map", string_map},
    {"string-for-each", string_for_each},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> textops_list[] = {
    {"string-copy", string_copy},
    {"string->list", string_to_list},
    {"string->vector", string_to_vector},
    {"vector->string", vector_to_string},
    {"string-index", string_index},
    {"string-contains", string_contains},
    {"string-join", string_join},
    {nullptr, nullptr},
};

void register_textops_primitives() {
    register_primitives(textops_args1);
    register_primitives(textops_args2);
    register_primitives(textops_rest);
    register_primitives(textops_list);
    string_copy_prim = registered_value("string-copy");
    string_to_list_prim = registered_value("string->list");
}
