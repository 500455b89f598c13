// list_length on chains Scheme cannot build (memoized code pairs), and on
// every shape of circular chain, since the evaluator relies on it.
#include <gtest/gtest.h>

#include "test_heap.h"
#include <pthread.h>

#include "data/data.h"
#include "io/io.h"
#include "storage/storage.h"
#include "toplevel/toplevel.h"

namespace {

// A chain of n fresh pairs ending in tail.
Obj chain(long n, Obj tail) {
    for (long i = 0; i < n; ++i) tail = cons(make_fixnum(i), tail);
    return tail;
}

Obj last_pair(Obj l) {
    while (is_pair(cdr(l))) l = cdr(l);
    return l;
}

TEST(DataListLength, ProperAndImproperChains) {
    ensure_heap();
    for (long n = 0; n <= 6; ++n) {
        EXPECT_EQ(list_length(chain(n, IMM_EMPTY_LIST)), n) << n;
        EXPECT_EQ(list_length(chain(n, make_fixnum(7))), -1) << n;
        EXPECT_EQ(list_length(chain(n, empty_string)), -1) << n;  // a cell that is not a pair
    }
}

TEST(DataListLength, EveryCircularShapeGivesMinusOne) {
    ensure_heap();
    for (long lead = 0; lead <= 4; ++lead)
        for (long cycle = 1; cycle <= 5; ++cycle) {
            Obj loop = chain(cycle, IMM_EMPTY_LIST);
            set_cdr(last_pair(loop), loop);
            EXPECT_EQ(list_length(chain(lead, loop)), -1) << lead << " then a cycle of " << cycle;
        }
}

TEST(DataListLength, MemoizedCodePairsEndTheList) {
    ensure_heap();
    Obj sym = intern("data-test-symbol", 16);
    Obj code = cons(make_global_ref(sym), IMM_EMPTY_LIST);
    EXPECT_FALSE(is_pair(code));
    EXPECT_EQ(list_length(code), -1);
    EXPECT_EQ(list_length(cons(make_fixnum(1), code)), -1);
}

}  // namespace
