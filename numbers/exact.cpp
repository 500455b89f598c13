// Exact numbers past the fixnums, on GMP: integers of any size and
// fractions. Operands are read through read-only GMP views of their limbs;
// results are computed in scratch numbers that live for the whole session,
// so an error that jumps out of a computation leaks nothing of them. A
// result is then a fixnum when it fits, else a cell owning a copy of its
// limbs. Each computation runs with interrupts deferred: an interrupt must
// not leave a scratch number half reallocated.
#include <gmp.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "../storage/storage.h"
#include "internal.h"

static_assert(sizeof(mp_limb_t) == sizeof(std::uint64_t) && GMP_NAIL_BITS == 0);

// ---- GMP's storage ----
// GMP's blocks come from malloc; when none is left a collection is tried
// once before the request is refused under the name of the procedure.

static const char* gmp_caller = "exact arithmetic";

static void* gmp_realloc(void* old, std::size_t, std::size_t n) {
    void* p = std::realloc(old, n);
    if (!p) {
        gc_collect();
        p = std::realloc(old, n);
    }
    if (!p) refuse_size(long(n), gmp_caller);
    return p;
}

static void* gmp_alloc(std::size_t n) { return gmp_realloc(nullptr, 0, n); }

static void gmp_free(void* p, std::size_t) { std::free(p); }

// Scratch numbers; T is only used inside the conversions to double.
static mpz_t Z0, Z1, Z2, T;
static mpq_t Q0, Q1, Q2;

void init_exact() {
    mp_set_memory_functions(gmp_alloc, gmp_realloc, gmp_free);
    mpz_init(Z0), mpz_init(Z1), mpz_init(Z2), mpz_init(T);
    mpq_init(Q0), mpq_init(Q1), mpq_init(Q2);
}

// A scratch number left very large by one computation is given back.
static void trim(mpz_ptr z) {
    if (z->_mp_alloc > EXACT_SCRATCH_LIMBS) {
        mpz_clear(z);
        mpz_init(z);
    }
}

static void trim_scratch() {
    trim(Z0), trim(Z1), trim(Z2), trim(T);
    for (mpq_ptr q : {Q0, Q1, Q2}) trim(mpq_numref(q)), trim(mpq_denref(q));
}

// A computation: interrupts deferred, the procedure named in refusals.
struct Section {
    bool outer;
};
static Section enter(const char* name) {
    gmp_caller = name;
    return Section{defer_interrupts()};
}
static void leave(Section s) {
    trim_scratch();
    allow_interrupts(s.outer);
}

// ---- views of operands ----

struct IntView {
    __mpz_struct z;
    mp_limb_t limb;
};

// An exact integer x as z, a fixnum's magnitude kept in *limb.
static mpz_srcptr view_integer_in(Obj x, __mpz_struct* z, mp_limb_t* limb) {
    if (is_fixnum(x)) {
        long n = fixnum_value(x);
        *limb = n < 0 ? mp_limb_t(-n) : mp_limb_t(n);
        return mpz_roinit_n(z, limb, n < 0 ? -1 : n > 0 ? 1 : 0);
    }
    long n = bignum_limb_count(x);
    return mpz_roinit_n(z, bignum_limbs(x), bignum_negative(x) ? -n : n);
}

static mpz_srcptr view_int(Obj x, IntView& v) { return view_integer_in(x, &v.z, &v.limb); }

struct RatView {
    __mpq_struct q;
    mp_limb_t num, den;
};

static mpq_srcptr view_rat(Obj x, RatView& v) {
    if (is_ratnum(x)) {
        RatioBlock* b = ratnum_block(x);
        long nn = b->num_size < 0 ? -b->num_size : b->num_size;
        mpz_roinit_n(mpq_numref(&v.q), b->limbs, b->num_size);
        mpz_roinit_n(mpq_denref(&v.q), b->limbs + nn, b->den_size);
        return &v.q;
    }
    view_integer_in(x, mpq_numref(&v.q), &v.num);
    v.den = 1;
    mpz_roinit_n(mpq_denref(&v.q), &v.den, 1);
    return &v.q;
}

// ---- results ----

static long bytes_since_collection = 0;

// Limb storage counts toward a collection of its own: the cells that hold
// it are too few for the cell count to bring one about in time.
static void count_bytes(long n) {
    bytes_since_collection += n;
    if (bytes_since_collection > EXACT_BYTES_PER_COLLECTION) {
        bytes_since_collection = 0;
        gc_collect();
    }
}

