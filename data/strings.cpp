// Strings: mutable byte blocks of known length, so a 0 byte is an ordinary
// character. Results of length 0 are the shared empty string, except from
// string-copy. Every operation is a flat loop over the bytes; the raw byte
// pointers are taken again after anything that may allocate. Case is that
// of the 26 English letters, as everywhere in this system.
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// string-copy and string->list refuse a wrong argument count as the
// evaluator refuses a fixed-count primitive's.
static Obj string_copy_prim = 0;
static Obj string_to_list_prim = 0;

// An index of an existing byte of s.
static long check_byte_index(Obj s, Obj k, const char* name) { return check_index_in(string_length(s), k, ERR_ARG2, name); }

// ---- construction ----

static Obj string_p(Obj x) { return make_bool(is_string(x)); }

// Without a fill character the bytes are spaces, so no stale memory shows.
static Obj str_make_string(Obj k, Obj ch) {
    long n = check_fixnum(k, ERR_ARG1, "make-string");
    if (n < 0) signal_error(k, ERR_ARG1, "make-string");
    if (n == 0) return empty_string;
    Obj s = make_string(n);
    std::memset(string_bytes(s), is_char(ch) ? int(char_code(ch)) : ' ', std::size_t(n));
    return s;
}

// The routine of string and list->string.
static Obj list_to_string(Obj list) {
    long n = check_list(list, ERR_ARG1, "string");
    if (n == 0) return empty_string;
    Obj s = make_string(n);
    unsigned char* bytes = string_bytes(s);
    for (long i = 0; i < n; ++i, list = cdr(list)) {
        if (!is_char(car(list))) signal_error(list, ERR_ARG1, "string");
        bytes[i] = static_cast<unsigned char>(char_code(car(list)));
    }
    return s;
}

static Obj substring(Obj s, Obj start, Obj end) {
    check_string(s, ERR_ARG1, "substring");
    long i = check_fixnum(start, ERR_ARG2, "substring");
    long j = check_fixnum(end, ERR_ARG3, "substring");
    long len = string_length(s);
    check_bound(len, start, "substring");
    if (j > len) signal_error(end, ERR_OUT_OF_RANGE, "substring");
    if (j < i) signal_error(make_fixnum(j - i), ERR_OUT_OF_RANGE, "substring");
    if (j == i) return empty_string;
    Obj r = make_string_from(string_chars(s) + i, j - i);
    keep_alive(s);
    return r;
}

// Checks every argument and sums the lengths, then copies into one string.
static Obj string_append(Obj args) {
    long total = 0;
    Obj l = args;
    Obj slow = args;
    for (long steps = 0; is_cell(l); ++steps) {
        check_pair(l, ERR_ARG1, "string-append");
        if (!is_string(car(l))) signal_wrong_arg(car(l), steps + 1, "string-append");
        total += string_length(car(l));
        l = cdr(l);
        if (steps & 1) slow = cdr(slow);
        if (l == slow) break;  // circular: refused below
    }
    if (l != IMM_EMPTY_LIST) signal_error(args, ERR_ARG1, "string-append");
    if (total == 0) return empty_string;
    Obj r = make_string(total);
    unsigned char* out = string_bytes(r);
    for (l = args; l != IMM_EMPTY_LIST; l = cdr(l)) {
        Obj s = car(l);
        std::memcpy(out, string_bytes(s), std::size_t(string_length(s)));
        out += string_length(s);
    }
    return r;
}

// ---- access and mutation ----

static Obj str_string_length(Obj s) {
    check_string(s, ERR_ARG1, "string-length");
    return make_fixnum(string_length(s));
}

static Obj string_ref(Obj s, Obj k) {
    check_string(s, ERR_ARG1, "string-ref");
    return make_char(string_bytes(s)[check_byte_index(s, k, "string-ref")]);
}

