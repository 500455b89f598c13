// Number syntax: the integer and flonum writers, the number parser the
// reader hands numeric tokens to, number->string and string->number.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"

char number_buffer[NUMBER_BUFFER_SIZE];

// ---- writing ----

int format_integer(long value, int radix, char* buf) {
    unsigned long mag = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    unsigned long r = static_cast<unsigned long>(radix);
    int n = value < 0 ? 2 : 1;
    for (unsigned long q = mag / r; q != 0; q /= r) ++n;
    buf[n] = 0;
    if (value < 0) buf[0] = '-';
    int i = n;
    do {
        unsigned long d = mag % r;
        buf[--i] = char(d < 10 ? '0' + d : 'a' + d - 10);
        mag /= r;
    } while (i > (value < 0 ? 1 : 0));
    return n;
}

// The shortest digits that read back as x (x finite, positive), into
// digits without a point, and the decimal exponent of the first digit.
static int shortest_digits(double x, char* digits, int* exp10) {
    // If p digits read back as x, so do p + 1: search for the fewest.
    char text[32];
    int lo = 1, hi = 17;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        std::snprintf(text, sizeof text, "%.*e", mid - 1, x);
        if (std::strtod(text, nullptr) == x) hi = mid;
        else lo = mid + 1;
    }
    std::snprintf(text, sizeof text, "%.*e", lo - 1, x);
    int n = 0;
    const char* p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits[n++] = *p;
    *exp10 = std::atoi(p + 1);
    while (n > 1 && digits[n - 1] == '0') --n;
    return n;
}

// Engineering notation: one to three digits before the point, at least one
// after it, and an exponent that is a multiple of 3 (left out when 0). The
// digits are the fewest that read back as the same double.
int format_real(double x, char letter, char* buf) {
    int n = 0;
    if (x == 0.0) {
        buf[0] = '0', buf[1] = '.', buf[2] = '0', buf[3] = 0;
        return 3;
    }
    if (x < 0.0) {
        buf[n++] = '-';
        x = -x;
    } else if (x > 0.0) {
        buf[n++] = '+';
    }
    if (n == 0 || x / 2.0 == x) {  // not a number, or infinite
        buf[n++] = '#', buf[n++] = '.', buf[n++] = '#';
        buf[n] = 0;
        return n;
    }
    char digits[24];
    int e;
    int count = shortest_digits(x, digits, &e);
    int e3 = e - ((e % 3) + 3) % 3;  // rounded down to a multiple of 3
    int whole = e - e3 + 1;          // digits before the point: 1 to 3
    for (int i = 0; i < whole; ++i) buf[n++] = i < count ? digits[i] : '0';
    buf[n++] = '.';
    if (count <= whole) buf[n++] = '0';
    for (int i = whole; i < count; ++i) buf[n++] = digits[i];
    if (e3 != 0) {
        buf[n++] = letter;
        n += format_integer(e3, 10, buf + n);
    }
    buf[n] = 0;
    return n;
}

// R7RS's notation, as guile writes it: the fewest digits that read back,
// placed around the point from 0.001 up to the largest numbers that need
// at most three zeros before the point (always below 1e7), else one digit,
// the point, the rest and an exponent: 3.14, 100.0, 1.0e7, 1.5e-7, -0.0,
// +inf.0, -inf.0, +nan.0 (the sign of a NaN is not written).
int format_real_r7rs(double x, char* buf) {
    if (std::isnan(x)) return std::snprintf(buf, 8, "+nan.0");
    if (std::isinf(x)) return std::snprintf(buf, 8, "%cinf.0", x < 0 ? '-' : '+');
    int n = 0;
    if (std::signbit(x)) {
        buf[n++] = '-';
        x = -x;
    }
    if (x == 0.0) return n + std::snprintf(buf + n, 8, "0.0");
    char digits[24];
    int e;
    int count = shortest_digits(x, digits, &e);
    if (e < -3 || (e >= 7 && e + 1 - count > 3)) {
        buf[n++] = digits[0];
        buf[n++] = '.';
        if (count == 1) buf[n++] = '0';
        for (int i = 1; i < count; ++i) buf[n++] = digits[i];
        buf[n++] = 'e';
        n += format_integer(e, 10, buf + n);
        return n;
    }
    if (e < 0) {
        buf[n++] = '0';
        buf[n++] = '.';
        for (int i = -1; i > e; --i) buf[n++] = '0';
        for (int i = 0; i < count; ++i) buf[n++] = digits[i];
    } else {
        for (int i = 0; i <= e; ++i) buf[n++] = i < count ? digits[i] : '0';
        buf[n++] = '.';
        if (count <= e + 1) buf[n++] = '0';
        for (int i = e + 1; i < count; ++i) buf[n++] = digits[i];
    }
    buf[n] = 0;
    return n;
}

