// The floating-point layer: every trap stays masked. Arithmetic faults are
// found from each operation's result (is_real_fault), which keeps the
// longjmp of the error report out of signal handlers; the exception flags
// serve only to read the math library's own faults, which never count as
// arithmetic errors: the library reports them with one diagnostic line
// instead (in R7RS mode it is silent, its infinities and NaN being
// ordinary values).
#include <cfenv>
#include <cmath>
#include <cstdio>

#include "../storage/storage.h"
#include "internal.h"

static constexpr int FP_FAULTS = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

void init_fpu() {
    fedisableexcept(FE_ALL_EXCEPT);
    fesetround(FE_TONEAREST);
    feclearexcept(FE_ALL_EXCEPT);
}

// Keeps the compiler from testing the flags before r is computed.
static inline void computed(double& r) { asm volatile("" : "+m"(r) : : "memory"); }

__attribute__((noinline)) void real_fault(double r, double a, double c) {
    if (is_real_fault(r, a, c) && !r7rs_mode) signal_error(IMM_UNDEFINED, ERR_ARITHMETIC, "");
}

static void diagnose(const char* name, int faults) {
    const char* kind = (faults & FE_INVALID) ? "DOMAIN" : (faults & FE_DIVBYZERO) ? "SING" : "OVERFLOW";
    bool outer = defer_interrupts();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s error\n", name, kind);
    std::fflush(stderr);
    allow_interrupts(outer);
}

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);

__attribute__((noinline)) static double call1(Fn1 f, double x, const char* name) {
    feclearexcept(FP_FAULTS);
    double r = f(x);
    computed(r);
    int faults = fetestexcept(FP_FAULTS);
    if (faults && !r7rs_mode) diagnose(name, faults);
    return r;
}

__attribute__((noinline)) static double call2(Fn2 f, double x, double y, const char* name) {
    feclearexcept(FP_FAULTS);
    double r = f(x, y);
    computed(r);
    int faults = fetestexcept(FP_FAULTS);
    if (faults && !r7rs_mode) diagnose(name, faults);
    return r;
}

// The library functions by address, so the calls above are real calls.
static double lib_exp(double x) { return std::exp(x); }
static double lib_log(double x) { return std::log(x); }
static double lib_sqrt(double x) { return std::sqrt(x); }
static double lib_sin(double x) { return std::sin(x); }
static double lib_cos(double x) { return std::cos(x); }
static double lib_tan(double x) { return std::tan(x); }
static double lib_asin(double x) { return std::asin(x); }
static double lib_acos(double x) { return std::acos(x); }
static double lib_atan(double x) { return std::atan(x); }
static double lib_atan2(double y, double x) { return std::atan2(y, x); }
static double lib_pow(double x, double y) { return std::pow(x, y); }

double m_exp(double x) { return call1(lib_exp, x, "exp"); }
double m_log(double x) { return call1(lib_log, x, "log"); }
// A square root faults only below zero (-0.0 and NaN are not), and floor
// and ceil never: the others need the flags read.
double m_sqrt(double x) { return x < 0.0 ? call1(lib_sqrt, x, "sqrt") : std::sqrt(x); }
double m_sin(double x) { return call1(lib_sin, x, "sin"); }
double m_cos(double x) { return call1(lib_cos, x, "cos"); }
double m_tan(double x) { return call1(lib_tan, x, "tan"); }
double m_asin(double x) { return call1(lib_asin, x, "asin"); }
double m_acos(double x) { return call1(lib_acos, x, "acos"); }
double m_atan(double x) { return call1(lib_atan, x, "atan"); }
double m_atan2(double y, double x) { return call2(lib_atan2, y, x, "atan2"); }
double m_pow(double x, double y) { return call2(lib_pow, x, y, "pow"); }
double m_floor(double x) { return std::floor(x); }
double m_ceil(double x) { return std::ceil(x); }
