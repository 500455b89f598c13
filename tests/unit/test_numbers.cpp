// Number writers, the number parser and the flonum kinds: the digits users
// see and the cell layout that Scheme cannot show.
#include <gtest/gtest.h>

#include "test_heap.h"
#include <pthread.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "io/io.h"
#include "numbers/internal.h"
#include "numbers/numbers.h"
#include "storage/internal.h"
#include "storage/storage.h"
#include "toplevel/toplevel.h"

namespace {

// The formatter gives back only a length, so the terminating zero is added here. The text lives in
// one static buffer and lasts until the next call, so compare it at once and do not hold two
// results together.
const char* text_of_integer(long v, int radix) {
    static char buf[NUMBER_BUFFER_SIZE];
    int n = format_integer(v, radix, buf);
    buf[n] = 0;
    return buf;
}

const char* text_of_real(double x) {
    static char buf[NUMBER_BUFFER_SIZE];
    int n = format_real(x, 'e', buf);
    // The bound is reached by -22.250738585072014e-309: a sign, 17 digits, a point, and e-309 make
    // 1 + 17 + 1 + 5 = 24.
    EXPECT_LT(n, 25) << "a real takes at most 24 characters";
    buf[n] = 0;
    return buf;
}

// Writes into number_buffer, the global buffer, so a second call overwrites the first text. Unlike
// text_of_real it takes a flonum cell, so it also covers complex values and follows r7rs_mode.
const char* text_of_flonum(Obj x) {
    int n = format_flonum(x, number_buffer);
    number_buffer[n] = 0;
    return number_buffer;
}

// Gives IMM_FALSE when the text is no number. A result may need a fresh cell, so the tests that
// use this call ensure_heap first.
Obj parse(const char* text, int radix = 10) { return parse_number(text, long(std::strlen(text)), radix); }

// Needs no heap, since both the value and the text are plain C data. The last row is the longest:
// FIXNUM_MIN is -2^29, which takes a sign and 30 binary digits.
TEST(NumberFormatInteger, DigitsInEveryRadix) {
    struct Row { long value; int radix; const char* text; };
    const Row rows[] = {
        {255, 16, "ff"},       {-255, 16, "-ff"},     {5, 2, "101"},
        {0, 10, "0"},          {0, 2, "0"},           {-7, 10, "-7"},
        {35, 36, "z"},         {36, 36, "10"},        {FIXNUM_MAX, 10, "536870911"},
        {FIXNUM_MIN, 10, "-536870912"},
        {FIXNUM_MIN, 2, "-100000000000000000000000000000"},
    };
    for (const Row& r : rows) EXPECT_STREQ(text_of_integer(r.value, r.radix), r.text) << r.value << " radix " << r.radix;
}

// The exponent is a multiple of three, left out when it is zero, and one to three digits stand
// before the point. So 65536 becomes 65.536 times 10^3, and 0.5 becomes 500.0e-3 rather than
// 5.0e-1. Values above zero carry a plus sign.
TEST(NumberFormatReal, EngineeringNotation) {
    struct Row { double value; const char* text; };
    const Row rows[] = {
        {1.5, "+1.5"},
        {-2.5, "-2.5"},
        {2.0, "+2.0"},
        {100.0, "+100.0"},
        {1000.0, "+1.0e3"},
        {65536.0, "+65.536e3"},
        {1e10, "+10.0e9"},
        {0.5, "+500.0e-3"},
        {0.1, "+100.0e-3"},
        {0.001, "+1.0e-3"},
        {123.456, "+123.456"},
        {0.0, "0.0"},
        {-0.0, "0.0"},  // zero has no sign
        {-0.75, "-750.0e-3"},
        {1.0 / 3.0, "+333.3333333333333e-3"},
        {1.9999999999999998, "+1.9999999999999998"},  // not rounded up to 2
        {1e300, "+1.0e300"},
        {5e-324, "+5.0e-324"},
        {DBL_MAX, "+179.76931348623157e306"},  // 17 digits and a 3-digit exponent
        {-2.2250738585072014e-308, "-22.250738585072014e-309"},
        {536870912.0, "+536.870912e6"},
        {1e21, "+1.0e21"},
        {123456789012.0, "+123.456789012e9"},
        {std::numeric_limits<double>::infinity(), "+#.#"},
        {-std::numeric_limits<double>::infinity(), "-#.#"},
        {std::numeric_limits<double>::quiet_NaN(), "#.#"},
    };
    for (const Row& r : rows) EXPECT_STREQ(text_of_real(r.value), r.text) << r.value;
}

// The text of x read back, bit for bit, through the reader's number parser.
bool reads_back(double x) {
    char buf[NUMBER_BUFFER_SIZE];
    int n = format_real(x, 'e', buf);
    // The parser is given the length, so buf needs no terminating zero.
    Obj back = parse_number(buf, n, 10);
    // A text that came back as a fixnum would fail here too, so even whole values must be written
    // with a point, as 2.0 is.
    if (!is_flonum(back)) return false;
    double y = flonum_value(back);
    // The bits are compared because == would hide a wrong sign of zero. Zero is then let through
    // by hand, since -0.0 is written as plain 0.0 in this notation and its sign cannot return.
    return std::memcmp(&x, &y, sizeof x) == 0 || (x == 0.0 && y == 0.0);
}

TEST(NumberFormatReal, EveryDoubleReadsBack) {
    ensure_heap();
    // A fixed seed, so a failing value turns up again on the next run. It must not be zero,
    // because the shifts and exclusive-ors below would then give zero for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    int failures = 0;
    for (int i = 0; i < 100000; ++i) {
        // One xorshift step. Its 64 bits are taken directly as a double, which spreads the samples
        // over all exponents, subnormals included, instead of crowding them into one range.
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        double x;
        std::memcpy(&x, &state, sizeof x);
        if (!std::isfinite(x)) continue;
        // The count rises only when the round trip fails, and only the first four failures are
        // reported, so a broken writer does not flood the log.
        if (!reads_back(x) && ++failures < 5) ADD_FAILURE() << "no round trip for " << x;
        // Each round trip leaves a dead flonum behind. Collecting here is harmless to the test, as
        // no Obj is held from one round to the next.
        if ((i & 1023) == 0) gc_collect();
    }
    // From 2^-1074, the smallest subnormal, to 2^1023, the largest power of two a double holds.
    // The failure count carries on from the random loop, so the limit of nine reports covers both
    // loops together.
    for (int e = -1074; e <= 1023; ++e)
        if (!reads_back(std::ldexp(1.0, e)) && ++failures < 10) ADD_FAILURE() << "no round trip for 2^" << e;
    // Catches the failures whose messages were held back above.
    EXPECT_EQ(failures, 0);
}

// R7RS mode for the length of a test.
struct R7rsMode {
    R7rsMode() { r7rs_mode = true; }
    // Sets the mode to false rather than to what it was before, so guards must not be nested: the
    // inner one would end the mode for the outer one as well.
    ~R7rsMode() { r7rs_mode = false; }
};

// The mode is on only while the text is made. The pointer outlives the guard because the text
// already stands in number_buffer.
const char* text_in_r7rs_mode(Obj x) {
    R7rsMode mode;
    return text_of_flonum(x);
}

TEST(NumberFormatR7rs, GuilesNotation) {
    ensure_heap();
    struct Row { double re, im; const char* text; };
    const Row rows[] = {
        {3.14, 0, "3.14"}, {0.1, 0, "0.1"}, {100.0, 0, "100.0"}, {-0.0, 0, "-0.0"}, {0.0, 0, "0.0"},
        {1e21, 0, "1.0e21"}, {1.5e-7, 0, "1.5e-7"}, {1e-4, 0, "1.0e-4"}, {0.001, 0, "0.001"},
        {1234000.0, 0, "1234000.0"}, {1e7, 0, "1.0e7"}, {12345678.0, 0, "12345678.0"},
        {1.234e7, 0, "1.234e7"}, {123456789.0, 0, "123456789.0"}, {1152921504606846976.0, 0, "1152921504606847000.0"},
        {1.2345678901234568e20, 0, "1.2345678901234568e20"}, {5e-324, 0, "5.0e-324"},
        {1.7976931348623157e308, 0, "1.7976931348623157e308"}, {1.0 / 3, 0, "0.3333333333333333"},
        {-2.5, 0, "-2.5"}, {0.000123, 0, "1.23e-4"}, {HUGE_VAL, 0, "+inf.0"}, {-HUGE_VAL, 0, "-inf.0"},
        {std::nan(""), 0, "+nan.0"}, {-std::nan(""), 0, "+nan.0"}, {1.0, 2.0, "1.0+2.0i"},
        {1.0, -2.0, "1.0-2.0i"}, {0.0, 1.0, "0.0+1.0i"}, {1.0, HUGE_VAL, "1.0+inf.0i"},
        {std::nan(""), 1.0, "+nan.0+1.0i"}, {-1e300, -0.0 - 1e-300, "-1.0e300-1.0e-300i"},
    };
    for (const Row& r : rows) EXPECT_STREQ(text_in_r7rs_mode(make_flonum(r.re, r.im)), r.text) << r.re;
    // Run after the loop, this also shows that the guard has switched the mode off again.
    EXPECT_STREQ(text_of_flonum(make_flonum(HUGE_VAL, 0.0)), "+#.#") << "the dialect's own form";
}

// 100,000 random doubles, every power of two and the special values, written
// in R7RS mode and read back in it, bit for bit (NaN as the one NaN that
// +nan.0 reads as).
TEST(NumberFormatR7rs, EveryDoubleReadsBackBitForBit) {
    ensure_heap();
    // Held for the whole test, because the parser must be in the same mode as the writer to read
    // forms such as +inf.0.
    R7rsMode mode;
    // Hides the function of the same name above. This one goes through a flonum cell and makes no
    // exception for zero, since -0.0 is written with its sign in this mode.
    auto reads_back = [](double x) {
        char buf[NUMBER_BUFFER_SIZE];
        Obj f = make_flonum(x, 0.0);
        int n = format_flonum(f, buf);
        Obj back = parse_number(buf, n, 10);
        if (!is_flonum(back)) return false;
        double y = flonum_value(back);
        return std::memcmp(&x, &y, sizeof x) == 0;
    };
    std::uint64_t state = 0x2545F4914F6CDD1Du;
    int failures = 0, tried = 0;
    while (tried < 100000) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        double x;
        std::memcpy(&x, &state, sizeof x);
        // A random NaN may carry payload bits that +nan.0 cannot express. Skipping comes before
        // the count, so 100,000 values are really tried; infinities stay in.
        if (std::isnan(x)) continue;
        ++tried;
        if (!reads_back(x) && ++failures < 5) ADD_FAILURE() << "no round trip for " << x;
        if ((tried & 1023) == 0) gc_collect();
    }
    for (int e = -1074; e <= 1023; ++e)
        if (!reads_back(std::ldexp(1.0, e)) && ++failures < 10) ADD_FAILURE() << "no round trip for 2^" << e;
    // Both zeros, the ends of the range, and values where the notation changes (1e7, 1e-4, 0.001).
    // The last literal is 2^53 + 1, which no double holds, so it is rounded to 9007199254740992
    // before the test sees it.
    const double specials[] = {0.0, -0.0, HUGE_VAL, -HUGE_VAL, std::nan(""), DBL_MIN, -DBL_MIN, DBL_MAX,
                               -DBL_MAX, 5e-324, -5e-324, DBL_EPSILON, 1e7, 1e-4, 0.001, 9007199254740993.0};
    // The comma makes the count part of the same if, so both happen only on failure. There is no
    // limit on the reports here.
    for (double x : specials)
        if (!reads_back(x)) ADD_FAILURE() << "no round trip for the special " << x, ++failures;
    EXPECT_EQ(failures, 0);
}