// In R7RS mode a complex number's imaginary part always has its sign:
// 1.0+2.0i, 0.0-1.0i, 1.0+inf.0i.
int format_flonum(Obj x, char* buf) {
    if (r7rs_mode) {
        int n = format_real_r7rs(flonum_value(x), buf);
        if (flonum_kind(x) != FLO_COMPLEX) return n;
        if (!std::signbit(flonum_imag(x)) && !std::isnan(flonum_imag(x)) && !std::isinf(flonum_imag(x))) buf[n++] = '+';
        n += format_real_r7rs(flonum_imag(x), buf + n);
        buf[n++] = 'i';
        buf[n] = 0;
        return n;
    }
    int n = format_real(flonum_value(x), 'e', buf);
    if (flonum_kind(x) != FLO_COMPLEX) return n;
    n += format_real(flonum_imag(x), 'e', buf + n);
    buf[n++] = 'i';
    buf[n] = 0;
    return n;
}

// ---- fixed and exponent notation (format, number->string's precision) ----
// Both round the shortest digits that read back as x, half away from zero,
// so a value rounds as the number it prints as: 0.125 to two places is
// 0.13 and 2.675 is 2.68.

// Writes the sign and the name of a value that is not finite; 0 when x is.
static int special_real(double x, char* buf) {
    if (x != x) return std::snprintf(buf, 8, "+nan.0");
    if (x / 2.0 == x && x != 0.0) return std::snprintf(buf, 8, x < 0 ? "-inf.0" : "+inf.0");
    return 0;
}

// Adds one unit in the last place of the n digits of d; true when it
// carried out of the first (which is then 0).
static bool round_up(char* d, int n) {
    for (int i = n - 1; i >= 0; --i) {
        if (d[i] != '9') {
            ++d[i];
            return false;
        }
        d[i] = '0';
    }
    return true;
}

// The sign of x into buf and the shortest digits of |x| with their
// exponent and count ("0" for zero); returns the length of the sign.
static int sign_and_digits(double x, char* buf, char* digits, int* e, int* count) {
    int n = 0;
    if (std::signbit(x)) buf[n++] = '-';
    x = std::fabs(x);
    *e = 0, *count = 1;
    if (x == 0.0) digits[0] = '0';
    else *count = shortest_digits(x, digits, e);
    return n;
}

int format_fixed(double x, int places, char* buf) {
    if (int n = special_real(x, buf)) return n;
    char digits[24];
    int e, count;
    int n = sign_and_digits(x, buf, digits, &e, &count);
    if (places < 0) places = count - 1 - e > 0 ? count - 1 - e : 1;
    int whole = e >= 0 ? e + 1 : 1;  // digits before the point
    int total = whole + places;
    char out[FORMAT_FIXED_SIZE];
    for (int p = 0; p < total; ++p) {
        int idx = e - whole + 1 + p;  // the digit of this place among digits
        out[p] = idx >= 0 && idx < count ? digits[idx] : '0';
    }
    int cut = e + 1 + places;  // the first digit not written
    bool carry = cut >= 0 && cut < count && digits[cut] >= '5' && round_up(out, total);
    if (carry) buf[n++] = '1';
    std::memcpy(buf + n, out, std::size_t(whole));
    n += whole;
    buf[n++] = '.';
    std::memcpy(buf + n, out + whole, std::size_t(places));
    n += places;
    buf[n] = 0;
    return n;
}

int format_scientific(double x, int places, char* buf) {
    if (int n = special_real(x, buf)) return n;
    char digits[24];
    int e, count;
    int n = sign_and_digits(x, buf, digits, &e, &count);
    if (places < 0) places = count > 1 ? count - 1 : 1;
    char out[FORMAT_MAX_DIGITS + 2];
    for (int p = 0; p <= places; ++p) out[p] = p < count ? digits[p] : '0';
    if (places + 1 < count && digits[places + 1] >= '5' && round_up(out, places + 1)) {
        out[0] = '1';  // 9.99 became 10.0: one more in the exponent
        ++e;
    }
    buf[n++] = out[0];
    buf[n++] = '.';
    std::memcpy(buf + n, out + 1, std::size_t(places));
    n += places;
    n += std::snprintf(buf + n, 8, "e%d", e);
    return n;
}