static Obj make_integer(mpz_srcptr z) {
    long size = z->_mp_size;
    if (size == 0) return make_fixnum(0);
    if (size == 1 && z->_mp_d[0] <= mp_limb_t(FIXNUM_MAX)) return make_fixnum(long(z->_mp_d[0]));
    if (size == -1 && z->_mp_d[0] <= mp_limb_t(-FIXNUM_MIN)) return make_fixnum(-long(z->_mp_d[0]));
    long n = size < 0 ? -size : size;
    count_bytes(8 * n);
    bool outer = defer_interrupts();  // until the cell owns its block
    void* block = must_malloc(std::size_t(n) * 8, 8 * n, "bignum");
    std::memcpy(block, z->_mp_d, std::size_t(n) * 8);
    Cell* c = new_cell();
    fill_owner_cell(c, (Obj(n) << 17) | (Obj(size < 0) << 16) | TC_BIGNUM, reinterpret_cast<Obj>(block));
    allow_interrupts(outer);
    return make_obj(c);
}

// q canonical: its denominator positive and prime to the numerator.
static Obj make_rational(mpq_srcptr q) {
    mpz_srcptr num = mpq_numref(q), den = mpq_denref(q);
    if (den->_mp_size == 1 && den->_mp_d[0] == 1) return make_integer(num);
    long nn = num->_mp_size < 0 ? -num->_mp_size : num->_mp_size, dn = den->_mp_size;
    long bytes = 8 * (nn + dn) + 16;
    count_bytes(bytes);
    bool outer = defer_interrupts();
    RatioBlock* b = static_cast<RatioBlock*>(must_malloc(std::size_t(bytes), bytes, "rational"));
    b->num_size = num->_mp_size;
    b->den_size = dn;
    std::memcpy(b->limbs, num->_mp_d, std::size_t(nn) * 8);
    std::memcpy(b->limbs + nn, den->_mp_d, std::size_t(dn) * 8);
    Cell* c = new_cell();
    fill_owner_cell(c, (Obj(nn + dn) << 16) | TC_RATNUM, reinterpret_cast<Obj>(b));
    allow_interrupts(outer);
    return make_obj(c);
}

// Z0 (Q0) as the result of the computation s, which is left.
static Obj integer_result(Section s) {
    Obj r = make_integer(Z0);
    leave(s);
    return r;
}

static Obj rational_result(Section s) {
    Obj r = make_rational(Q0);
    leave(s);
    return r;
}

Obj make_exact_long(long v) {
    if (fixnum_fits(v)) return make_fixnum(v);
    Section s = enter("exact arithmetic");
    mpz_set_si(Z0, v);
    return integer_result(s);
}

// ---- conversions to and from doubles ----

// a * 2^s (a > 0, plus a little more when sticky) rounded once to the
// nearest double, ties to even, subnormals included.
static double round_scaled(mpz_srcptr a, bool sticky, long s) {
    long bits = long(mpz_sizeinbase(a, 2));
    long e = bits + s;  // 2^(e-1) <= value < 2^e
    if (e > 1024) return HUGE_VAL;
    long p = e < -1021 ? 53 - (-1021 - e) : 53;
    long drop = bits - p;
    if (drop <= 0) return std::ldexp(mpz_get_d(a), int(s));  // exact
    mpz_tdiv_q_2exp(T, a, mp_bitcnt_t(drop));
    mp_limb_t m = mpz_size(T) ? mpz_getlimbn(T, 0) : 0;
    bool half = drop - 1 < bits && mpz_tstbit(a, mp_bitcnt_t(drop - 1));
    bool rest = sticky || long(mpz_scan1(a, 0)) < drop - 1;
    if (half && (rest || (m & 1))) ++m;
    return std::ldexp(double(m), int(s + drop));
}

// |z| as a view sharing z's limbs.
static mpz_srcptr abs_view(mpz_srcptr z, __mpz_struct& v) {
    return mpz_roinit_n(&v, z->_mp_d, z->_mp_size < 0 ? -z->_mp_size : z->_mp_size);
}