// The single nearest to 1.1 is about 1.1000000238, and it is written with the digits that identify
// it as a double, so it does not show as 1.1. In a complex number the sign of the imaginary part
// joins the two parts, which is why it is written even after an unsigned 0.0.
TEST(NumberFormatFlonum, EveryKindShortestDigitsComplexAddsI) {
    ensure_heap();
    EXPECT_STREQ(text_of_flonum(make_flonum(double(1.1f), 0.0)), "+1.100000023841858");  // a single's own digits
    EXPECT_STREQ(text_of_flonum(make_flonum(1.1, 0.0)), "+1.1");
    EXPECT_STREQ(text_of_flonum(make_flonum(0.5, 0.0)), "+500.0e-3");
    EXPECT_STREQ(text_of_flonum(make_flonum(1.0, -2.0)), "+1.0-2.0i");
    EXPECT_STREQ(text_of_flonum(make_flonum(0.0, 2.0)), "0.0+2.0i");
    EXPECT_STREQ(text_of_flonum(make_flonum(-5e-324, -5e-324)), "-5.0e-324-5.0e-324i");
}

// A nonzero imaginary part makes a complex; otherwise a value that a float holds exactly is a
// single, and the rest are doubles. 16777217 is 2^24 + 1, one bit too long for a float. An
// imaginary part of -0.0 compares equal to zero, so 2.0 with it stays a single.
TEST(NumberMakeFlonum, KindFollowsTheValue) {
    ensure_heap();
    struct Row { double re, im; unsigned kind; };
    const Row rows[] = {
        {0.5, 0.0, FLO_SINGLE},        {3.0, 0.0, FLO_SINGLE},       {1e10, 0.0, FLO_SINGLE},
        {-0.0, 0.0, FLO_SINGLE},       {double(FLT_MIN), 0.0, FLO_SINGLE},
        {0.1, 0.0, FLO_DOUBLE},        {1e300, 0.0, FLO_DOUBLE},     {16777217.0, 0.0, FLO_DOUBLE},
        {double(FLT_MAX), 0.0, FLO_DOUBLE},  // the bounds are excluded
        {-double(FLT_MAX), 0.0, FLO_DOUBLE},
        {std::numeric_limits<double>::infinity(), 0.0, FLO_DOUBLE},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, FLO_DOUBLE},
        {1.0, 2.0, FLO_COMPLEX},       {0.0, -0.5, FLO_COMPLEX},     {2.0, -0.0, FLO_SINGLE},
    };
    for (const Row& r : rows) {
        Obj x = make_flonum(r.re, r.im);
        ASSERT_TRUE(is_flonum(x)) << r.re;
        EXPECT_EQ(flonum_kind(x), r.kind) << r.re << " " << r.im;
        // The low 16 bits of the first word hold the type tag; the kind stands above them.
        EXPECT_EQ(car(x) & 0xFFFF, Obj(TC_FLONUM));
        double v = flonum_value(x);
        // NaN is unequal to itself, so it needs a check of its own.
        if (std::isnan(r.re)) EXPECT_TRUE(std::isnan(v));
        else EXPECT_EQ(v, r.re) << r.re;
        EXPECT_EQ(flonum_imag(x), r.kind == FLO_COMPLEX ? r.im : 0.0);
    }
}