// ---- parsing ----

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// A fixnum from len bytes of digits in radix with an optional sign, or
// IMM_FALSE. Accumulated negatively so that FIXNUM_MIN reads exactly;
// anything beyond the fixnum range is not an integer here.
static Obj parse_integer(const char* s, long len, int radix) {
    long i = 0;
    bool negative = false;
    if (len >= 2 && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        i = 1;
    }
    if (i >= len) return IMM_FALSE;
    long acc = 0;
    for (; i < len; ++i) {
        int d = digit_value(s[i]);
        if (d >= radix) return IMM_FALSE;
        acc = acc * radix - d;
        if (acc < FIXNUM_MIN) return IMM_FALSE;
    }
    if (!negative) acc = -acc;
    return fixnum_fits(acc) ? make_fixnum(acc) : IMM_FALSE;
}

static bool is_part_end(char c) { return c == '+' || c == '-' || c == 'i' || c == 'I'; }

static bool is_exponent_marker(char c) {
    return c == 'd' || c == 'e' || c == 'f' || c == 'l' || c == 's' || c == 'D' || c == 'E' || c == 'F' ||
           c == 'L' || c == 'S';
}

// The significant digits of a decimal text and the power of ten they are
// scaled by. Past REAL_DIGITS_MAX digits only whether a dropped digit was
// nonzero can still matter (it breaks a tie), so it is kept as one digit.
struct DecimalDigits {
    char digits[REAL_DIGITS_MAX + 2];
    int count;
    long exp10;
    bool sticky;
};

static void add_digit(DecimalDigits& t, int d, bool after_point) {
    if (t.count == 0 && d == 0) {  // a leading zero
        if (after_point) --t.exp10;
        return;
    }
    if (t.count < REAL_DIGITS_MAX) {
        t.digits[t.count++] = char('0' + d);
        if (after_point) --t.exp10;
        return;
    }
    if (d != 0) t.sticky = true;
    if (!after_point) ++t.exp10;
}

// The double nearest to the digits, rounded once by the C library.
static double decimal_value(DecimalDigits& t) {
    if (t.count == 0) return 0.0;
    int n = t.count;
    long e = t.exp10;
    if (t.sticky) t.digits[n++] = '1', --e;
    char text[REAL_DIGITS_MAX + 32];
    std::snprintf(text, sizeof text, "%.*se%ld", n, t.digits, e);
    return std::strtod(text, nullptr);
}

// Digits up to a sign, an i or the end, each into t; false when another
// character comes first or, with need_digit, when there is none.
static bool scan_digit_run(const char* s, long len, long* pos, DecimalDigits& t, bool need_digit) {
    bool any = false;
    for (; *pos < len && !is_part_end(s[*pos]); ++*pos) {
        char c = s[*pos];
        if (c < '0' || c > '9') return false;
        add_digit(t, c - '0', false);
        any = true;
    }
    return any || !need_digit;
}