static double rational_to_double(mpq_srcptr q) {
    mpz_srcptr num = mpq_numref(q), den = mpq_denref(q);
    if (num->_mp_size == 0) return 0.0;
    __mpz_struct av;
    mpz_srcptr a = abs_view(num, av);
    double d;
    if (den->_mp_size == 1 && den->_mp_d[0] == 1) {
        d = mpz_sizeinbase(a, 2) <= 53 ? mpz_get_d(a) : round_scaled(a, false, 0);
    } else {
        // A quotient of at least 55 bits and whether a remainder was left.
        long k = 55 - (long(mpz_sizeinbase(a, 2)) - long(mpz_sizeinbase(den, 2)));
        if (k >= 0) {
            mpz_mul_2exp(Z2, a, mp_bitcnt_t(k));
            mpz_tdiv_qr(Z2, T, Z2, den);
        } else {
            mpz_mul_2exp(Z2, den, mp_bitcnt_t(-k));
            mpz_tdiv_qr(Z2, T, a, Z2);
        }
        bool sticky = mpz_sgn(T) != 0;
        d = round_scaled(Z2, sticky, -k);
    }
    return num->_mp_size < 0 ? -d : d;
}

double exact_to_double(Obj x) {
    if (is_fixnum(x)) return double(fixnum_value(x));
    RatView v;
    Section s = enter("inexact");
    double d = rational_to_double(view_rat(x, v));
    keep_alive(x);
    leave(s);
    return d;
}

Obj exact_from_double(double d) {
    if (d == std::floor(d) && d >= double(FIXNUM_MIN) && d <= double(FIXNUM_MAX)) return make_fixnum(long(d));
    Section s = enter("exact");
    mpq_set_d(Q0, d);
    return rational_result(s);
}

// The natural logarithm of a positive exact number, without overflowing
// on the way for numbers past the doubles.
double exact_log(Obj x) {
    if (is_fixnum(x)) return m_log(double(fixnum_value(x)));
    RatView v;
    Section s = enter("log");
    mpq_srcptr q = view_rat(x, v);
    long en, ed;
    double dn = mpz_get_d_2exp(&en, mpq_numref(q));
    double dd = mpz_get_d_2exp(&ed, mpq_denref(q));
    keep_alive(x);
    leave(s);
    return m_log(dn / dd) + double(en - ed) * M_LN2;
}

// ---- arithmetic ----

using IntOp = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);
using RatOp = void (*)(mpq_ptr, mpq_srcptr, mpq_srcptr);

static Obj int_op(IntOp op, Obj x, Obj y, const char* name) {
    IntView a, b;
    Section s = enter(name);
    op(Z0, view_int(x, a), view_int(y, b));
    keep_alive(x), keep_alive(y);
    return integer_result(s);
}

static Obj rat_op(RatOp op, Obj x, Obj y, const char* name) {
    RatView a, b;
    Section s = enter(name);
    op(Q0, view_rat(x, a), view_rat(y, b));
    keep_alive(x), keep_alive(y);
    return rational_result(s);
}

// Bits of the magnitude (numerator and denominator together): a bound
// that sizes a result before it is computed.
static long exact_bits(Obj x) {
    if (is_fixnum(x)) return 30;
    if (is_bignum(x)) return 64 * bignum_limb_count(x);
    return 64 * ratnum_limb_count(x);
}

static void check_bits(long bits, const char* name) {
    if (bits > EXACT_BITS_LIMIT) refuse_size(bits / 8, name);
}

Obj exact_add(Obj x, Obj y, const char* name) {
    if (is_fixnum(x) && is_fixnum(y)) return make_exact_long(fixnum_value(x) + fixnum_value(y));
    if (is_exact_integer(x) && is_exact_integer(y)) return int_op(mpz_add, x, y, name);
    return rat_op(mpq_add, x, y, name);
}

Obj exact_sub(Obj x, Obj y, const char* name) {
    if (is_fixnum(x) && is_fixnum(y)) return make_exact_long(fixnum_value(x) - fixnum_value(y));
    if (is_exact_integer(x) && is_exact_integer(y)) return int_op(mpz_sub, x, y, name);
    return rat_op(mpq_sub, x, y, name);
}

Obj exact_mul(Obj x, Obj y, const char* name) {
    if (is_fixnum(x) && is_fixnum(y)) return make_exact_long(fixnum_value(x) * fixnum_value(y));
    check_bits(exact_bits(x) + exact_bits(y), name);
    if (is_exact_integer(x) && is_exact_integer(y)) return int_op(mpz_mul, x, y, name);
    return rat_op(mpq_mul, x, y, name);
}

