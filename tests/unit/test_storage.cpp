// Representation, heap and symbol-table internals that Scheme cannot see.
#include <gtest/gtest.h>

#include <vector>

#include "test_heap.h"
#include <pthread.h>

#include "io/io.h"
#include "storage/storage.h"
#include "toplevel/toplevel.h"

namespace {

// The heap stops growing at half the memory there is: the machine's, or
// its control group's limit when that is smaller and set.
TEST(HeapCap, HalfOfTheMemoryThereIs) {
    const std::uint64_t gib = std::uint64_t(1) << 30;
    struct Case {
        const char* limit;
        std::uint64_t want;
    } cases[] = {
        {nullptr, 12 * gib},                 // no control group file
        {"max\n", 12 * gib},                 // cgroup v2 without a limit
        {"9223372036854771712\n", 12 * gib}, // cgroup v1 without a limit
        {"4294967296\n", 2 * gib},           // a 4 GiB container
        {"0\n", 12 * gib},                   // nonsense is no limit
        {"", 12 * gib},
    };
    for (const Case& c : cases) EXPECT_EQ(heap_cap_bytes(24 * gib, c.limit), c.want) << (c.limit ? c.limit : "null");
}

// Sets up a heap once for the whole test program; the collector scans the
// stack up to the top of this thread's stack.
TEST(Representation, ImmediatesKeepTheirBitPatterns) {
    EXPECT_EQ(make_fixnum(-1), Obj(0xFFFFFFFEu));
    EXPECT_EQ(make_fixnum(FIXNUM_MAX), Obj(0x7FFFFFFEu));
    EXPECT_EQ(fixnum_value(make_fixnum(FIXNUM_MIN)), FIXNUM_MIN);
    EXPECT_TRUE(is_fixnum(Obj(6)));  // 110 endings are fixnums too
    EXPECT_EQ(make_char(200), Obj(0xC8F4));
    EXPECT_EQ(char_code(make_char(200)), 200u);
    EXPECT_EQ(FORM_AND, Obj(0x0004));
    EXPECT_EQ(FORM_LAMBDA, Obj(0x0E3C));
    EXPECT_EQ(FORM_DEFINED_P, Obj(0x1E74));
    EXPECT_EQ(IMM_EMPTY_LIST, Obj(0x3374));
    for (unsigned n = 0; n < FORM_MARKER_COUNT; ++n) {
        EXPECT_TRUE(is_form_marker(special_immediate(n))) << n;
        EXPECT_TRUE(is_immediate(special_immediate(n))) << n;
    }
    for (unsigned n = FORM_MARKER_COUNT; n < SPECIAL_COUNT; ++n) EXPECT_FALSE(is_form_marker(special_immediate(n))) << n;
}

struct LocalRefCase { unsigned depth, pos; bool rest; Obj word; };

// Position in bits 16-31, the rest flag in bit 15, depth in bits 8-14, 0xFC.
TEST(Representation, LocalRefWords) {
    const LocalRefCase cases[] = {
        {0, 0, false, 0xFC},
        {3, 4464, true, 0x117083FC},
        {127, 65535, false, 0xFFFF7FFC},
        {1, 2, true, 0x000281FC},
    };
    for (const LocalRefCase& c : cases) {
        Obj w = make_local_ref(c.depth, c.pos, c.rest);
        EXPECT_EQ(w, c.word) << c.depth << " " << c.pos;
        EXPECT_TRUE(is_local_ref(w));
        EXPECT_EQ(local_ref_depth(w), c.depth);
        EXPECT_EQ(local_ref_pos(w), c.pos);
        EXPECT_EQ(local_ref_rest(w), c.rest);
    }
}

TEST(Heap, FirstSegmentHolds8099Cells) {
    ensure_heap();
    for (int i = 0; i < hplims_used; i += 2) {
        EXPECT_EQ(long((hplims[i + 1] - hplims[i]) / sizeof(Cell)), 8099);
        EXPECT_EQ(hplims[i] % sizeof(Cell), 0u);
    }
}

TEST(Heap, SegmentsStaySortedAsTheHeapGrows) {
    ensure_heap();
    for (int i = 0; i < 5; ++i) grow_heap();
    for (int i = 0; i + 2 < hplims_used; i += 2) {
        EXPECT_LT(hplims[i], hplims[i + 1]);
        EXPECT_LE(hplims[i + 1], hplims[i + 2]);
    }
    long total = 0;
    for (int i = 0; i < hplims_used; i += 2) total += long((hplims[i + 1] - hplims[i]) / sizeof(Cell));
    EXPECT_EQ(total, heap_cells);
}

TEST(Heap, CollectionCountsEveryFreeCell) {
    ensure_heap();
    Obj keep = cons(make_fixnum(1), IMM_EMPTY_LIST);
    gc_collect();
    EXPECT_EQ(free_cell_count(), gc_cells_collected);
    EXPECT_EQ(car(keep), make_fixnum(1));  // held only by this local
    gc_check_heap();
}

// A cell taken for a new object and half filled when an interrupt jumps
// away still holds what it held while free; when a stale word keeps it,
// the collection must pass over whatever that leads to.
TEST(Heap, HalfFilledCellSurvivesACollection) {
    ensure_heap();
    gc_collect();
    Cell* c = new_cell();
    c->car = make_fixnum(7);  // the cdr still holds what the free cell held
    volatile Obj stale = make_obj(c);
    gc_collect();
    EXPECT_EQ(car(stale), make_fixnum(7));
    gc_check_heap();
    c->cdr = IMM_EMPTY_LIST;
}

// The lazy sweep hands out the free cells in the order an eager sweep
// threaded them: segments from the highest address down, each from its
// highest cell down; a segment added after the collection comes first,
// from its lowest cell up. object-hash numbers depend on that order.
TEST(Heap, CellsComeInTheOrderAnEagerSweepThreadsThem) {
    ensure_heap();
    Obj keep = IMM_EMPTY_LIST;
    for (int i = 0; i < 3000; ++i) {
        Obj c = cons(make_fixnum(i), IMM_EMPTY_LIST);
        if (i % 3 == 0 || i % 7 == 0) keep = cons(c, keep);
    }
    gc_collect();
    std::vector<Obj> expected;
    for (int i = hplims_used - 2; i >= 0; i -= 2)
        for (Obj c = hplims[i + 1] - sizeof(Cell); c >= hplims[i]; c -= sizeof(Cell))
            if (!heap_cell_containing(c)) expected.push_back(c);
    ASSERT_EQ(long(expected.size()), gc_cells_collected);
    for (std::size_t k = 0; k < 2500; ++k) ASSERT_EQ(cons(IMM_TRUE, IMM_FALSE), expected[k]) << k;
    gc_collect();
    grow_heap();
    Obj c1 = cons(IMM_TRUE, IMM_FALSE), c2 = cons(IMM_TRUE, IMM_FALSE);
    bool segment_start = false;
    for (int i = 0; i < hplims_used; i += 2) segment_start |= hplims[i] == c1;
    EXPECT_TRUE(segment_start);
    EXPECT_EQ(c2, c1 + sizeof(Cell));  // the fresh segment, upwards
    EXPECT_EQ(car(car(keep)), make_fixnum(2999 - 2999 % 3));  // held only by this local
    gc_check_heap();
}

// Stores a fresh pair into v[i], keeping no other reference to it.
__attribute__((noinline)) void store_fresh_pair(Obj v, long i) { vector_store(v, i, cons(make_fixnum(42), IMM_EMPTY_LIST)); }

// Marking finds no cell in a vector of fixnums and flags it, so the next
// collections pass over its elements; storing a pair must clear the flag,
// or the pair, held by nothing else, would be swept while still in use.
TEST(Heap, VectorOfFixnumsIsFlaggedAndAStoredPairSurvives) {
    ensure_heap();
    Obj v = alloc_vector(64, IMM_EMPTY_LIST, "vector");
    vector_store(v, 3, cons(IMM_TRUE, IMM_FALSE));
    EXPECT_FALSE(car(v) & VECTOR_NO_CELLS);
    for (long i = 0; i < 64; ++i) vector_store(v, i, make_fixnum(i));
    EXPECT_FALSE(car(v) & VECTOR_NO_CELLS);  // stores of immediates never set it
    gc_collect();
    EXPECT_TRUE(car(v) & VECTOR_NO_CELLS);
    EXPECT_EQ(vector_length(v), 64);
    store_fresh_pair(v, 10);
    EXPECT_FALSE(car(v) & VECTOR_NO_CELLS);
    scrub_stack();
    gc_collect();
    for (int round = 0; round < 3; ++round)  // reuse what the collections freed
        for (int k = 0; k < 3000; ++k) cons(make_fixnum(-1), make_fixnum(-1));
    gc_collect();
    Obj p = vector_elements(v)[10];
    ASSERT_TRUE(is_pair(p));
    EXPECT_EQ(car(p), make_fixnum(42));
    EXPECT_EQ(cdr(p), IMM_EMPTY_LIST);
    EXPECT_FALSE(car(v) & VECTOR_NO_CELLS);
    gc_check_heap();
}

// Two cells, outer pointing at inner, known afterwards only by their indexes.
__attribute__((noinline)) static void make_dead_pair(long* outer, long* inner) {
    Obj i = cons(make_fixnum(1), IMM_EMPTY_LIST);
    Obj o = cons(i, IMM_EMPTY_LIST);
    *outer = heap_cell_index(o);
    *inner = heap_cell_index(i);
}

// A stale word pointing at a cell that died and was not handed out again
// keeps nothing: the cell is free, and what it pointed to is not traced.
TEST(Heap, StaleWordAtAFreeCellKeepsNothing) {
    ensure_heap();
    gc_collect();
    long outer = -1, inner = -1;
    make_dead_pair(&outer, &inner);
    scrub_stack();
    gc_collect();
    // The sanitizer build's stack keeps stale copies that scrubbing misses.
    if (heap_cell_containing(heap_cell_at_index(outer)) || heap_cell_containing(heap_cell_at_index(inner)))
        GTEST_SKIP() << "a stale word in this build still holds the pair";
    volatile Obj stale = heap_cell_at_index(outer);  // still holds a pointer at inner
    gc_collect();
    EXPECT_EQ(heap_cell_containing(stale), 0u);
    EXPECT_EQ(heap_cell_containing(heap_cell_at_index(inner)), 0u);
    gc_check_heap();
}

TEST(Heap, HeapCellIndexRoundTrips) {
    ensure_heap();
    Obj p = cons(IMM_TRUE, IMM_FALSE);
    long i = heap_cell_index(p);
    EXPECT_GE(i, 0);
    EXPECT_EQ(heap_cell_at_index(i), p);
    EXPECT_EQ(heap_cell_containing(p + 8), p);
    EXPECT_EQ(heap_cell_index(Obj(16)), -1);
}

TEST(Symbols, MarkersLiveInTheirHashedBuckets) {
    ensure_heap();
    for (unsigned k = 0; k < FORM_MARKER_COUNT; ++k) {
        const char* name = special_names[k];
        long len = long(std::strlen(name));
        EXPECT_EQ(intern(name, len), special_immediate(k)) << name;
        Obj bucket = vector_elements(symbol_table)[symbol_hash(name, len)];
        bool found = false;
        for (Obj l = bucket; is_cell(l); l = cdr(l)) found |= car(l) == special_immediate(k);
        EXPECT_TRUE(found) << name;
    }
    Obj iff = intern("iff", 3);
    EXPECT_TRUE(is_symbol_cell(iff));
    EXPECT_EQ(intern("iff", 3), iff);
    EXPECT_NE(intern("i", 1), iff);
}

struct HashCase { const char* name; long len; unsigned bucket; };

// Buckets worked out by hand: h = ((h * 17) mod 65536 xor byte) mod 137,
// byte by byte from 0; "car" goes 99, 134, 4.
TEST(Symbols, HashGivesKnownBuckets) {
    const HashCase cases[] = {
        {"", 0, 0}, {"a", 1, 97}, {"ab", 2, 48}, {"car", 3, 4},
        {"lambda", 6, 67}, {"list->vector", 12, 55},
        {"\xC8", 1, 63},  // bytes count unsigned
    };
    for (const HashCase& c : cases) EXPECT_EQ(symbol_hash(c.name, c.len), c.bucket) << c.name;
}

}  // namespace
