// The program's entry point: the interpreter runs on a thread of its own
// whose large stack lets deep non-tail recursion work.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <sys/mman.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "../eval/eval.h"
#include "../storage/config.h"
#include "toplevel.h"

int run_program(bool interactive, int argc, char** argv);

struct ProgramArgs { int argc; char** argv; int status; };

static void* interpreter_thread(void* p) {
    auto* a = static_cast<ProgramArgs*>(p);
    sigset_t set;
    sigemptyset(&set);
    pthread_sigmask(SIG_SETMASK, &set, nullptr);
    a->status = run_program(a->argc <= 1, a->argc, a->argv);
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

int main(int argc, char** argv) {
    hold_closed_standard_streams();
    // Signals belong to the interpreter thread: keep them off this one.
    sigset_t set;
    sigfillset(&set);
    pthread_sigmask(SIG_SETMASK, &set, nullptr);
    void* stack = mmap(nullptr, INTERP_STACK_SIZE, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        std::perror("kav: cannot reserve the interpreter's stack");
        return 1;
    }
    mprotect(stack, 4096, PROT_NONE);  // a guard page below the stack
    set_stack_bounds(static_cast<char*>(stack));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, INTERP_STACK_SIZE);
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