// y is not zero.
Obj exact_div(Obj x, Obj y, const char* name) {
    if (is_fixnum(x) && is_fixnum(y)) {
        long a = fixnum_value(x), b = fixnum_value(y);
        if (a % b == 0) return make_exact_long(a / b);
    }
    check_bits(exact_bits(x) + exact_bits(y), name);
    return rat_op(mpq_div, x, y, name);
}

Obj exact_neg(Obj x, const char* name) {
    if (is_fixnum(x)) return make_exact_long(-fixnum_value(x));
    RatView a;
    Section s = enter(name);
    mpq_neg(Q0, view_rat(x, a));
    keep_alive(x);
    return rational_result(s);
}

int exact_sign(Obj x) {
    if (is_fixnum(x)) return fixnum_value(x) < 0 ? -1 : fixnum_value(x) > 0;
    if (is_bignum(x)) return bignum_negative(x) ? -1 : 1;
    return ratnum_block(x)->num_size < 0 ? -1 : 1;
}

int exact_cmp(Obj x, Obj y) {
    if (is_fixnum(x) && is_fixnum(y)) return fixnum_value(x) < fixnum_value(y) ? -1 : fixnum_value(x) > fixnum_value(y);
    RatView a, b;
    int c = is_exact_integer(x) && is_exact_integer(y) ? mpz_cmp(mpq_numref(view_rat(x, a)), mpq_numref(view_rat(y, b)))
                                                       : mpq_cmp(view_rat(x, a), view_rat(y, b));
    keep_alive(x), keep_alive(y);
    return c < 0 ? -1 : c > 0;
}

// x against a double that is not NaN, exactly.
int exact_cmp_double(Obj x, double d) {
    if (std::isinf(d)) return d > 0 ? -1 : 1;
    if (is_fixnum(x)) {
        double v = double(fixnum_value(x));
        return v < d ? -1 : v > d;
    }
    RatView a;
    Section s = enter("comparison");
    mpq_set_d(Q1, d);
    int c = mpq_cmp(view_rat(x, a), Q1);
    keep_alive(x);
    leave(s);
    return c < 0 ? -1 : c > 0;
}

// ---- integers ----

bool exact_odd(Obj x) {
    if (is_fixnum(x)) return fixnum_value(x) & 1;
    return bignum_limbs(x)[0] & 1;
}

// The quotient and remainder of exact integers, truncated or floored; d
// is not zero. Either result pointer may be null.
void exact_int_divide(Obj n, Obj d, bool floored, Obj* q, Obj* r, const char* name) {
    if (is_fixnum(n) && is_fixnum(d)) {
        long a = fixnum_value(n), b = fixnum_value(d);
        long qv = a / b, rv = a % b;
        if (floored && rv != 0 && (rv < 0) != (b < 0)) rv += b, --qv;
        if (q) *q = make_exact_long(qv);
        if (r) *r = make_fixnum(rv);
        return;
    }
    IntView a, b;
    Section s = enter(name);
    if (floored) mpz_fdiv_qr(Z0, Z1, view_int(n, a), view_int(d, b));
    else mpz_tdiv_qr(Z0, Z1, view_int(n, a), view_int(d, b));
    keep_alive(n), keep_alive(d);
    if (q) *q = make_integer(Z0);
    if (r) *r = make_integer(Z1);
    leave(s);
}

Obj exact_gcd(Obj x, Obj y) { return int_op(mpz_gcd, x, y, "gcd"); }
Obj exact_lcm(Obj x, Obj y) { return int_op(mpz_lcm, x, y, "lcm"); }

// s and k - s^2 for the largest s with s^2 <= k; k >= 0.
Obj exact_isqrt(Obj k, Obj* rest) {
    IntView a;
    Section s = enter("exact-integer-sqrt");
    mpz_sqrtrem(Z0, Z1, view_int(k, a));
    keep_alive(k);
    Obj root = make_integer(Z0);
    *rest = make_integer(Z1);
    leave(s);
    return root;
}

// The exact square root of x >= 0 when it has one, else 0.
Obj exact_sqrt(Obj x) {
    RatView a;
    Section s = enter("sqrt");
    mpq_srcptr q = view_rat(x, a);
    Obj r = 0;
    if (mpz_perfect_square_p(mpq_numref(q)) && mpz_perfect_square_p(mpq_denref(q))) {
        mpz_sqrt(mpq_numref(Q0), mpq_numref(q));
        mpz_sqrt(mpq_denref(Q0), mpq_denref(q));
        r = make_rational(Q0);
    }
    keep_alive(x);
    leave(s);
    return r;
}