// A single has no block: the float's 32 bits are the second word, 0x3F400000 for 0.75. The first
// word equals the bare tag, so the single's kind is number 0.
TEST(NumberMakeFlonum, SingleKeepsItsBitsInTheCell) {
    ensure_heap();
    Obj x = make_flonum(0.75, 0.0);
    float f = 0.75f;
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    EXPECT_EQ(cdr(x), Obj(bits));
    EXPECT_EQ(car(x), Obj(TC_FLONUM));
    EXPECT_EQ(car(make_flonum(0.1, 0.0)), (Obj(FLO_DOUBLE) << 16) | TC_FLONUM);
}

// A double's block is the one the collector last gave back: the kept
// blocks are reused before the allocator is asked.
TEST(NumberMakeFlonum, DoubleTakesTheLastKeptBlock) {
    ensure_heap();
    void* block = must_malloc(8, 8, "real");
    // Nothing that takes an 8-byte block may come between this and the make_flonum below, or it
    // would get the block instead.
    release_block(block, 8);
    Obj x = make_flonum(0.1, 0.0);
    EXPECT_EQ(reinterpret_cast<void*>(cdr(x)), block);
    EXPECT_EQ(flonum_value(x), 0.1);
    // A second double must get a block of its own; if it shared the first one, writing 0.2 would
    // change x, which the last check looks for.
    Obj y = make_flonum(0.2, 0.0);
    EXPECT_NE(cdr(y), cdr(x));
    EXPECT_EQ(flonum_value(x), 0.1);
}

