// Characters: one canonical immediate per code 0..255, so eq? works on
// them. Case is only that of the 26 English letters (the case tables);
// the classes are ASCII's and hold for no code from 128 up.
#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"


// Implements the character procedures on byte codes. A routine takes its operands through
// check_char, which yields the code, then compares it, classifies it by range or maps it through a
// case table. The two case tables are shared with strings, the reader and hash tables, and
// init_case_tables must have filled them before case is folded. The two primitive tables at the
// end bind Scheme names to the routines, with the "greater" names reusing the "less" routines with
// operands exchanged.
unsigned char upcase_table[256];
unsigned char downcase_table[256];

// Starts from the identity map, then overwrites just the letters, so digits, punctuation and codes
// from 128 up map to themselves. For example, upcase_table[97] becomes 65, while upcase_table[65]
// stays 65. Until this has run both tables are all zero, and every two characters would match
// under char-ci=?.
void init_case_tables() {
    for (int i = 0; i < 256; ++i) upcase_table[i] = downcase_table[i] = static_cast<unsigned char>(i);
    const char* lower = "abcdefghijklmnopqrstuvwxyz";
    const char* upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < 26; ++i) {
        upcase_table[static_cast<unsigned char>(lower[i])] = static_cast<unsigned char>(upper[i]);
        downcase_table[static_cast<unsigned char>(upper[i])] = static_cast<unsigned char>(lower[i]);
    }
}

static Obj char_p(Obj x) { return make_bool(is_char(x)); }

// ---- comparison ----

static Obj char_lt_p(Obj a, Obj b) {
    // The first operand is checked first, so when both are wrong the error is about argument 1.
    unsigned x = check_char(a, ERR_ARG1, "char<?");
    unsigned y = check_char(b, ERR_ARG2, "char<?");
    return make_bool(x < y);
}

static Obj char_le_p(Obj a, Obj b) {
    unsigned x = check_char(a, ERR_ARG1, "char<=?");
    unsigned y = check_char(b, ERR_ARG2, "char<=?");
    return make_bool(!(y < x));
}

static Obj char_ci_eq_p(Obj a, Obj b) {
    unsigned x = check_char(a, ERR_ARG1, "char-ci=?");
    unsigned y = check_char(b, ERR_ARG2, "char-ci=?");
    return make_bool(upcase_table[x] == upcase_table[y]);
}

// Folding upward decides where letters sort against the six codes between Z and a. For a and
// underscore this compares 65 with 95 and gives #t; folding downward would compare 97 with 95 and
// give #f.
static Obj char_ci_lt_p(Obj a, Obj b) {
    unsigned x = check_char(a, ERR_ARG1, "char-ci<?");
    unsigned y = check_char(b, ERR_ARG2, "char-ci<?");
    return make_bool(upcase_table[x] < upcase_table[y]);
}

static Obj char_ci_le_p(Obj a, Obj b) {
    unsigned x = check_char(a, ERR_ARG1, "char-ci<=?");
    unsigned y = check_char(b, ERR_ARG2, "char-ci<=?");
    return make_bool(!(upcase_table[y] < upcase_table[x]));
}

// ---- classification ----

static bool is_upper(unsigned c) { return c >= 'A' && c <= 'Z'; }
static bool is_lower(unsigned c) { return c >= 'a' && c <= 'z'; }

static Obj char_alphabetic_p(Obj x) {
    unsigned c = check_char(x, ERR_ARG1, "char-alphabetic?");
    return make_bool(is_upper(c) || is_lower(c));
}

static Obj char_numeric_p(Obj x) {
    unsigned c = check_char(x, ERR_ARG1, "char-numeric?");
    return make_bool(c >= '0' && c <= '9');
}

// Tab, newline, vertical tab, form feed, carriage return and space.
static Obj char_whitespace_p(Obj x) {
    unsigned c = check_char(x, ERR_ARG1, "char-whitespace?");
    return make_bool((c >= 9 && c <= 13) || c == ' ');
}

