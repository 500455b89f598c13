// Preloaded into kav by bench/run.py: makes the process CPU clock run
// SCALE times fast, so that collections of a few milliseconds show up in
// kav's coarse (18.2 Hz) clock instead of rounding to zero.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>

#define SCALE 1000

int clock_gettime(clockid_t id, struct timespec* ts) {
    static int (*real)(clockid_t, struct timespec*);
    if (!real) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    int r = real(id, ts);
    if (r == 0 && id == CLOCK_PROCESS_CPUTIME_ID) {
        long long ns = ((long long)ts->tv_sec * 1000000000LL + ts->tv_nsec) * SCALE;
        ts->tv_sec = ns / 1000000000LL;
        ts->tv_nsec = ns % 1000000000LL;
    }
    return r;
}