// base^e, base exact, e an exact integer. A result past the limit is
// refused before it is computed; 0 to a negative power divides by zero.
Obj exact_expt(Obj base, Obj e, const char* name) {
    if (base == make_fixnum(1) || e == make_fixnum(0)) return make_fixnum(1);
    if (base == make_fixnum(-1)) return exact_odd(e) ? base : make_fixnum(1);
    bool negative = exact_sign(e) < 0;
    if (base == make_fixnum(0)) {
        if (negative) signal_error(base, ERR_OVERFLOW, name);
        return base;
    }
    double magnitude = std::fabs(exact_to_double(e));
    unsigned long m = 0;
    if (is_fixnum(e)) m = static_cast<unsigned long>(negative ? -fixnum_value(e) : fixnum_value(e));
    else if (bignum_limb_count(e) == 1) m = bignum_limbs(e)[0];
    RatView a;
    Section s = enter(name);
    mpq_srcptr q = view_rat(base, a);
    double bits = double(mpz_sizeinbase(mpq_numref(q), 2) + mpz_sizeinbase(mpq_denref(q), 2) - 1) * magnitude;
    if (bits > double(EXACT_BITS_LIMIT)) refuse_size(long(std::fmin(bits / 8, 9e18)), name);
    mpz_pow_ui(Z0, mpq_numref(q), m);
    mpz_pow_ui(Z1, mpq_denref(q), m);
    keep_alive(base);
    if (negative) mpz_swap(Z0, Z1);
    if (mpz_sgn(Z1) < 0) mpz_neg(Z0, Z0), mpz_neg(Z1, Z1);
    mpq_set_num(Q0, Z0);  // powers of numbers prime to each other stay so
    mpq_set_den(Q0, Z1);
    return rational_result(s);
}

// The numerator or the denominator of a fraction x.
static Obj ratio_part(Obj x, bool numerator, const char* name) {
    RatView a;
    Section s = enter(name);
    mpq_srcptr q = view_rat(x, a);
    mpz_set(Z0, numerator ? mpq_numref(q) : mpq_denref(q));
    keep_alive(x);
    return integer_result(s);
}

Obj exact_numerator(Obj x) { return is_ratnum(x) ? ratio_part(x, true, "numerator") : x; }
Obj exact_denominator(Obj x) { return is_ratnum(x) ? ratio_part(x, false, "denominator") : make_fixnum(1); }

// floor, ceiling, truncate or round (halves to even) of an exact number.
Obj exact_round(Obj x, RoundMode mode, const char* name) {
    if (!is_ratnum(x)) return x;
    RatView a;
    Section s = enter(name);
    mpq_srcptr q = view_rat(x, a);
    mpz_srcptr num = mpq_numref(q), den = mpq_denref(q);
    switch (mode) {
    case ROUND_FLOOR: mpz_fdiv_q(Z0, num, den); break;
    case ROUND_CEILING: mpz_cdiv_q(Z0, num, den); break;
    case ROUND_TRUNCATE: mpz_tdiv_q(Z0, num, den); break;
    case ROUND_NEAREST: {
        mpz_fdiv_qr(Z0, Z1, num, den);
        mpz_mul_2exp(Z1, Z1, 1);
        int c = mpz_cmp(Z1, den);
        if (c > 0 || (c == 0 && mpz_odd_p(Z0))) mpz_add_ui(Z0, Z0, 1);
        break;
    }
    }
    keep_alive(x);
    return integer_result(s);
}

// ---- bits (two's complement, as GMP treats negative integers) ----

Obj exact_logop(LogOp op, Obj x, Obj y, const char* name) {
    if (is_fixnum(x) && is_fixnum(y)) {
        long a = fixnum_value(x), b = fixnum_value(y);
        return make_fixnum(op == LOG_AND ? a & b : op == LOG_IOR ? a | b : a ^ b);
    }
    return int_op(op == LOG_AND ? mpz_and : op == LOG_IOR ? mpz_ior : mpz_xor, x, y, name);
}

Obj exact_lognot(Obj x, const char* name) {
    if (is_fixnum(x)) return make_fixnum(~fixnum_value(x));
    IntView a;
    Section s = enter(name);
    mpz_com(Z0, view_int(x, a));
    keep_alive(x);
    return integer_result(s);
}

