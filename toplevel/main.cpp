// The program's entry point: the interpreter runs on a thread of its own
// whose large stack lets deep non-tail recursion work.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "../storage/config.h"
#include "../storage/signal.h"
#include "internal.h"

struct ProgramArgs { int argc; char** argv; int status; };

static void* interpreter_thread(void* p) {
    auto* a = static_cast<ProgramArgs*>(p);
    sigset_t set;
    sigemptyset(&set);
    pthread_sigmask(SIG_SETMASK, &set, nullptr);
    a->status = run_program(a->argc - leading_mode_options(a->argc, a->argv) <= 1, a->argc, a->argv);
    return nullptr;
}

// A standard stream that came closed is held by /dev/null, opened for
// reading only: reading it is the end of input and writing it fails as a
// closed one would, and no file the program opens can take its number and
// receive what was meant for the console.
static void hold_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int held = open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
}

// Reserves the interpreter's stack: the full size, or under an address-space
// limit the largest that leaves most of it to the heap. A smaller stack only
// means that deep recursion reports its overflow sooner.
static void* reserve_stack(std::size_t* size) {
    std::size_t n = INTERP_STACK_SIZE;
    rlimit r;
    if (getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY && r.rlim_cur / 4 < n) n = r.rlim_cur / 4;
    n &= ~std::size_t(4095);
    if (n < INTERP_STACK_MIN) n = INTERP_STACK_MIN;
    for (;; n /= 2) {
        if (n < INTERP_STACK_MIN) n = INTERP_STACK_MIN;
        void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (p != MAP_FAILED || n == INTERP_STACK_MIN) {
            *size = n;
            return p;
        }
    }
}

int main(int argc, char** argv) {
    hold_closed_standard_streams();
    // Signals belong to the interpreter thread: keep them off this one.
    sigset_t set;
    sigfillset(&set);
    pthread_sigmask(SIG_SETMASK, &set, nullptr);
    std::size_t stack_size = 0;
    void* stack = reserve_stack(&stack_size);
    if (stack == MAP_FAILED) {
        std::perror("kav: cannot reserve the interpreter's stack");
        return 1;
    }
    mprotect(stack, 4096, PROT_NONE);  // a guard page below the stack
    set_stack_bounds(static_cast<char*>(stack));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, stack_size);
    ProgramArgs args{argc, argv, 0};
    pthread_t t;
    if (pthread_create(&t, &attr, interpreter_thread, &args) != 0) {
        std::perror("kav: cannot start the interpreter");
        return 1;
    }
    pthread_join(t, nullptr);
    std::fflush(stdout);
    return args.status;
}