// One operation on two reals is judged by its result; the verdict must be
// the floating-point flags' for every operand, infinities and NaN included.
TEST(NumberRealFault, SameVerdictAsTheFlags) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double v[] = {0.0, -0.0, 1.0, -1.5, 0.1, 3.0, 1e-300, -1e-300, 5e-324, 2.2250738585072014e-308,
                        1e154, 1e300, -1e300, DBL_MAX, -DBL_MAX, inf, -inf, nan, -nan, 536870911.0};
    int faults = 0;
    for (double a : v)
        for (double c : v)
            for (int op = 0; op < 4; ++op) {
                // Volatile operands keep the compiler from working out the result beforehand,
                // which would leave the flags unset at run time.
                volatile double x = a, y = c;
                std::feclearexcept(FE_ALL_EXCEPT);
                double r = op == 0 ? x + y : op == 1 ? x - y : op == 2 ? x * y : x / y;
                // Storing to a volatile makes the operation happen before the flags are read.
                volatile double kept = r;
                // Underflow and inexact results are not faults: 1e-300 * 1e-300 quietly gives 0.
                // Faults are, for example, 1e300 * 1e300, 1.0 / 0.0 and inf - inf, whereas inf +
                // 1.0 and arithmetic on a quiet NaN raise none of these flags.
                bool flagged = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0;
                EXPECT_EQ(is_real_fault(kept, a, c), flagged) << a << " op" << op << " " << c;
                faults += flagged;
            }
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_GT(faults, 100);  // the table reaches every kind of fault
}

