// Object hashing: object-hash gives every object a fixnum and object-unhash
// turns the fixnum back into the object. No table of objects is kept.
//
// A cell's number is its position counted over the heap segments, 0 up; an
// immediate's number is negative, -1 - m, where m below IMM_SPAN is a
// character or special constant (its word shifted right by 2) and m from
// IMM_SPAN on is a fixnum in zigzag order (0, -1, 1, -2, ...). Fixnums of
// magnitude below 2^28 - 8192 come back unchanged; larger ones share numbers.
#include <cstdlib>

#include "internal.h"
#include "prims.h"
#include "signal.h"
#include "storage.h"

// Codes of characters and special constants: their words are below 2^16.
static constexpr long IMM_SPAN = 1L << 14;
// Codes left for fixnums among the 2^29 negative fixnums.
static constexpr long FIXNUM_SPAN = (1L << 29) - IMM_SPAN;

// Segments in the order this file first saw them. Numbering by that order
// rather than by address keeps a cell's number fixed while it lives: a new
// segment may land below older ones in memory, and segments never go away.
struct HashSegment {
    Obj first;
    Obj end;
    long base;  // number of the segment's first cell
};
static HashSegment* segments = nullptr;
static int segment_count = 0;
static long segment_capacity = 0;
static long numbered_cells = 0;

static bool known_segment(Obj first) {
    for (int i = 0; i < segment_count; ++i)
        if (segments[i].first == first) return true;
    return false;
}

static void add_segment(Obj first, Obj end) {
    if (segment_count == segment_capacity)
        segments = static_cast<HashSegment*>(grow_array(segments, segment_capacity, 16, sizeof(HashSegment), "object-hash"));
    segments[segment_count++] = {first, end, numbered_cells};
    numbered_cells += long((end - first) / sizeof(Cell));
}

// Numbers the segments added to the heap since the last call. May signal.
static void number_new_segments() {
    if (segment_count * 2 == hplims_used) return;
    for (int i = 0; i < hplims_used; i += 2)
        if (!known_segment(hplims[i])) add_segment(hplims[i], hplims[i + 1]);
}

// Number of a heap cell, or -1 when it lies in no segment.
static long cell_number(Obj cell) {
    for (int i = 0; i < segment_count; ++i)
        if (cell >= segments[i].first && cell < segments[i].end)
            return segments[i].base + long((cell - segments[i].first) / sizeof(Cell));
    return -1;
}

// The cell with that number, or 0.
static Obj numbered_cell(long n) {
    for (int i = 0; i < segment_count; ++i) {
        long count = long((segments[i].end - segments[i].first) / sizeof(Cell));
        if (n >= segments[i].base && n < segments[i].base + count)
            return segments[i].first + Obj(n - segments[i].base) * sizeof(Cell);
    }
    return 0;
}

static long immediate_code(Obj x) {
    if (is_fixnum(x)) {
        long n = fixnum_value(x);
        long zigzag = n >= 0 ? 2 * n : -2 * n - 1;
        return IMM_SPAN + zigzag % FIXNUM_SPAN;
    }
    return long((x & 0xFFFF) >> 2);
}

static Obj immediate_from_code(long m) {
    if (m >= IMM_SPAN) {
        long zigzag = m - IMM_SPAN;
        return make_fixnum(zigzag % 2 == 0 ? zigzag / 2 : -(zigzag + 1) / 2);
    }
    Obj w = Obj(m) << 2;
    return is_char(w) || is_special(w) ? w : IMM_FALSE;
}

// Every object has a number; no argument check.
static Obj object_hash(Obj x) {
    if (is_cell(x)) {
        number_new_segments();
        long n = cell_number(x);
        if (n >= 0) return make_fixnum(n);
    }
    return make_fixnum(-1 - immediate_code(x));
}

// The object numbered k, or #f for a free cell or a number naming nothing.
static Obj object_unhash(Obj k) {
    long n = check_fixnum(k, ERR_ARG1, "object-unhash");
    if (n < 0) return immediate_from_code(-1 - n);
    number_new_segments();
    Obj cell = numbered_cell(n);
    if (!cell || !heap_cell_containing(cell)) return IMM_FALSE;
    return cell;
}

static const PrimEntry<PK_ARGS1> hash_args1[] = {
    {"object-hash", object_hash},
    {"object-unhash", object_unhash},
    {nullptr, nullptr},
};

void register_hash_primitives() { register_primitives(hash_args1); }