// x * 2^n, floored for a negative n.
Obj exact_shift(Obj x, long n, const char* name) {
    if (x == make_fixnum(0) || n == 0) return x;
    if (is_fixnum(x) && n < 0) return make_fixnum(n <= -62 ? (fixnum_value(x) < 0 ? -1 : 0) : fixnum_value(x) >> -n);
    if (is_fixnum(x) && n <= 32) return make_exact_long(fixnum_value(x) * (1L << n));
    if (n > 0) check_bits(exact_bits(x) + n, name);
    IntView a;
    Section s = enter(name);
    if (n > 0) mpz_mul_2exp(Z0, view_int(x, a), mp_bitcnt_t(n));
    else mpz_fdiv_q_2exp(Z0, view_int(x, a), mp_bitcnt_t(-n));
    keep_alive(x);
    return integer_result(s);
}

// Bits that differ from the sign: ones of x >= 0, zeros of x < 0.
long exact_bit_count(Obj x) {
    if (is_fixnum(x)) {
        long v = fixnum_value(x);
        return __builtin_popcountl(static_cast<unsigned long>(v < 0 ? ~v : v));
    }
    IntView a;
    Section s = enter("bit-count");
    mpz_srcptr z = view_int(x, a);
    long c;
    if (mpz_sgn(z) >= 0) {
        c = long(mpz_popcount(z));
    } else {
        mpz_com(Z0, z);
        c = long(mpz_popcount(Z0));
    }
    keep_alive(x);
    leave(s);
    return c;
}

// Bits of x >= 0 without its leading zeros; of ~x for x < 0.
long exact_integer_length(Obj x) {
    if (is_fixnum(x)) {
        long v = fixnum_value(x);
        unsigned long u = static_cast<unsigned long>(v < 0 ? ~v : v);
        return u == 0 ? 0 : 64 - __builtin_clzl(u);
    }
    IntView a;
    Section s = enter("integer-length");
    mpz_srcptr z = view_int(x, a);
    long c;
    if (mpz_sgn(z) >= 0) {
        c = long(mpz_sizeinbase(z, 2));
    } else {
        mpz_com(Z0, z);
        c = mpz_sgn(Z0) == 0 ? 0 : long(mpz_sizeinbase(Z0, 2));
    }
    keep_alive(x);
    leave(s);
    return c;
}

bool exact_bit_set(Obj x, unsigned long i) {
    if (is_fixnum(x)) return i >= 63 ? fixnum_value(x) < 0 : (fixnum_value(x) >> i) & 1;
    IntView a;
    bool b = mpz_tstbit(view_int(x, a), i);
    keep_alive(x);
    return b;
}

// The index of the lowest one bit; -1 for 0.
long exact_first_set_bit(Obj x) {
    if (x == make_fixnum(0)) return -1;
    if (is_fixnum(x)) return __builtin_ctzl(static_cast<unsigned long>(fixnum_value(x)));
    IntView a;
    long i = long(mpz_scan1(view_int(x, a), 0));
    keep_alive(x);
    return i;
}

// ---- text ----

// The text buffer of the writer and the reader, kept for the session.
static char* text_buf = nullptr;
static std::size_t text_cap = 0;

static char* text_room(std::size_t n, const char* name) {
    if (n <= text_cap) return text_buf;
    gmp_caller = name;
    text_buf = static_cast<char*>(gmp_realloc(text_buf, text_cap, n));
    text_cap = n;
    return text_buf;
}

const char* exact_text(Obj x, int radix, long* len) {
    RatView a;
    Section s = enter("number->string");
    mpq_srcptr q = view_rat(x, a);
    std::size_t n = mpz_sizeinbase(mpq_numref(q), radix) + mpz_sizeinbase(mpq_denref(q), radix) + 4;
    char* buf = text_room(n, "number->string");
    mpz_get_str(buf, radix, mpq_numref(q));
    std::size_t k = std::strlen(buf);
    if (is_ratnum(x)) {
        buf[k++] = '/';
        mpz_get_str(buf + k, radix, mpq_denref(q));
        k += std::strlen(buf + k);
    }
    keep_alive(x);
    *len = long(k);
    leave(s);
    return buf;
}