// Exponent digits up to a sign, an i or the end; none reads as 0. The value
// saturates, which is harmless: such exponents over- or underflow anyway.
static bool scan_exponent(const char* s, long len, long* pos, long* value) {
    long v = 0;
    for (; *pos < len && !is_part_end(s[*pos]); ++*pos) {
        char c = s[*pos];
        if (c < '0' || c > '9') return false;
        if (v < 100000000) v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// An inexact value too large for a double is an arithmetic error; in R7RS
// mode it is the infinity, as an overflow in arithmetic is.
static double finite_or_signal(double v) {
    if (std::isinf(v) && !r7rs_mode) signal_error(IMM_UNDEFINED, ERR_ARITHMETIC, "");
    return v;
}

// +inf.0, -inf.0, +nan.0 or -nan.0 at pos (in either case), which need
// their sign; -nan.0 is the NaN with the sign bit set.
static bool special_real(const char* s, long len, long pos, double* value) {
    if (len - pos < 6 || (s[pos] != '+' && s[pos] != '-') || ((s[pos + 1] | 0x20) != 'i' && (s[pos + 1] | 0x20) != 'n'))
        return false;
    char text[5];
    for (int i = 0; i < 5; ++i) text[i] = char(s[pos + 1 + i] | (s[pos + 1 + i] == '.' ? 0 : 0x20));
    bool inf = std::memcmp(text, "inf.0", 5) == 0;
    if (!inf && std::memcmp(text, "nan.0", 5) != 0) return false;
    double v = inf ? HUGE_VAL : std::nan("");
    *value = s[pos] == '-' ? -v : v;
    return true;
}

// One real part from *pos: a sign, digits (# reads as 0), at most one point,
// then an exponent or a /denominator, stopping before a sign or an i that
// may follow. A part needs a digit. False when the text is no real.
static bool scan_real(const char* s, long len, long* pos, double* value) {
    bool negative = *pos < len && s[*pos] == '-';
    if (special_real(s, len, *pos, value)) {
        *pos += 6;
        return true;
    }
    if (*pos < len && (s[*pos] == '+' || s[*pos] == '-')) ++*pos;
    DecimalDigits t{};
    bool point = false, digits = false;
    for (; *pos < len && !is_part_end(s[*pos]); ++*pos) {
        char c = s[*pos];
        if ((c >= '0' && c <= '9') || c == '#') {
            digits |= c != '#';
            add_digit(t, c == '#' ? 0 : c - '0', point);
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == '/' && !point && digits) {
            ++*pos;
            DecimalDigits d{};
            if (!scan_digit_run(s, len, pos, d, true)) return false;
            double den = decimal_value(d);
            if (den == 0.0) return false;
            double v = decimal_value(t) / den;
            *value = finite_or_signal(negative ? -v : v);
            return true;
        } else if (is_exponent_marker(c) && digits) {
            ++*pos;
            bool minus = false;
            if (len - *pos >= 2 && (s[*pos] == '+' || s[*pos] == '-')) minus = s[(*pos)++] == '-';
            long ex;
            if (!scan_exponent(s, len, pos, &ex)) return false;
            t.exp10 += minus ? -ex : ex;
            break;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    double v = decimal_value(t);
    *value = finite_or_signal(negative ? -v : v);
    return true;
}

static bool is_i(char c) { return c == 'i' || c == 'I'; }

// Where a part starts at pos: a lone sign and i is the imaginary unit
// (unit set to +1 or -1); a sign or digit and then i is no number (false).
static bool part_start(const char* s, long len, long pos, double* unit) {
    *unit = 0.0;
    double special;
    if (len - pos < 2 || !is_i(s[pos + 1]) || special_real(s, len, pos, &special)) return true;
    if (len - pos == 2 && (s[pos] == '+' || s[pos] == '-')) *unit = s[pos] == '-' ? -1.0 : 1.0;
    return *unit != 0.0;
}

// A real, or a rectangular complex: a real part, then an imaginary part
// with its own sign and a final i. +i and -i are numbers; a lone sign,
// point or exponent letter is not. IMM_FALSE when the text is none of
// these. May allocate; signals ERR_ARITHMETIC when the value overflows.
static Obj parse_decimal(const char* s, long len) {
    long pos = 0;
    double unit, re, im;
    if (!part_start(s, len, pos, &unit)) return IMM_FALSE;
    if (unit != 0.0) return make_flonum(0.0, unit);
    if (!scan_real(s, len, &pos, &re)) return IMM_FALSE;
    if (pos == len) return make_flonum(re, 0.0);
    if (is_i(s[pos]) && pos + 1 == len) return make_flonum(0.0, re);
    if (s[pos] != '+' && s[pos] != '-') return IMM_FALSE;
    if (!part_start(s, len, pos, &unit)) return IMM_FALSE;
    if (unit != 0.0) return make_flonum(re, unit);
    if (!scan_real(s, len, &pos, &im)) return IMM_FALSE;
    if (pos + 1 != len || !is_i(s[pos])) return IMM_FALSE;
    return make_flonum(re, im);
}

// R7RS mode: integers of any size and fractions n/d in every radix are
// exact, #e gives the exact value of a decimal, and #i makes any of them
// inexact.
static Obj parse_number_r7rs(const char* s, long len, int radix, int exactness) {
    Obj r = parse_integer(s, len, radix);
    if (r == IMM_FALSE) r = parse_exact_integer(s, len, radix);
    if (r == IMM_FALSE) r = parse_exact_ratio(s, len, radix);
    if (r == IMM_FALSE && radix == 10) {
        if (exactness == 1) return parse_exact_decimal(s, len);
        return parse_decimal(s, len);
    }
    if (r != IMM_FALSE && exactness == 2) return make_flonum(exact_to_double(r), 0.0);
    return r;
}

Obj parse_number(const char* s, long len, int radix) {
    if (len == 0 || (len == 1 && (s[0] == '+' || s[0] == '-'))) return IMM_FALSE;
    int exactness = 0;  // 1 exact, 2 inexact requested
    while (len >= 3 && s[0] == '#') {
        switch (s[1]) {
        case 'b': case 'B': radix = 2; break;
        case 'o': case 'O': radix = 8; break;
        case 'd': case 'D': radix = 10; break;
        case 'x': case 'X': radix = 16; break;
        case 'e': case 'E': exactness = 1; break;
        case 'i': case 'I': exactness = 2; break;
        default: break;
        }
        s += 2;
        len -= 2;
    }
    if (r7rs_mode) return parse_number_r7rs(s, len, radix, exactness);
    if (exactness == 1) return parse_integer(s, len, radix);
    if (exactness == 2) return parse_decimal(s, len);
    Obj r = parse_integer(s, len, radix);
    if (r == IMM_FALSE && radix == 10) r = parse_decimal(s, len);
    return r;
}

// ---- primitives ----

static Obj number_to_string(Obj x, Obj radix) {
    if (radix == IMM_UNDEFINED) radix = make_fixnum(10);
    check_fixnum(radix, ERR_ARG2, "number->string");
    int n;
    if (is_fixnum(x)) {
        long r = fixnum_value(radix);
        if (r < 2 || r > 36) signal_error(radix, ERR_ARG2, "number->string");
        n = format_integer(fixnum_value(x), int(r), number_buffer);
    } else if (is_exact_number(x)) {
        long r = fixnum_value(radix), len;
        if (r < 2 || r > 36) signal_error(radix, ERR_ARG2, "number->string");
        const char* text = exact_text(x, int(r), &len);
        return make_string_from(text, len);
    } else if (is_flonum(x)) {
        n = format_flonum(x, number_buffer);
    } else {
        signal_error(x, ERR_ARG1, "number->string");
    }
    return make_string_from(number_buffer, n);
}

// Refused argument counts are reported as the evaluator reports them.
static Obj number_to_string_prim = 0;

// (number->string z [radix [places]]): with places, a real number made
// inexact and written in fixed notation with that many digits after the
// point, rounded as format's ~F rounds; the radix must then be 10.
static Obj number_to_string_args(Obj args) {
    long n = 0;
    for (Obj l = args; is_pair(l) && n <= 3; l = cdr(l)) ++n;
    if (n < 1 || n > 3) signal_eval_error(IMM_EMPTY_LIST, IMM_EMPTY_LIST, number_to_string_prim, ERR_WRONG_NUM_ARGS, "");
    Obj x = car(args);
    Obj radix = n > 1 ? car(cdr(args)) : IMM_UNDEFINED;
    if (n < 3) return number_to_string(x, radix);
    Obj places = car(cdr(cdr(args)));
    if (radix != make_fixnum(10)) signal_error(radix, ERR_ARG2, "number->string");
    if (!is_fixnum(places)) signal_error(places, ERR_ARG3, "number->string");
    if (fixnum_value(places) < 0 || fixnum_value(places) > FORMAT_MAX_DIGITS) signal_error(places, ERR_OUT_OF_RANGE, "number->string");
    if (!is_fixnum(x) && !is_real_flonum(x) && !is_exact_number(x)) signal_error(x, ERR_ARG1, "number->string");
    double v = is_fixnum(x) ? double(fixnum_value(x)) : is_flonum(x) ? flonum_value(x) : exact_to_double(x);
    char buf[FORMAT_FIXED_SIZE];
    int len = format_fixed(v, int(fixnum_value(places)), buf);
    return make_string_from(buf, len);
}

static Obj string_to_number(Obj s, Obj radix) {
    if (radix == IMM_UNDEFINED) radix = make_fixnum(10);
    check_fixnum(radix, ERR_ARG2, "string->number");
    check_string(s, ERR_ARG1, "string->number");
    long r = fixnum_value(radix);
    Obj v = parse_number(string_chars(s), string_length(s), int(r));
    keep_alive(s);
    return v;
}

static const PrimEntry<PK_ARGS2_OPT> syntax_opt[] = {
    {"string->number", string_to_number},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> syntax_list[] = {
    {"number->string", number_to_string_args},
    {nullptr, nullptr},
};

void register_syntax_primitives() {
    register_primitives(syntax_opt);
    register_primitives(syntax_list);
    number_to_string_prim = symbol_value(intern("number->string", 14));
}
