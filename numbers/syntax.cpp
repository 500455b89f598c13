// Number syntax: the integer and flonum writers, the number parser the
// reader hands numeric tokens to, number->string and string->number.
#include <cmath>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "internal.h"

int double_mantissa_bits = 53;
int single_mantissa_bits = 24;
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

// Adds one unit in the last written digit of buf[start..end), carrying
// through the point; a carry out of the first digit inserts a 1.
static int round_up_digits(char* buf, int start, int end) {
    for (int i = end - 1; i >= start; --i) {
        if (buf[i] == '.') continue;
        if (buf[i] != '9') {
            ++buf[i];
            return end;
        }
        buf[i] = '0';
    }
    for (int i = end; i > start; --i) buf[i] = buf[i - 1];
    buf[start] = '1';
    return end + 1;
}

// Engineering notation: one to three digits before the point, the exponent a
// multiple of 3, digits stopping once the rest is within the tolerance of
// width mantissa bits. Every step rounds to double, as the digits depend on it.
int format_real(double x, int width, char letter, char* buf) {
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
    int e = 0;
    while (x >= 1000.0) {
        x /= 1000.0;
        ++e;
    }
    while (x < 1.0) {
        x *= 1000.0;
        --e;
    }
    double i = std::floor(x);
    int start = n;
    n += format_integer(long(i), 10, buf + n);
    buf[n++] = '.';
    double t = std::pow(2.0, -std::floor(double(width) - 1.0 - std::log(x) / std::log(2.0))) / 2.0;
    double f = x - i;
    for (;;) {
        f *= 10.0;
        double d = std::floor(f);
        f -= d;
        t *= 10.0;
        buf[n++] = char('0' + int(d));
        if (f < t || 1.0 - t < f) break;
    }
    if (f >= 0.5) n = round_up_digits(buf, start, n);
    if (e != 0) {
        buf[n++] = letter;
        n += format_integer(3L * e, 10, buf + n);
    }
    buf[n] = 0;
    return n;
}

int format_flonum(Obj x, char* buf) {
    if (flonum_kind(x) == FLO_SINGLE) return format_real(flonum_value(x), single_mantissa_bits, 'e', buf);
    int n = format_real(flonum_value(x), double_mantissa_bits, 'e', buf);
    if (flonum_kind(x) != FLO_COMPLEX) return n;
    n += format_real(flonum_imag(x), double_mantissa_bits, 'e', buf + n);
    buf[n++] = 'i';
    buf[n] = 0;
    return n;
}

// ---- parsing ----

