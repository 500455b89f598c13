// Maps from cells to small integers: the cells a datum label's patch has
// visited, the pairs and vectors write has seen and the labels it gave.
// Open addressing on the cell's address; the arrays are the system
// allocator's and are kept for the next use, so a jump out of a walk
// leaks nothing.
#include <cstdlib>

#include "../storage/config.h"
#include "../storage/signal.h"
#include "internal.h"

static std::size_t slot_of(Obj key, long cap) {
    std::uint64_t h = std::uint64_t(key) * 0x9E3779B97F4A7C15ull;
    return std::size_t(h >> 20) & std::size_t(cap - 1);
}

// A map grown past CELL_MAP_KEPT slots by a large datum is given back,
// so that clearing it for each later small one costs little.
void cell_map_clear(CellMap& m) {
    if (m.cap > CELL_MAP_KEPT) {
        std::free(m.keys);
        std::free(m.values);
        m.keys = nullptr;
        m.values = nullptr;
        m.cap = 0;
    }
    for (long i = 0; i < m.cap; ++i) m.keys[i] = 0;
    m.used = 0;
}

int* cell_map_find(CellMap& m, Obj key) {
    if (m.cap == 0) return nullptr;
    for (std::size_t i = slot_of(key, m.cap);; i = (i + 1) & std::size_t(m.cap - 1)) {
        if (m.keys[i] == key) return &m.values[i];
        if (m.keys[i] == 0) return nullptr;
    }
}

// Doubles the arrays (or makes the first ones), keeping the entries.
static void grow(CellMap& m, const char* name) {
    long cap = m.cap ? 2 * m.cap : CELL_MAP_FIRST;
    Obj* keys = static_cast<Obj*>(std::calloc(std::size_t(cap), sizeof(Obj)));
    int* values = static_cast<int*>(std::malloc(std::size_t(cap) * sizeof(int)));
    if (!keys || !values) {
        std::free(keys);
        std::free(values);
        signal_error(make_fixnum(cap), ERR_NO_MEMORY, name);
    }
    for (long i = 0; i < m.cap; ++i) {
        if (m.keys[i] == 0) continue;
        std::size_t j = slot_of(m.keys[i], cap);
        while (keys[j] != 0) j = (j + 1) & std::size_t(cap - 1);
        keys[j] = m.keys[i];
        values[j] = m.values[i];
    }
    std::free(m.keys);
    std::free(m.values);
    m.keys = keys;
    m.values = values;
    m.cap = cap;
}

int* cell_map_add(CellMap& m, Obj key, int value, const char* name) {
    if (2 * (m.used + 1) > m.cap) grow(m, name);
    std::size_t i = slot_of(key, m.cap);
    while (m.keys[i] != 0 && m.keys[i] != key) i = (i + 1) & std::size_t(m.cap - 1);
    if (m.keys[i] == 0) {
        m.keys[i] = key;
        m.values[i] = value;
        ++m.used;
    }
    return &m.values[i];
}