static Obj string_set_x(Obj s, Obj k, Obj ch) {
    check_mutable_string(s, ERR_ARG1, "string-set!");
    check_fixnum(k, ERR_ARG2, "string-set!");
    unsigned c = check_char(ch, ERR_ARG3, "string-set!");
    string_bytes(s)[check_byte_index(s, k, "string-set!")] = static_cast<unsigned char>(c);
    return IMM_UNSPECIFIED;
}

// ---- ranges ----

// (string-copy s [start [end]]): a fresh string, even an empty one.
static Obj string_copy(Obj args) {
    Obj a[3];
    Range r = string_range_args(args, a, "string-copy", string_copy_prim);
    Obj c = make_string_from(string_chars(a[0]) + r.start, r.end - r.start);
    keep_alive(a[0]);
    return c;
}

static Obj string_to_list(Obj args) {
    Obj a[3];
    Range r = string_range_args(args, a, "string->list", string_to_list_prim);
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

static long checked_string_length(Obj s, int code, const char* name) { return string_length(check_string(s, code, name)); }
static const unsigned char* string_bytes_to_read(Obj s) { return string_bytes(s); }
static const BlockKind string_block = {checked_string_length, string_bytes, string_bytes_to_read, 1};

// (string-copy! to at from [start [end]]): overlapping ranges copy as
// through a buffer.
static Obj string_copy_x(Obj to, Obj at, Obj rest) {
    Obj a[3];
    take_args(rest, a, 1, 3, "string-copy!");
    check_mutable_string(to, ERR_ARG1, "string-copy!");
    copy_into(to, at, a[0], a[1], a[2], string_block, "string-copy!");
    return IMM_UNSPECIFIED;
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

// ---- substring filling and moving ----

static Obj substring_fill_x(Obj s, Obj start, Obj rest) {
    const char* name = "substring-fill!";
    Obj a[2];
    take_args(rest, a, 2, 2, name);
    Obj end = a[0], ch = a[1];
    check_mutable_string(s, ERR_ARG1, name);
    check_fixnum(start, ERR_ARG2, name);
    check_fixnum(end, ERR_ARG3, name);
    unsigned c = check_char(ch, ERR_ARG4, name);
    long len = string_length(s);
    long i = check_bound(len, start, name);
    long j = check_bound(len, end, name);
    unsigned char* bytes = string_bytes(s);
    for (; i < j; ++i) bytes[i] = static_cast<unsigned char>(c);
    return IMM_UNSPECIFIED;
}

// The checked arguments of a substring move.
struct SubstringMove {
    unsigned char* from;
    unsigned char* to;
    long count;  // 0 or less: nothing to move
};

static SubstringMove check_substring_move(Obj s1, Obj start1, Obj rest, const char* name) {
    Obj a[3];
    take_args(rest, a, 3, 3, name);
    Obj end1 = a[0], s2 = a[1], start2 = a[2];
    check_string(s1, ERR_ARG1, name);
    check_fixnum(start1, ERR_ARG2, name);
    check_fixnum(end1, ERR_ARG3, name);
    check_mutable_string(s2, ERR_ARG4, name);
    check_fixnum(start2, ERR_ARG5, name);
    long i = check_bound(string_length(s1), start1, name);
    long k = check_bound(string_length(s2), start2, name);
    long j = check_bound(string_length(s1), end1, name);
    if (k + (j - i) > string_length(s2)) signal_error(start2, ERR_OUT_OF_RANGE, name);
    return SubstringMove{string_bytes(s1) + i, string_bytes(s2) + k, j - i};
}

// Lowest position first: right for moves towards lower positions.
static Obj substring_move_left_x(Obj s1, Obj start1, Obj rest) {
    SubstringMove m = check_substring_move(s1, start1, rest, "substring-move-left!");
    for (long n = 0; n < m.count; ++n) m.to[n] = m.from[n];
    return IMM_UNSPECIFIED;
}

// Highest position first: right for moves towards higher positions.
static Obj substring_move_right_x(Obj s1, Obj start1, Obj rest) {
    SubstringMove m = check_substring_move(s1, start1, rest, "substring-move-right!");
    for (long n = m.count - 1; n >= 0; --n) m.to[n] = m.from[n];
    return IMM_UNSPECIFIED;
}

// ---- string-map and string-for-each ----

// The characters at i of every string, as a fresh argument list.
static Obj chars_at(Obj s1, Obj strings, long i) {
    ListBuilder args;
    for (Obj l = cons(s1, strings); is_pair(l); l = cdr(l)) add_elem(args, make_char(string_bytes(car(l))[i]));
    return args.head;
}

// A string of the characters proc gives; a value that is no character is
// reported as a wrong result of argument 1.
static Obj string_map(Obj proc, Obj s1, Obj strings) {
    check_procedure(proc, ERR_ARG1, "string-map");
    long n = shortest_block(s1, strings, string_block, "string-map");
    if (n == 0) return empty_string;
    // The string fills as vector-map's vector does, and for the same reason
    // the characters pile up in a ResultList once a continuation was made.
    Obj r = make_string(n);
    unsigned long made = continuations_made;
    bool listing = false;
    ResultList b = start_results();
    for (long i = 0; i < n; ++i) {
        Obj c = strings == IMM_EMPTY_LIST ? apply1(proc, make_char(string_bytes(s1)[i]))
                                          : apply_list(proc, chars_at(s1, strings, i));
        check_char(c, ERR_ARG1, "string-map");
        if (!listing && continuations_made != made) {
            listing = true;
            for (long j = 0; j < i; ++j) add_result(b, make_char(string_bytes(r)[j]));
        }
        if (listing) add_result(b, c);
        else string_bytes(r)[i] = static_cast<unsigned char>(char_code(c));
    }
    if (!listing) return r;
    Obj s = make_string(n);
    long i = n;
    for (Obj p = b.reversed; p != IMM_EMPTY_LIST; p = cdr(p)) string_bytes(s)[--i] = static_cast<unsigned char>(char_code(car(p)));
    return s;
}

// The strings keep their lengths, so the indices stay good whatever proc does.
static Obj string_for_each(Obj proc, Obj s1, Obj strings) {
    check_procedure(proc, ERR_ARG1, "string-for-each");
    long n = shortest_block(s1, strings, string_block, "string-for-each");
    for (long i = 0; i < n; ++i) {
        if (strings == IMM_EMPTY_LIST) apply1(proc, make_char(string_bytes(s1)[i]));
        else apply_list(proc, chars_at(s1, strings, i));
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
    return is_char(pred) ? pred : check_procedure(pred, code, name);
}

// The arguments (s char-or-pred [start [end]]) checked, char-or-pred
// optional when min is 1; the range of s.
static Range criterion_range(Obj args, Obj* a, long min, const char* name) {
    take_args(args, a, min, 4, name);
    check_string(a[0], ERR_ARG1, name);
    if (a[1] != IMM_UNDEFINED) check_char_pred(a[1], ERR_ARG2, name);
    return check_range(string_length(a[0]), a[2], a[3], ERR_ARG3, name);
}

// The arguments (s1 s2 [start1 [end1 [start2 [end2]]]]) checked; the
// ranges of s1 and s2.
static void two_ranges(Obj args, Obj* a, Range* r1, Range* r2, const char* name) {
    take_args(args, a, 2, 6, name);
    check_string(a[0], ERR_ARG1, name);
    check_string(a[1], ERR_ARG2, name);
    *r1 = check_range(string_length(a[0]), a[2], a[3], ERR_ARG3, name);
    *r2 = check_range(string_length(a[1]), a[4], a[5], ERR_ARG5, name);
}

// (string-index s char-or-pred [start [end]]): the first index that
// matches, or #f.
static Obj string_index(Obj args) {
    Obj a[4];
    Range r = criterion_range(args, a, 2, "string-index");
    for (long i = r.start; i < r.end; ++i)
        if (char_matches(a[1], string_bytes(a[0])[i])) return make_fixnum(i);
    return IMM_FALSE;
}

// (string-contains s1 s2 [start1 [end1 [start2 [end2]]]]): the index in s1
// where the range of s2 first occurs within the range of s1, or #f.
static Obj string_contains(Obj args) {
    Obj a[6];
    Range r1, r2;
    two_ranges(args, a, &r1, &r2, "string-contains");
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
    long n = check_list(a[0], ERR_ARG1, "string-join");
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
    ResultList pieces = start_results();
    long n = string_length(s), from = 0;
    for (long i = 0; i <= n; ++i) {
        if (i < n && !char_matches(pred, string_bytes(s)[i])) continue;
        add_result(pieces, i == from ? empty_string : make_string_from(string_chars(s) + from, i - from));
        from = i + 1;
    }
    keep_alive(s);  // its bytes were read after allocations
    return finish_results(pieces);
}

// ---- prefixes, trimming, padding ----
// The procedures below take SRFI 13's optional start and end after their
// fixed arguments. A character-or-predicate argument defaults to the
// whitespace characters for trimming and to the graphic ones for tokens.

static bool is_space_byte(unsigned c) { return (c >= 9 && c <= 13) || c == ' '; }
static bool is_graphic_byte(unsigned c) { return c > ' ' && c != 127; }

// Whether c is what the criterion asks for: a character, a predicate, or
// (IMM_UNDEFINED) the default class.
static bool criterion_matches(Obj crit, unsigned c, bool (*otherwise)(unsigned)) {
    if (crit == IMM_UNDEFINED) return otherwise(c);
    return char_matches(crit, c);
}

// The bytes of the ranges of s1 and s2 compare equal over n from their
// starts, folded through fold when given.
static bool same_bytes(const unsigned char* p, const unsigned char* q, long n, const unsigned char* fold) {
    for (long i = 0; i < n; ++i)
        if (fold ? fold[p[i]] != fold[q[i]] : p[i] != q[i]) return false;
    return true;
}

// (string-prefix? s1 s2 [start1 end1 start2 end2]): whether the range of s1
// begins (suffix: ends) the range of s2.
static Obj prefix_test(Obj args, bool suffix, const unsigned char* fold, const char* name) {
    Obj a[6];
    Range r1, r2;
    two_ranges(args, a, &r1, &r2, name);
    long n = r1.end - r1.start;
    if (n > r2.end - r2.start) return IMM_FALSE;
    const unsigned char* q = string_bytes(a[1]) + (suffix ? r2.end - n : r2.start);
    return make_bool(same_bytes(string_bytes(a[0]) + r1.start, q, n, fold));
}

static Obj string_prefix_p(Obj args) { return prefix_test(args, false, nullptr, "string-prefix?"); }
static Obj string_suffix_p(Obj args) { return prefix_test(args, true, nullptr, "string-suffix?"); }
static Obj string_prefix_ci_p(Obj args) { return prefix_test(args, false, upcase_table, "string-prefix-ci?"); }
static Obj string_suffix_ci_p(Obj args) { return prefix_test(args, true, upcase_table, "string-suffix-ci?"); }

static Obj string_null_p(Obj s) { return make_bool(string_length(check_string(s, ERR_ARG1, "string-null?")) == 0); }

// The range with the matching characters taken off its left end, right
// end, or both; predicates are called from the outside in.
static Obj trim(Obj args, bool left, bool right, const char* name) {
    Obj a[4];
    Range r = criterion_range(args, a, 1, name);
    long i = r.start, j = r.end;
    while (left && i < j && criterion_matches(a[1], string_bytes(a[0])[i], is_space_byte)) ++i;
    while (right && j > i && criterion_matches(a[1], string_bytes(a[0])[j - 1], is_space_byte)) --j;
    if (i == j) return empty_string;
    Obj t = make_string_from(string_chars(a[0]) + i, j - i);
    keep_alive(a[0]);
    return t;
}

static Obj string_trim(Obj args) { return trim(args, true, false, "string-trim"); }
static Obj string_trim_right(Obj args) { return trim(args, false, true, "string-trim-right"); }
static Obj string_trim_both(Obj args) { return trim(args, true, true, "string-trim-both"); }

// (string-pad s n [char [start [end]]]): the range cut or padded to n
// characters, keeping its right end (pad-right: its left end).
static Obj pad(Obj args, bool keep_left, const char* name) {
    Obj a[5];
    take_args(args, a, 2, 5, name);
    check_string(a[0], ERR_ARG1, name);
    long n = check_fixnum(a[1], ERR_ARG2, name);
    if (n < 0) signal_error(a[1], ERR_OUT_OF_RANGE, name);
    unsigned fill = a[2] == IMM_UNDEFINED ? ' ' : check_char(a[2], ERR_ARG3, name);
    Range r = check_range(string_length(a[0]), a[3], a[4], ERR_ARG4, name);
    if (n == 0) return empty_string;
    Obj t = make_string(n);
    unsigned char* out = string_bytes(t);
    const unsigned char* in = string_bytes(a[0]);
    long len = r.end - r.start;
    long kept = len < n ? len : n;
    long from = keep_left ? r.start : r.end - kept;
    long at = keep_left ? 0 : n - kept;
    std::memset(out, int(fill), std::size_t(n));
    std::memcpy(out + at, in + from, std::size_t(kept));
    return t;
}

static Obj string_pad(Obj args) { return pad(args, false, "string-pad"); }
static Obj string_pad_right(Obj args) { return pad(args, true, "string-pad-right"); }

// (string-count s char-or-pred [start [end]])
static Obj string_count(Obj args) {
    Obj a[4];
    Range r = criterion_range(args, a, 2, "string-count");
    long k = 0;
    for (long i = r.start; i < r.end; ++i)
        if (char_matches(a[1], string_bytes(a[0])[i])) ++k;
    return make_fixnum(k);
}

// (string-reverse s [start [end]]): the range reversed, a new string.
static Obj string_reverse(Obj args) {
    Obj a[3];
    Range r = string_range_args(args, a, "string-reverse");
    long n = r.end - r.start;
    if (n == 0) return empty_string;
    Obj t = make_string(n);
    const unsigned char* in = string_bytes(a[0]) + r.start;
    for (long i = 0; i < n; ++i) string_bytes(t)[i] = in[n - 1 - i];
    return t;
}

// (string-tokenize s [char-or-pred [start [end]]]): the maximal runs of
// token characters, in order.
static Obj string_tokenize(Obj args) {
    Obj a[4];
    Range r = criterion_range(args, a, 1, "string-tokenize");
    ResultList tokens = start_results();
    long i = r.start;
    while (i < r.end) {
        if (!criterion_matches(a[1], string_bytes(a[0])[i], is_graphic_byte)) {
            ++i;
            continue;
        }
        long j = i + 1;
        while (j < r.end && criterion_matches(a[1], string_bytes(a[0])[j], is_graphic_byte)) ++j;
        add_result(tokens, make_string_from(string_chars(a[0]) + i, j - i));
        i = j;
    }
    return finish_results(tokens);
}

// ---- comparison ----

Obj string_eq_p(Obj a, Obj b) {
    check_string(a, ERR_ARG1, "string=?");
    check_string(b, ERR_ARG2, "string=?");
    long n = string_length(a);
    return make_bool(n == string_length(b) && std::memcmp(string_bytes(a), string_bytes(b), std::size_t(n)) == 0);
}

static Obj string_ci_eq_p(Obj a, Obj b) {
    check_string(a, ERR_ARG1, "string-ci=?");
    check_string(b, ERR_ARG2, "string-ci=?");
    long n = string_length(a);
    if (n != string_length(b)) return IMM_FALSE;
    const unsigned char *p = string_bytes(a), *q = string_bytes(b);
    for (long i = 0; i < n; ++i)
        if (upcase_table[p[i]] != upcase_table[q[i]]) return IMM_FALSE;
    return IMM_TRUE;
}

// Whether a sorts before b, bytes taken unsigned, mapped through fold when given.
static bool string_less(Obj a, Obj b, const unsigned char* fold) {
    long na = string_length(a), nb = string_length(b);
    long n = na < nb ? na : nb;
    const unsigned char *p = string_bytes(a), *q = string_bytes(b);
    for (long i = 0; i < n; ++i) {
        unsigned x = fold ? fold[p[i]] : p[i], y = fold ? fold[q[i]] : q[i];
        if (x != y) return x < y;
    }
    return na < nb;
}

static Obj string_lt_p(Obj a, Obj b) {
    check_string(a, ERR_ARG1, "string<?");
    check_string(b, ERR_ARG2, "string<?");
    return make_bool(string_less(a, b, nullptr));
}

static Obj string_ci_lt_p(Obj a, Obj b) {
    check_string(a, ERR_ARG1, "string-ci<?");
    check_string(b, ERR_ARG2, "string-ci<?");
    return make_bool(string_less(a, b, upcase_table));
}

// a <= b is not (b < a), checked as that call.
static Obj string_le_p(Obj a, Obj b) { return make_bool(string_lt_p(b, a) == IMM_FALSE); }
static Obj string_ci_le_p(Obj a, Obj b) { return make_bool(string_ci_lt_p(b, a) == IMM_FALSE); }

static const PrimEntry<PK_ARGS1> string_args1[] = {
    {"string?", string_p},
    {"string-length", str_string_length},
    {"list->string", list_to_string},
    {"string-upcase", string_upcase},
    {"string-downcase", string_downcase},
    {"string-foldcase", string_foldcase},
    {"string-null?", string_null_p},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> string_args2[] = {
    {"string-ref", string_ref},
    {"string-split", string_split},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_REST> string_args2_rest[] = {
    {"string=?", chained<string_eq_p>},
    {"string-ci=?", chained<string_ci_eq_p>},
    {"string<?", chained<string_lt_p>},
    {"string-ci<?", chained<string_ci_lt_p>},
    {"string<=?", chained<string_le_p>},
    {"string-ci<=?", chained<string_ci_le_p>},
    {"string>?", chained_swapped<string_lt_p>},         // string<? swapped
    {"string-ci>?", chained_swapped<string_ci_lt_p>},   // string-ci<? swapped
    {"string>=?", chained_swapped<string_le_p>},        // string<=? swapped
    {"string-ci>=?", chained_swapped<string_ci_le_p>},  // string-ci<=? swapped
    {"substring-fill!", substring_fill_x},
    {"substring-move-left!", substring_move_left_x},
    {"substring-move-right!", substring_move_right_x},
    {"string-fill!", string_fill_x},
    {"string-copy!", string_copy_x},
    {"string-map", string_map},
    {"string-for-each", string_for_each},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> string_args2_opt[] = {
    {"make-string", str_make_string},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> string_args3[] = {
    {"substring", substring},
    {"string-set!", string_set_x},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> string_list[] = {
    {"string", list_to_string},  // also list->string
    {"string-append", string_append},
    {"string-copy", string_copy},
    {"string->list", string_to_list},
    {"string-index", string_index},
    {"string-contains", string_contains},
    {"string-join", string_join},
    {"string-prefix?", string_prefix_p},
    {"string-suffix?", string_suffix_p},
    {"string-prefix-ci?", string_prefix_ci_p},
    {"string-suffix-ci?", string_suffix_ci_p},
    {"string-trim", string_trim},
    {"string-trim-right", string_trim_right},
    {"string-trim-both", string_trim_both},
    {"string-pad", string_pad},
    {"string-pad-right", string_pad_right},
    {"string-count", string_count},
    {"string-reverse", string_reverse},
    {"string-tokenize", string_tokenize},
    {nullptr, nullptr},
};

void register_string_primitives() {
    register_primitives(string_args1);
    register_primitives(string_args2);
    register_primitives(string_args2_opt);
    register_primitives(string_args3);
    register_primitives(string_args2_rest);
    register_primitives(string_list);
    string_copy_prim = registered_value("string-copy");
    string_to_list_prim = registered_value("string->list");
}
