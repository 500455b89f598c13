// What both fuzz targets share: the interpreter on a thread of its own with
// a fixed stack (so stack_start_ptr, and every continuation's frames, stay
// where they were), one input handed over at a time, and the global state
// put back between inputs so that a finding replays on its own.
#pragma once
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/data.h"
#include "io/io.h"
#include "storage/storage.h"
#include "toplevel/toplevel.h"

// No fake stacks, which would hide frames from the collector; no leak check
// at exit, since the input budget acts as an interrupt and an interrupt
// between taking a block and the cell that owns it may leave the block behind.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=0:detect_leaks=0"; }

// Scheme text each target evaluates once before the first input.
extern const char* fuzz_setup_text;

namespace fuzz {

// Cells one input may take before the budget interrupts it.
inline constexpr long CELL_BUDGET = 250000;
// The interpreter thread's stack: deep enough for real recursion, small
// enough that a collection's scan of it stays quick.
inline constexpr std::size_t STACK_BYTES = std::size_t(64) << 20;

inline const std::uint8_t* input_data;
inline std::size_t input_size;
inline void (*run_input)();  // the target's work on input_data, on the thread
inline sem_t input_ready, input_done;
inline Obj snapshot_symbol;  // its value lists (symbol . value) as set up

// Every symbol's value as the set-up left it, new symbols unbound.
inline void restore_globals() {
    Obj saved = symbol_value(snapshot_symbol);
    const Obj* buckets = vector_elements(symbol_table);
    for (long i = 0; i < vector_length(symbol_table); ++i)
        for (Obj l = buckets[i]; is_cell(l); l = cdr(l))
            if (is_symbol_cell(car(l))) set_symbol_value(car(l), IMM_UNDEFINED);
    for (Obj l = saved; is_cell(l); l = cdr(l)) set_symbol_value(car(car(l)), cdr(car(l)));
    set_symbol_value(snapshot_symbol, saved);
    verbose_level = 0;
    r7rs_mode = false;  // an import in the last input turned it on
    fuzz_cell_budget = CELL_BUDGET;
    fuzz_budget_overruns = 0;
}

inline void take_snapshot() {
    Obj saved = IMM_EMPTY_LIST;
    const Obj* buckets = vector_elements(symbol_table);
    for (long i = 0; i < vector_length(symbol_table); ++i)
        for (Obj l = buckets[i]; is_cell(l); l = cdr(l))
            if (is_symbol_cell(car(l))) saved = acons(car(l), symbol_value(car(l)), saved);
    set_symbol_value(snapshot_symbol, saved);
}

// Work that takes no cells (a loop of equal? over circular lists) is
// bounded by the thread's processor time instead: past a second, and every
// quarter second after, the input is spent as when its cells run out.
inline timer_t cpu_timer;
inline void on_cpu_timer(int) { fuzz_budget_spent(); }

inline void start_cpu_timer() {
    struct sigaction sa {};
    sa.sa_handler = on_cpu_timer;
    sa.sa_flags = SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = SIGUSR1;
    ev._sigev_un._tid = pid_t(syscall(SYS_gettid));
    if (timer_create(CLOCK_THREAD_CPUTIME_ID, &ev, &cpu_timer) != 0) std::abort();
}

// The timer's signal is taken only inside call_at_top_level, whose restart
// point its error jumps to; elsewhere it waits, and is dropped between inputs.
inline void take_cpu_timer(bool on) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    pthread_sigmask(on ? SIG_UNBLOCK : SIG_BLOCK, &set, nullptr);
}

inline void drop_cpu_timer() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    timespec now{};
    while (sigtimedwait(&set, nullptr, &now) == SIGUSR1) {}
}

inline void arm_cpu_timer(bool on) {
    itimerspec t{};
    if (on) {
        t.it_value.tv_sec = 1;
        t.it_interval.tv_nsec = 250000000;
    }
    timer_settime(cpu_timer, 0, &t, nullptr);
}

// A port reading len bytes of text; null for an empty text.
inline Obj text_port(const void* text, std::size_t len) {
    if (len == 0) return IMM_FALSE;
    std::FILE* f = fmemopen(const_cast<void*>(text), len, "r");
    if (!f) std::abort();
    return make_port(f, TC_PORT | PORT_OPEN | PORT_INPUT);
}

// Evaluates every datum of port at top level, errors returning to the loop.
inline void run_repl(void*) {
    take_cpu_timer(true);
    repl();
    take_cpu_timer(false);
}
inline void eval_port(Obj port) {
    current_input = port;
    while (is_open_input_port(current_input)) {
        int c = call_at_top_level(run_repl, nullptr);
        if (c == 0 || c == -1) break;
    }
    // The global, not the local: a continuation of an earlier input may
    // have brought back that input's frames. No longer the console, the
    // port's stream is really closed.
    Obj done = current_input;
    current_input = IMM_FALSE;
    if (is_open_input_port(done)) close_port(done);
}

inline void eval_text(const char* text) { eval_port(text_port(text, std::strlen(text))); }

inline void* interpreter_thread(void*) {
    static const char setup_tag[] = "\x01" "fuzz-snapshot";
    init_system(false);
    volatile char base = 0;
    stack_start_ptr = reinterpret_cast<void*>((reinterpret_cast<Obj>(&base) + 16) & ~Obj(15));
    snapshot_symbol = intern(setup_tag, long(sizeof setup_tag - 1));
    eval_text(fuzz_setup_text);
    take_snapshot();
    take_cpu_timer(false);
    start_cpu_timer();
    for (;;) {
        sem_wait(&input_ready);
        restore_globals();
        arm_cpu_timer(true);
        run_input();
        arm_cpu_timer(false);
        drop_cpu_timer();
        sem_post(&input_done);
    }
}

inline void start(void (*work)()) {
    setenv("KAV_GRAPHICS", "offscreen", 1);
    setenv("KAV_LINE_EDIT", "0", 1);
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    run_input = work;
    sem_init(&input_ready, 0, 0);
    sem_init(&input_done, 0, 0);
    void* stack = mmap(nullptr, STACK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
    if (stack == MAP_FAILED) std::abort();
    set_stack_bounds(static_cast<char*>(stack));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, STACK_BYTES);
    pthread_t t;
    if (pthread_create(&t, &attr, interpreter_thread, nullptr) != 0) std::abort();
}

inline void run(const std::uint8_t* data, std::size_t size) {
    input_data = data;
    input_size = size;
    sem_post(&input_ready);
    sem_wait(&input_done);
}

}  // namespace fuzz
