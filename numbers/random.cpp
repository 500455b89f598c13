// Pseudo-random numbers: xoshiro256** with a fixed seed at start-up, so a
// program that never seeds it gets the same numbers on every run.
// (random-seed k) restarts the sequence from the fixnum k; (random-seed)
// with no argument seeds from the clock and the process.
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include "../storage/prims.h"
#include "internal.h"

static std::uint64_t state[4] = {0x9e3779b97f4a7c15ULL, 0xbf58476d1ce4e5b9ULL, 0x94d049bb133111ebULL,
                                 0x2545f4914f6cdd1dULL};

static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

static std::uint64_t next_random() {
    std::uint64_t result = rotl(state[1] * 5, 7) * 9;
    std::uint64_t t = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = rotl(state[3], 45);
    return result;
}

// Fills the state from one number through splitmix64, never all zero.
static void seed_from(std::uint64_t seed) {
    for (std::uint64_t& s : state) {
        std::uint64_t z = (seed += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        s = z ^ (z >> 31);
    }
}

// (random n): an exact integer in [0, n) for a positive fixnum, an inexact
// one in [0, n) for a positive real flonum.
static Obj num_random(Obj n) {
    if (is_fixnum(n)) {
        long k = fixnum_value(n);
        if (k <= 0) signal_error(n, ERR_OUT_OF_RANGE, "random");
        unsigned __int128 wide = static_cast<unsigned __int128>(next_random()) * std::uint64_t(k);
        return make_fixnum(long(wide >> 64));
    }
    if (!is_real_flonum(n)) signal_error(n, ERR_ARG1, "random");
    double x = flonum_value(n);
    if (!(x > 0.0)) signal_error(n, ERR_OUT_OF_RANGE, "random");
    double r = double(next_random() >> 11) * 0x1.0p-53 * x;
    if (r >= x) r = 0.0;  // rounding up to x itself
    return make_flonum(r, 0.0);
}

static Obj random_seed(Obj k) {
    if (k == IMM_UNDEFINED) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        seed_from(std::uint64_t(ts.tv_sec) * 1000000007ULL ^ std::uint64_t(ts.tv_nsec) ^ (std::uint64_t(getpid()) << 40));
        return IMM_UNSPECIFIED;
    }
    seed_from(std::uint64_t(check_fixnum(k, ERR_ARG1, "random-seed")));
    return IMM_UNSPECIFIED;
}

static const PrimEntry<PK_ARGS1> random_args1[] = {
    {"random", num_random},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1_OPT> random_args1_opt[] = {
    {"random-seed", random_seed},
    {nullptr, nullptr},
};

void register_random_primitives() {
    register_primitives(random_args1);
    register_primitives(random_args1_opt);
}