static int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Accumulated negatively so that FIXNUM_MIN reads exactly; anything beyond
// the fixnum range is not an integer here.
Obj parse_integer(const char* s, long len, int radix) {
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

// Decimal digits up to a sign, an i or the end, into *value; false when
// another character comes first. *value saturates, which is harmless: such
// exponents already overflow or underflow the value.
static bool scan_digits(const char* s, long len, long* pos, long* value) {
    long v = 0;
    for (; *pos < len && !is_part_end(s[*pos]); ++*pos) {
        char c = s[*pos];
        if (c < '0' || c > '9') return false;
        if (v < 100000000) v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// sum * 10^-n by repeated division or multiplication by ten;
// a value that reached 0 or infinity stops early (the flags keep an overflow).
static double scale_by_ten(double sum, long n) {
    for (; n > 0 && sum != 0.0; --n) sum /= 10.0;
    for (; n < 0 && sum != 0.0 && !std::isinf(sum); ++n) sum *= 10.0;
    return sum;
}

// A rational denominator read into a double: digits past 1e300 count as
// extra divisions by ten, so long denominators still give the right value.
static bool scan_denominator(const char* s, long len, long* pos, double* den, long* extra) {
    double d = 0.0;
    long more = 0;
    bool any = false;
    for (; *pos < len && !is_part_end(s[*pos]); ++*pos) {
        char c = s[*pos];
        if (c < '0' || c > '9') return false;
        if (d < 1e300) d = d * 10.0 + (c - '0');
        else ++more;
        any = true;
    }
    *den = d;
    *extra = more;
    return any;
}

// One real part, optionally followed by an imaginary part with its own sign
// and a final i. A part needs a digit: a lone sign, point or exponent letter
// is not a number, while +i and -i are.
Obj parse_decimal(const char* s, long len) {
    double re = 0.0;
    bool second = false;
    long pos = 0;
    fp_clear();
    for (;;) {
        long part = pos;
        if (len - part >= 2 && (s[part + 1] == 'i' || s[part + 1] == 'I')) {
            if (len - part == 2 && (s[part] == '+' || s[part] == '-')) {
                fp_check(re, 0.0);
                return make_flonum(re, s[part] == '-' ? -1.0 : 1.0);
            }
            return IMM_FALSE;
        }
        bool negative = pos < len && s[pos] == '-';
        if (pos < len && (s[pos] == '+' || s[pos] == '-')) ++pos;
        double sum = 0.0;
        long n = 0;           // power of ten to divide by (multiply when negative)
        bool scaled = false;  // a point or an exponent was seen
        bool digits = false;
        for (;;) {
            if (pos == len) {
                if (!digits || second) return IMM_FALSE;
                sum = scale_by_ten(sum, n);
                if (negative) sum = -sum;
                fp_check(sum, 0.0);
                return make_flonum(sum, 0.0);
            }
            char c = s[pos++];
            if ((c >= '0' && c <= '9') || c == '#') {
                if (c != '#') digits = true;
                if (sum < 1e300) {
                    sum = sum * 10.0 + (c == '#' ? 0 : c - '0');
                    if (scaled) ++n;
                } else if (!scaled) {
                    --n;  // too many digits to matter: a factor of ten
                }
            } else if (c == '.') {
                if (scaled) return IMM_FALSE;
                scaled = true;
            } else if (c == '/') {
                double den;
                long extra;
                if (scaled || !digits || !scan_denominator(s, len, &pos, &den, &extra) || den == 0.0) return IMM_FALSE;
                sum = scale_by_ten(sum / den, extra);
            } else if (c == 'd' || c == 'e' || c == 'f' || c == 'l' || c == 's' || c == 'D' || c == 'E' || c == 'F' ||
                       c == 'L' || c == 'S') {
                bool minus = false;
                if (len - pos >= 2 && (s[pos] == '+' || s[pos] == '-')) minus = s[pos++] == '-';
                long ex;
                if (!digits || !scan_digits(s, len, &pos, &ex)) return IMM_FALSE;
                n -= minus ? -ex : ex;
                scaled = true;
                if (n < 0) {
                    sum = scale_by_ten(sum, n);
                    n = 0;
                }
            } else if (c == '+' || c == '-') {
                if (!digits || second) return IMM_FALSE;
                sum = scale_by_ten(sum, n);
                re = negative ? -sum : sum;
                second = true;
                --pos;
                break;
            } else if (c == 'i' || c == 'I') {
                if (pos != len || !digits) return IMM_FALSE;
                sum = scale_by_ten(sum, n);
                double im = negative ? -sum : sum;
                fp_check(re, im);
                return make_flonum(re, im);
            } else {
                return IMM_FALSE;
            }
        }
    }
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
    if (exactness == 1) return parse_integer(s, len, radix);
    if (exactness == 2) return parse_decimal(s, len);
    Obj r = parse_integer(s, len, radix);
    if (r == IMM_FALSE && radix == 10) r = parse_decimal(s, len);
    return r;
}

// ---- primitives ----

static Obj number_to_string(Obj x, Obj radix) {
    if (radix == IMM_UNDEFINED) radix = make_fixnum(10);
    if (!is_fixnum(radix)) signal_error(radix, ERR_ARG2, "number->string");
    int n;
    if (is_fixnum(x)) {
        long r = fixnum_value(radix);
        if (r < 2 || r > 36) signal_error(radix, ERR_ARG2, "number->string");
        n = format_integer(fixnum_value(x), int(r), number_buffer);
    } else if (is_flonum(x)) {
        n = format_flonum(x, number_buffer);
    } else {
        signal_error(x, ERR_ARG1, "number->string");
    }
    return make_string_from(number_buffer, n);
}

static Obj string_to_number(Obj s, Obj radix) {
    if (radix == IMM_UNDEFINED) radix = make_fixnum(10);
    if (!is_fixnum(radix)) signal_error(radix, ERR_ARG2, "string->number");
    if (!is_string(s)) signal_error(s, ERR_ARG1, "string->number");
    long r = fixnum_value(radix);
    Obj v = parse_number(string_chars(s), string_length(s), int(r));
    keep_alive(s);
    return v;
}

static const PrimEntry<PK_ARGS2_OPT> syntax_opt[] = {
    {"number->string", number_to_string},
    {"string->number", string_to_number},
    {nullptr, nullptr},
};

void register_syntax_primitives() { register_primitives(syntax_opt); }
