// Continuations by copying the stack: capture saves the stack from the
// capture point up to stack_start_ptr with the machine context; resuming
// copies it back from a frame below that region and jumps into the context.
#include <csetjmp>
#include <cstring>
#ifdef KAV_SANITIZE
#include <sanitizer/asan_interface.h>
#endif

#include "../io/io.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "internal.h"

Obj thrown_value = IMM_UNDEFINED;

// Copies stack words; the sanitizer build copies word by word so that the
// intercepted memcpy never sees the stack's poisoned areas.
__attribute__((no_sanitize("address"))) static void copy_words(Obj* dst, const Obj* src, long n) {
#ifdef KAV_SANITIZE
    volatile Obj* d = dst;
    const volatile Obj* s = src;
    for (long i = 0; i < n; ++i) d[i] = s[i];
#else
    std::memcpy(dst, src, std::size_t(n) * sizeof(Obj));
#endif
}

// An address below the caller's whole frame.
__attribute__((noinline)) static char* deeper_frame() { return static_cast<char*>(__builtin_frame_address(0)); }

// The continuation of the call of capture_continuation, captured here; 0
// when it is resumed, its value then in thrown_value.
__attribute__((noinline, no_sanitize("address"))) static Obj take_continuation() {
    char* low = reinterpret_cast<char*>(reinterpret_cast<Obj>(deeper_frame() - 64) & ~Obj(15));
    long n = long((static_cast<char*>(stack_start_ptr) - low) / long(sizeof(Obj)));
    std::size_t bytes = offsetof(ContinuationBlock, words) + std::size_t(n) * sizeof(Obj);
    bool outer = defer_interrupts();  // until the cell owns the block
    auto* block = static_cast<ContinuationBlock*>(must_malloc_unlimited(bytes, 4 * n + 20, "continuation"));
    block->state = save_dynamic_state();
    Cell* c = new_cell();
    fill_owner_cell(c, (Obj(n) << 8) | TC_CONTINUATION, reinterpret_cast<Obj>(block));
    Obj k = make_obj(c);
    ++continuations_made;
    allow_interrupts(outer);
    if (setjmp(block->context) != 0) return 0;
    copy_words(block->words, reinterpret_cast<const Obj*>(low), n);
    return k;
}

// The call of proc is a tail call: no frame of this routine stays under
// it, and so none in the continuations captured deeper.
__attribute__((noinline, no_sanitize("address"))) Obj capture_continuation(Obj proc) {
    Obj k = take_continuation();
    if (!k) return thrown_value;
    return apply1(proc, k);
}

// Runs with its frame wholly below the region it overwrites.
[[noreturn]] __attribute__((noinline, no_sanitize("address"))) static void restore_stack(Obj k, Obj v) {
    ContinuationBlock* block = continuation_block(k);
    long n = long(length_field(k));
    char* low = static_cast<char*>(stack_start_ptr) - n * long(sizeof(Obj));
    copy_words(reinterpret_cast<Obj*>(low), block->words, n);
    thrown_value = v;
#ifdef KAV_SANITIZE
    // The sanitizer's own clean-up at a long jump gives up on stacks deeper
    // than 64 MiB: clear the old frames' red zones from here up ourselves.
    char* here = static_cast<char*>(__builtin_frame_address(0));
    __asan_unpoison_memory_region(here, std::size_t(static_cast<char*>(stack_start_ptr) - here));
#endif
    std::longjmp(block->context, 1);
}

void resume_continuation(Obj k, Obj v) {
    restore_dynamic_state(continuation_block(k)->state);
    use_stack_reserve(false);  // a stack overflow's handler that escapes leaves the reserve
    long n = long(length_field(k));
    char* low = static_cast<char*>(stack_start_ptr) - n * long(sizeof(Obj));
    char* here = deeper_frame();
    if (here > low - CONT_RESTORE_MARGIN) {
        // Take enough stack that the restoring frame lies below the region.
        std::size_t gap = std::size_t(here - low) + CONT_RESTORE_PAD;
        volatile char* pad = static_cast<char*>(__builtin_alloca(gap));
        pad[0] = 0;
    }
    restore_stack(k, v);
}