// Numbers are equal only within the same exactness, so 1.0 and the fixnum 1 differ, and a complex
// must match in both parts.
TEST(NumberEqual, KindsAndParts) {
    ensure_heap();
    EXPECT_TRUE(num_equal(make_flonum(1.5, 0.0), make_flonum(1.5, 0.0)));
    EXPECT_TRUE(num_equal(make_flonum(1.0, 2.0), make_flonum(1.0, 2.0)));
    EXPECT_FALSE(num_equal(make_flonum(1.0, 2.0), make_flonum(1.0, 3.0)));
    EXPECT_FALSE(num_equal(make_flonum(1.0, 0.0), make_fixnum(1)));
    EXPECT_TRUE(num_equal(make_fixnum(7), make_fixnum(7)));
}

// What a parse should give: not a number, a fixnum, or a flonum re + im i.
struct ParseRow {
    const char* text;
    int radix;
    enum { NONE, FIX, FLO } kind;
    // A fixnum's expected value is kept in re too, which loses nothing, as a double holds 53 bits
    // and a fixnum far fewer. NONE rows ignore both fields.
    double re, im;
};

// A failed ASSERT leaves only this helper, so the caller's loop still checks the remaining rows.
// Values are compared exactly, with no tolerance.
void check_parse(const ParseRow& r) {
    Obj v = parse(r.text, r.radix);
    switch (r.kind) {
    case ParseRow::NONE: EXPECT_EQ(v, IMM_FALSE) << r.text; break;
    case ParseRow::FIX:
        ASSERT_TRUE(is_fixnum(v)) << r.text;
        EXPECT_EQ(fixnum_value(v), long(r.re)) << r.text;
        break;
    case ParseRow::FLO:
        ASSERT_TRUE(is_flonum(v)) << r.text;
        EXPECT_EQ(flonum_value(v), r.re) << r.text;
        EXPECT_EQ(flonum_imag(v), r.im) << r.text;
        break;
    }
}

