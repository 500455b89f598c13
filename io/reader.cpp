// The reader: bytes of an input stream to data.
#include <cstdio>

#include "../storage/storage.h"
#include "../toplevel/toplevel.h"
#include "io.h"

long input_line_number = 1;
unsigned char upcase_table[256];
unsigned char downcase_table[256];

// Codes 0 to 32 by index, then the reader's extra names, then del.
const CharName char_names[40] = {
    {"nul", 0},      {"soh", 1},     {"stx", 2},        {"etx", 3},      {"eot", 4},     {"enq", 5},
    {"ack", 6},      {"bel", 7},     {"bs", 8},         {"ht", 9},       {"nl", 10},     {"vt", 11},
    {"np", 12},      {"cr", 13},     {"so", 14},        {"si", 15},      {"dle", 16},    {"dc1", 17},
    {"dc2", 18},     {"dc3", 19},    {"dc4", 20},       {"nak", 21},     {"syn", 22},    {"etb", 23},
    {"can", 24},     {"em", 25},     {"sub", 26},       {"esc", 27},     {"fs", 28},     {"gs", 29},
    {"rs", 30},      {"us", 31},     {"space", 32},     {"newline", 10}, {"tab", 9},     {"backspace", 8},
    {"return", 13},  {"page", 12},   {"null", 0},       {"del", 127},
};

void init_case_tables() {
    for (int i = 0; i < 256; ++i) upcase_table[i] = downcase_table[i] = static_cast<unsigned char>(i);
    const char* lower = "abcdefghijklmnopqrstuvwxyz";
    const char* upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < 26; ++i) {
        upcase_table[static_cast<unsigned char>(lower[i])] = static_cast<unsigned char>(upper[i]);
        downcase_table[static_cast<unsigned char>(upper[i])] = static_cast<unsigned char>(lower[i]);
    }
}

Obj read_object(Obj) { return IMM_EOF; }