// Digits in radix with an optional sign into z; false when the text is
// not such an integer.
static bool scan_integer(mpz_ptr z, const char* s, long len, int radix, bool sign_allowed) {
    long i = 0;
    bool negative = false;
    if (sign_allowed && len >= 2 && (s[0] == '+' || s[0] == '-')) negative = s[0] == '-', i = 1;
    if (i >= len) return false;
    for (long k = i; k < len; ++k)
        if (digit_value(s[k]) >= radix) return false;
    char* buf = text_room(std::size_t(len - i) + 1, "string->number");
    std::memcpy(buf, s + i, std::size_t(len - i));
    buf[len - i] = 0;
    mpz_set_str(z, buf, radix);
    if (negative) mpz_neg(z, z);
    return true;
}

Obj parse_exact_integer(const char* s, long len, int radix) {
    Section sec = enter("string->number");
    Obj r = scan_integer(Z0, s, len, radix, true) ? make_integer(Z0) : IMM_FALSE;
    leave(sec);
    return r;
}

// n/d with d not zero, in radix; IMM_FALSE otherwise.
Obj parse_exact_ratio(const char* s, long len, int radix) {
    const char* slash = static_cast<const char*>(std::memchr(s, '/', std::size_t(len)));
    if (!slash) return IMM_FALSE;
    long nl = long(slash - s);
    Section sec = enter("string->number");
    Obj r = IMM_FALSE;
    if (scan_integer(Z0, s, nl, radix, true) && scan_integer(Z1, slash + 1, len - nl - 1, radix, false) &&
        mpz_sgn(Z1) != 0) {
        mpq_set_num(Q0, Z0);
        mpq_set_den(Q0, Z1);
        mpq_canonicalize(Q0);
        r = make_rational(Q0);
    }
    leave(sec);
    return r;
}

// The exact value of a decimal text: a sign, digits with at most one
// point, an optional exponent; IMM_FALSE for anything else.
Obj parse_exact_decimal(const char* s, long len) {
    long i = 0;
    bool negative = false;
    if (len >= 2 && (s[0] == '+' || s[0] == '-')) negative = s[0] == '-', i = 1;
    long start = i, point = -1, digits = 0;
    for (; i < len; ++i) {
        if (s[i] >= '0' && s[i] <= '9') ++digits;
        else if (s[i] == '.' && point < 0) point = i;
        else break;
    }
    if (digits == 0) return IMM_FALSE;
    long digits_end = i, exponent = 0;
    if (i < len) {
        char c = s[i];
        if (c != 'e' && c != 'E') return IMM_FALSE;
        ++i;
        bool minus = false;
        if (i < len && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
        if (i >= len) return IMM_FALSE;
        for (; i < len; ++i) {
            if (s[i] < '0' || s[i] > '9') return IMM_FALSE;
            if (exponent < 1000000000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (minus) exponent = -exponent;
    }
    // A decimal exponent is about 3.32 bits a unit.
    long scale = exponent - (point < 0 ? 0 : digits_end - point - 1);
    double bits = std::fabs(double(scale)) * 3.33 + double(digits) * 3.33;
    if (bits > double(EXACT_BITS_LIMIT)) refuse_size(long(bits / 8), "string->number");
    Section sec = enter("string->number");
    char* buf = text_room(std::size_t(digits) + 1, "string->number");
    long k = 0;
    for (long j = start; j < digits_end; ++j)
        if (s[j] != '.') buf[k++] = s[j];
    buf[k] = 0;
    mpz_set_str(Z0, buf, 10);
    if (negative) mpz_neg(Z0, Z0);
    mpz_ui_pow_ui(Z1, 10, static_cast<unsigned long>(scale < 0 ? -scale : scale));
    if (scale >= 0) {
        mpz_mul(Z0, Z0, Z1);
        mpz_set_ui(Z1, 1);
    }
    mpq_set_num(Q0, Z0);
    mpq_set_den(Q0, Z1);
    mpq_canonicalize(Q0);
    return rational_result(sec);
}

// ---- hashing ----

std::uint64_t exact_hash(Obj x) {
    const std::uint64_t* limbs;
    long n;
    std::uint64_t h = car(x) & 0xFFFFF;
    if (is_bignum(x)) {
        limbs = bignum_limbs(x);
        n = bignum_limb_count(x);
        h ^= bignum_negative(x);
    } else {
        RatioBlock* b = ratnum_block(x);
        limbs = b->limbs;
        n = ratnum_limb_count(x);
        h ^= std::uint64_t(b->num_size);
    }
    for (long i = 0; i < n; ++i) h = (h ^ limbs[i]) * 0x100000001b3ULL;
    return h;
}