// These rows run outside R7RS mode. There a decimal integer past the fixnums turns into a flonum,
// but #e forbids that and gives no number, and so does a radix of 16: 1000000000 is then 2^36 and
// is refused. Of two radix prefixes the later one counts, so #x#d10 is 10.
TEST(NumberParse, IntegersAndPrefixes) {
    ensure_heap();
    const ParseRow rows[] = {
        {"12", 10, ParseRow::FIX, 12, 0},          {"+12", 10, ParseRow::FIX, 12, 0},
        {"-12", 10, ParseRow::FIX, -12, 0},        {"#xff", 10, ParseRow::FIX, 255, 0},
        {"#x-ff", 10, ParseRow::FIX, -255, 0},     {"#XFF", 10, ParseRow::FIX, 255, 0},
        {"#b101", 10, ParseRow::FIX, 5, 0},        {"#o17", 10, ParseRow::FIX, 15, 0},
        {"#e#x10", 10, ParseRow::FIX, 16, 0},      {"#x#e10", 10, ParseRow::FIX, 16, 0},
        {"#x#d10", 10, ParseRow::FIX, 10, 0},      {"ff", 16, ParseRow::FIX, 255, 0},
        {"FF", 16, ParseRow::FIX, 255, 0},         {"12", 8, ParseRow::FIX, 10, 0},
        {"10", 100, ParseRow::FIX, 100, 0},        {"536870911", 10, ParseRow::FIX, 536870911, 0},
        {"-536870912", 10, ParseRow::FIX, -536870912, 0},
        {"536870912", 10, ParseRow::FLO, 536870912.0, 0},
        {"#i5", 10, ParseRow::FLO, 5.0, 0},        {"#i#x10", 10, ParseRow::FLO, 10.0, 0},
        {"ff", 10, ParseRow::NONE, 0, 0},          {"19", 8, ParseRow::NONE, 0, 0},
        {"#e536870912", 10, ParseRow::NONE, 0, 0}, {"1000000000", 16, ParseRow::NONE, 0, 0},
        {"#e1.5", 10, ParseRow::NONE, 0, 0},       {"#x1.5", 10, ParseRow::NONE, 0, 0},
        {"", 10, ParseRow::NONE, 0, 0},            {"-", 10, ParseRow::NONE, 0, 0},
        {"+", 10, ParseRow::NONE, 0, 0},           {"#x", 10, ParseRow::NONE, 0, 0},
        {"#x+", 10, ParseRow::NONE, 0, 0},         {"1", 0, ParseRow::NONE, 0, 0},
        {"1", -5, ParseRow::NONE, 0, 0},
        {"99999999999999999999", 16, ParseRow::NONE, 0, 0},
    };
    for (const ParseRow& r : rows) check_parse(r);
}

