// The heap every unit test shares: made once, by whichever suite asks first.
#pragma once
#include <pthread.h>

#include "data/data.h"
#include "io/io.h"
#include "storage/storage.h"
#include "toplevel/toplevel.h"

// The top of this thread's stack, so the collector's scan sees every frame.
inline void* test_stack_top() {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    void* base;
    size_t size;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    return static_cast<char*>(base) + size - 64;
}

inline void ensure_heap() {
    stack_start_ptr = test_stack_top();
    if (heap_origin) return;  // another suite made it
    init_case_tables();
    init_storage();
    restart_ok = 1;
}