static Obj char_upper_case_p(Obj x) { return make_bool(is_upper(check_char(x, ERR_ARG1, "char-upper-case?"))); }
static Obj char_lower_case_p(Obj x) { return make_bool(is_lower(check_char(x, ERR_ARG1, "char-lower-case?"))); }

// ---- conversion ----

static Obj char_to_integer(Obj x) { return make_fixnum(long(check_char(x, ERR_ARG1, "char->integer"))); }

// The bound is char-code-limit's current value, but never above 256: a
// character word holds one byte. A value that is not a fixnum is ignored.
static Obj integer_to_char(Obj k) {
    check_fixnum(k, ERR_ARG1, "integer->char");
    long limit = 256;
    Obj v = symbol_value(char_code_limit_symbol);
    // The variable can only lower the bound: at 128, code 200 is refused, while at 300 the bound
    // stays 256. Zero or a negative value refuses every code.
    if (is_fixnum(v) && fixnum_value(v) < limit) limit = fixnum_value(v);
    long n = fixnum_value(k);
    // Tested while still a signed long, because -1 converted to unsigned would be a huge code.
    if (n < 0 || n >= limit) signal_error(k, ERR_OUT_OF_RANGE, "integer->char");
    return make_char(unsigned(n));
}

static Obj char_upcase(Obj x) { return make_char(upcase_table[check_char(x, ERR_ARG1, "char-upcase")]); }
static Obj char_downcase(Obj x) { return make_char(downcase_table[check_char(x, ERR_ARG1, "char-downcase")]); }
// Folds downward through the same table as char-downcase, whereas the char-ci comparisons fold
// upward; both agree on which characters are equal.
static Obj char_foldcase(Obj c) { return make_char(downcase_table[check_char(c, ERR_ARG1, "char-foldcase")]); }

static Obj digit_value(Obj c) {
    unsigned d = check_char(c, ERR_ARG1, "digit-value");
    // Digit codes are consecutive, so 7 gives 55 - 48 = 7. The digit 0 gives the fixnum 0,
    // distinct from the #f for non-digits.
    return d >= '0' && d <= '9' ? make_fixnum(long(d - '0')) : IMM_FALSE;
}

static const PrimEntry<PK_ARGS1> char_args1[] = {
    {"char?", char_p},
    {"char-alphabetic?", char_alphabetic_p},
    {"char-numeric?", char_numeric_p},
    {"char-whitespace?", char_whitespace_p},
    {"char-upper-case?", char_upper_case_p},
    {"char-lower-case?", char_lower_case_p},
    {"char->integer", char_to_integer},
    {"integer->char", integer_to_char},
    {"char-upcase", char_upcase},
    {"char-downcase", char_downcase},
    {"char-foldcase", char_foldcase},
    {"digit-value", digit_value},
    {nullptr, nullptr},
};

// Exchanging operands suffices because a > b is b < a: for b and a, char_lt_p tests 97 < 98.
static const PrimEntry<PK_ARGS2_REST> char_args2_rest[] = {
    {"char=?", chained<eq_p>},  // the routine of eq?
    {"char<?", chained<char_lt_p>},
    {"char<=?", chained<char_le_p>},
    {"char-ci=?", chained<char_ci_eq_p>},
    {"char-ci<?", chained<char_ci_lt_p>},
    {"char-ci<=?", chained<char_ci_le_p>},
    {"char>?", chained_swapped<char_lt_p>},         // char<? swapped
    {"char>=?", chained_swapped<char_le_p>},        // char<=? swapped
    {"char-ci>?", chained_swapped<char_ci_lt_p>},   // char-ci<? swapped
    {"char-ci>=?", chained_swapped<char_ci_le_p>},  // char-ci<=? swapped
    {nullptr, nullptr},
};

// Only registers the procedures; filling the case tables is a separate start-up step.
void register_char_primitives() {
    register_primitives(char_args1);
    register_primitives(char_args2_rest);
}