// Fractions come out as flonums here. A # after a digit reads as 0, so 1# is 10.0, and an exponent
// letter with nothing after it is ignored, while 1e- is refused. A second part must end in i, and
// a fraction takes neither a point nor an exponent.
TEST(NumberParse, DecimalsRationalsAndComplex) {
    ensure_heap();
    const ParseRow rows[] = {
        {"1.5", 10, ParseRow::FLO, 1.5, 0},        {".5", 10, ParseRow::FLO, 0.5, 0},
        {"-.5", 10, ParseRow::FLO, -0.5, 0},       {"1e3", 10, ParseRow::FLO, 1000.0, 0},
        {"1E3", 10, ParseRow::FLO, 1000.0, 0},     {"1d2", 10, ParseRow::FLO, 100.0, 0},
        {"1s2", 10, ParseRow::FLO, 100.0, 0},      {"1e-3", 10, ParseRow::FLO, 0.001, 0},
        {"1.25e1", 10, ParseRow::FLO, 12.5, 0},    {"1e+5", 10, ParseRow::FLO, 100000.0, 0},
        {"1e", 10, ParseRow::FLO, 1.0, 0},         {"1#", 10, ParseRow::FLO, 10.0, 0},
        {"1#.5", 10, ParseRow::FLO, 10.5, 0},      {"1/2", 10, ParseRow::FLO, 0.5, 0},
        {"1/3", 10, ParseRow::FLO, 1.0 / 3.0, 0},  {"-3/4", 10, ParseRow::FLO, -0.75, 0},
        {"+i", 10, ParseRow::FLO, 0, 1},           {"-i", 10, ParseRow::FLO, 0, -1},
        {"1+i", 10, ParseRow::FLO, 1, 1},          {"1-2.5i", 10, ParseRow::FLO, 1, -2.5},
        {"+2i", 10, ParseRow::FLO, 0, 2},          {"12i", 10, ParseRow::FLO, 0, 12},
        {"+1.0+2.0i", 10, ParseRow::FLO, 1, 2},    {"0.0+2.0i", 10, ParseRow::FLO, 0, 2},
        {"1/2+1/4i", 10, ParseRow::FLO, 0.5, 0.25},
        {"+500.0e-3", 10, ParseRow::FLO, 0.5, 0},  {"+1.0-2.0i", 10, ParseRow::FLO, 1, -2},
        {"+65.536e3", 10, ParseRow::FLO, 65536.0, 0},
        {"1+2", 10, ParseRow::NONE, 0, 0},         {"1+2e3", 10, ParseRow::NONE, 0, 0},
        {"2i", 10, ParseRow::NONE, 0, 0},          {"1in", 10, ParseRow::NONE, 0, 0},
        {"1+in", 10, ParseRow::NONE, 0, 0},        {".", 10, ParseRow::NONE, 0, 0},
        {"1.5.5", 10, ParseRow::NONE, 0, 0},       {"1/0", 10, ParseRow::NONE, 0, 0},
        {"1.5/2", 10, ParseRow::NONE, 0, 0},       {"1/2/3", 10, ParseRow::NONE, 0, 0},
        {"1/2e3", 10, ParseRow::NONE, 0, 0},       {"1e5.3", 10, ParseRow::NONE, 0, 0},
        {"1e2e3", 10, ParseRow::NONE, 0, 0},       {"1-", 10, ParseRow::NONE, 0, 0},
        {"1e-", 10, ParseRow::NONE, 0, 0},         {"abc", 10, ParseRow::NONE, 0, 0},
    };
    for (const ParseRow& r : rows) check_parse(r);
}

// Texts without a digit, a third part, and accumulators wider than 16 bits.
TEST(NumberParse, DegenerateAndLongTexts) {
    ensure_heap();
    // A denominator of 100000 does not fit 16 bits, nor does an exponent of 70000. Zero with a
    // huge exponent must stay 0.0, not become the NaN that zero times infinity would give.
    const ParseRow rows[] = {
        {"+.", 10, ParseRow::NONE, 0, 0},          {"-.", 10, ParseRow::NONE, 0, 0},
        {"e5", 10, ParseRow::NONE, 0, 0},          {"-e", 10, ParseRow::NONE, 0, 0},
        {"#", 10, ParseRow::NONE, 0, 0},           {"i", 10, ParseRow::NONE, 0, 0},
        {"/2", 10, ParseRow::NONE, 0, 0},          {"#d+", 10, ParseRow::NONE, 0, 0},
        {"#i", 10, ParseRow::NONE, 0, 0},          {"1+2+3i", 10, ParseRow::NONE, 0, 0},
        {"1+.i", 10, ParseRow::NONE, 0, 0},
        {"1/32768", 10, ParseRow::FLO, 1.0 / 32768.0, 0},
        {"1/100000", 10, ParseRow::FLO, 1e-5, 0},
        {"1.5e00003", 10, ParseRow::FLO, 1500.0, 0},
        {"1e-70000", 10, ParseRow::FLO, 0.0, 0},
        {"0e99999999999", 10, ParseRow::FLO, 0.0, 0},
    };
    for (const ParseRow& r : rows) check_parse(r);

    char digits[1200];
    std::memset(digits, '0', sizeof digits);
    digits[0] = '1';
    // The 1 at index 0 and the zeros at 1 to 399 make 10^399, past the largest double, so the
    // digits must not be turned into a double before the exponent is applied. The scaling may
    // round, hence the tolerance below.
    std::strcpy(digits + 400, "e-399");  // 1 and 399 zeros, scaled back
    Obj v = parse(digits);
    ASSERT_TRUE(is_flonum(v));
    EXPECT_NEAR(flonum_value(v), 1.0, 1e-12);
    // Refilled so that the e-399 and its terminating zero do not cut the second text short.
    std::memset(digits, '0', sizeof digits);
    digits[1] = '.';
    std::strcpy(digits + 1000, "1");  // 0.000...01 with 998 zeros underflows
    v = parse(digits);
    ASSERT_TRUE(is_flonum(v));
    EXPECT_EQ(flonum_value(v), 0.0);
}

