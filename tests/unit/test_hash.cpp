// object-hash / object-unhash: the numbering of cells and immediates.
#include <gtest/gtest.h>

#include "test_heap.h"
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "storage/prims.h"
#include "storage/storage.h"

namespace {

Prim1 routine(const char* name) {
    Obj p = symbol_value(intern(name, long(std::strlen(name))));
    return reinterpret_cast<Prim1>(primitive_routine(p));
}

class ObjectHash : public ::testing::Test {
protected:
    void SetUp() override {
        stack_start_ptr = test_stack_top();
        if (!heap_origin) init_storage();
        if (!is_primitive(symbol_value(intern("object-hash", 11)))) register_storage_primitives();
        hash = routine("object-hash");
        unhash = routine("object-unhash");
    }
    Prim1 hash = nullptr;
    Prim1 unhash = nullptr;
};

TEST_F(ObjectHash, ImmediatesRoundTripWithDistinctNegativeNumbers) {
    std::set<Obj> seen;
    Obj cases[64];
    int n = 0;
    for (long v : {0L, 5L, -1L, 1L, 268427263L, -268427264L, -123456L}) cases[n++] = make_fixnum(v);
    for (unsigned c : {0u, unsigned('a'), 200u, 255u}) cases[n++] = make_char(c);
    for (unsigned k = 0; k < SPECIAL_COUNT; ++k) cases[n++] = special_immediate(k);
    for (int i = 0; i < n; ++i) {
        Obj h = hash(cases[i]);
        ASSERT_TRUE(is_fixnum(h));
        EXPECT_LT(fixnum_value(h), 0) << std::hex << cases[i];
        EXPECT_EQ(unhash(h), cases[i]) << std::hex << cases[i];
        EXPECT_TRUE(seen.insert(h).second) << "shared number for " << std::hex << cases[i];
    }
}

TEST_F(ObjectHash, NumbersThatNameNothingGiveFalse) {
    EXPECT_EQ(unhash(make_fixnum(-3)), IMM_FALSE);  // code 2: no immediate has word 8
    EXPECT_EQ(unhash(make_fixnum(FIXNUM_MAX)), IMM_FALSE);  // beyond every segment
    Obj free_cell = 0;
    for (Obj c = hplims[hplims_used - 1] - sizeof(Cell); !free_cell && c >= hplims[0]; c -= sizeof(Cell))
        if (heap_cell_index(c) >= 0 && !heap_cell_containing(c)) free_cell = c;
    ASSERT_NE(free_cell, 0u);
    Obj h = hash(free_cell);
    EXPECT_GE(fixnum_value(h), 0);
    EXPECT_EQ(unhash(h), IMM_FALSE);
}

// A segment that lands below older ones in memory must not renumber them.
TEST_F(ObjectHash, CellNumbersSurviveNewSegmentsAnywhere) {
    std::vector<std::pair<Obj, Obj>> hashed;  // (cell, its number when hashed)
    hashed.push_back({cons(make_fixnum(0), IMM_EMPTY_LIST), 0});
    hashed.back().second = hash(hashed.back().first);
    bool landed_below = false;
    auto capacity = [](long segs) { long c = 1; while (c < segs) c *= 2; return c; };
    for (int attempt = 0; attempt < 8 && !landed_below; ++attempt) {
        // Room in the segment table first, so that growing it takes no hole.
        while (hplims_used / 2 + 2 > capacity(hplims_used / 2)) grow_heap();
        // Leave a hole the size of a segment below the next one, then fill it.
        void* volatile hole = std::malloc(std::size_t(HEAP_SEG_SIZE) * 2);  // volatile: kept, not optimised out
        grow_heap();
        Obj b = cons(make_fixnum(1), IMM_EMPTY_LIST);  // first cell of that segment
        hashed.push_back({b, hash(b)});
        std::free(hole);
        grow_heap();
        Obj c = cons(make_fixnum(2), IMM_EMPTY_LIST);
        hashed.push_back({c, hash(c)});
        landed_below = c < b;
    }
    EXPECT_TRUE(landed_below) << "the allocator never placed a segment below another";
    std::set<Obj> numbers;
    for (auto [cell, h] : hashed) {
        EXPECT_EQ(hash(cell), h);
        EXPECT_EQ(unhash(h), cell);
        EXPECT_TRUE(numbers.insert(h).second);
    }
}

TEST_F(ObjectHash, EveryCellOfEverySegmentRoundTrips) {
    std::set<Obj> numbers;
    for (int i = 0; i < hplims_used; i += 2) {
        for (Obj cell = hplims[i]; cell < hplims[i + 1]; cell += sizeof(Cell)) {
            Obj h = hash(cell);
            ASSERT_TRUE(numbers.insert(h).second);
            if (heap_cell_containing(cell)) {
                ASSERT_EQ(unhash(h), cell);
            }
        }
    }
}

}  // namespace
