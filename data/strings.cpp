// Strings: mutable byte blocks of known length, so a 0 byte is an ordinary
// character. Results of length 0 are the shared empty string, except from
// string-copy. Every operation is a flat loop over the bytes; the raw byte
// pointers are taken again after anything that may allocate.
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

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
    long n = list_length(list);
    if (n < 0) signal_error(list, ERR_ARG1, "string");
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
        if (!is_pair(l)) signal_error(l, ERR_ARG1, "string-append");
        total += string_length(check_string(car(l), ERR_ARG1, "string-append"));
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

// ---- substring filling and moving ----

static Obj substring_fill_x(Obj s, Obj start, Obj rest) {
    const char* name = "substring-fill!";
    if (list_length(rest) != 2) signal_error(rest, ERR_WRONG_NUM_ARGS, name);
    Obj end = car(rest), ch = car(cdr(rest));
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
    if (list_length(rest) != 3) signal_error(rest, ERR_WRONG_NUM_ARGS, name);
    Obj end1 = car(rest), s2 = car(cdr(rest)), start2 = car(cdr(cdr(rest)));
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
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> string_args2[] = {
    {"string-ref", string_ref},
    {nullptr, nullptr},
};

// More than two strings are compared a pair at a time, each pair by the
// routine of two, so two arguments give the reports they always gave.
template <Obj (*pair)(Obj, Obj)> static Obj chain(Obj a, Obj b, Obj rest) {
    return compare_chain(pair, false, a, b, rest);
}
template <Obj (*pair)(Obj, Obj)> static Obj chain_swapped(Obj a, Obj b, Obj rest) {
    return compare_chain(pair, true, a, b, rest);
}

static const PrimEntry<PK_ARGS2_REST> string_args2_rest[] = {
    {"string=?", chain<string_eq_p>},
    {"string-ci=?", chain<string_ci_eq_p>},
    {"string<?", chain<string_lt_p>},
    {"string-ci<?", chain<string_ci_lt_p>},
    {"string<=?", chain<string_le_p>},
    {"string-ci<=?", chain<string_ci_le_p>},
    {"string>?", chain_swapped<string_lt_p>},         // string<? swapped
    {"string-ci>?", chain_swapped<string_ci_lt_p>},   // string-ci<? swapped
    {"string>=?", chain_swapped<string_le_p>},        // string<=? swapped
    {"string-ci>=?", chain_swapped<string_ci_le_p>},  // string-ci<=? swapped
    {"substring-fill!", substring_fill_x},
    {"substring-move-left!", substring_move_left_x},
    {"substring-move-right!", substring_move_right_x},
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
    {nullptr, nullptr},
};

void register_string_primitives() {
    register_primitives(string_args1);
    register_primitives(string_args2);
    register_primitives(string_args2_opt);
    register_primitives(string_args3);
    register_primitives(string_args2_rest);
    register_primitives(string_list);
}