// Printing a short flonum and reading the text back gives the same value.
TEST(NumberParse, PrintedFormsReadBack) {
    // The values cover singles such as 0.5 and doubles such as 0.001, both written in the
    // dialect's own notation, for example +1.0e3 for 1000.0.
    ensure_heap();
    const double values[] = {0.5, 0.25, -1.5, 1000.0, 65536.0, 1e10, 0.001, 3.0, -750.0, 2.5e-6};
    for (double d : values) {
        char buf[NUMBER_BUFFER_SIZE];
        int n = format_flonum(make_flonum(d, 0.0), buf);
        Obj back = parse_number(buf, n, 10);
        ASSERT_TRUE(is_flonum(back)) << buf;
        EXPECT_EQ(flonum_value(back), d) << buf;
    }
}

// The cells of exact numbers past the fixnums: limb count and sign in the
// first word, the limbs (or a fraction's block) owned by the cell, and
// every result that fits a fixnum made one.
TEST(ExactCells, LayoutAndNormalForm) {
    ensure_heap();
    static bool ready = false;
    // The static flag keeps init_exact to one call even when the test is repeated in one process.
    if (!ready) init_exact(), ready = true;
    // In this mode 536870912 parses to a bignum and -6/4 to a fraction, where the earlier tests
    // expect flonums.
    r7rs_mode = true;
    Obj b = parse("-18446744073709551616");  // -2^64
    ASSERT_TRUE(is_bignum(b));
    // The limb count starts at bit 17, the sign is bit 16 and the tag fills the low 16 bits. The
    // limbs hold the magnitude, lowest first, so 2^64 is a 0 followed by a 1.
    EXPECT_EQ(car(b), (Obj(2) << 17) | (Obj(1) << 16) | TC_BIGNUM);
    EXPECT_EQ(bignum_limbs(b)[0], 0u);
    EXPECT_EQ(bignum_limbs(b)[1], 1u);
    Obj r = parse("-6/4");
    ASSERT_TRUE(is_ratnum(r));
    EXPECT_EQ(car(r), (Obj(2) << 16) | TC_RATNUM);
    // The fraction is reduced to -3/2 first. Its sign is carried by num_size, so den_size and the
    // limbs stay positive, and the numerator's limbs come before the denominator's.
    EXPECT_EQ(ratnum_block(r)->num_size, -1);
    EXPECT_EQ(ratnum_block(r)->den_size, 1);
    EXPECT_EQ(ratnum_block(r)->limbs[0], 3u);
    EXPECT_EQ(ratnum_block(r)->limbs[1], 2u);
    EXPECT_EQ(parse("536870911"), make_fixnum(FIXNUM_MAX));
    EXPECT_EQ(parse("-536870912"), make_fixnum(FIXNUM_MIN));
    Obj past = parse("536870912");
    ASSERT_TRUE(is_bignum(past));
    EXPECT_EQ(bignum_limb_count(past), 1);
    // 2^29 - 1 fits again, so the result must be the fixnum word itself and not a one-limb bignum;
    // the plain comparison of words depends on that.
    EXPECT_EQ(exact_sub(past, make_fixnum(1), "-"), make_fixnum(FIXNUM_MAX));
    EXPECT_EQ(parse("4/2"), make_fixnum(2));
    // -3/2 times -2 is 3, whose denominator of 1 turns the fraction back into a fixnum.
    EXPECT_EQ(exact_mul(r, make_fixnum(-2), "*"), make_fixnum(3));
    // One value reached in two ways, by conversion and by subtraction, gives two bignum cells, so
    // they are compared by value rather than as words.
    EXPECT_TRUE(num_equal(make_exact_long(-536870913), exact_sub(make_fixnum(FIXNUM_MIN), make_fixnum(1), "-")));
    // The mode is global, and other tests count on finding it off.
    r7rs_mode = false;
}

}  // namespace
