// Printed forms that Scheme code cannot produce or see directly: memoized
// references, unknown words, raw cells, ports by flag, NUL bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/data.h"
#include "io/io.h"
#include "storage/object.h"

namespace {

// What print_obj writes, captured through a memory stream.
std::string printed(Obj x, bool writing = true) {
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    print_obj(x, f, writing);
    // A memory stream sets buf and len reliably only when flushed or closed, so the close must
    // come before they are read.
    std::fclose(f);
    // Building from the length keeps NUL bytes, which a plain C string would end at. The stream's
    // buffer belongs to the caller, hence the free.
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// Packs the length above the low type byte, as in 3 << 8 for "foo". The cell only points at the
// bytes and the returned word only points at the cell, so both must outlive its use.
Obj string_cell(Cell& c, const char* bytes, long len) {
    c.car = (Obj(len) << 8) | TC_STRING;
    c.cdr = reinterpret_cast<Obj>(bytes);
    return make_obj(&c);
}

// Gives no 0x prefix; expected texts that need one add it themselves.
std::string hex(Obj w) {
    char b[40];
    std::snprintf(b, sizeof b, "%lx", static_cast<unsigned long>(w));
    return b;
}

struct ImmediateCase { Obj word; bool writing; const char* want; };

TEST(PrinterImmediates, Table) {
    const ImmediateCase cases[] = {
        {make_fixnum(-7), true, "-7"},
        {make_fixnum(FIXNUM_MAX), true, "536870911"},
        {make_fixnum(FIXNUM_MIN), true, "-536870912"},
        {make_char('a'), true, "#\\a"},
        {make_char('a'), false, "a"},
        {make_char('A'), true, "#\\A"},
        {make_char(0), true, "#\\nul"},
        {make_char(10), true, "#\\nl"},
        {make_char(10), false, "\n"},
        {make_char(12), true, "#\\np"},
        {make_char(31), true, "#\\us"},
        {make_char(32), true, "#\\space"},
        {make_char(127), true, "#\\del"},
        {make_char(200), true, "#\\\xC8"},
        {make_local_ref(0, 0, false), true, "#@0+0"},
        {make_local_ref(3, 7, true), true, "#@3-7"},
        {make_local_ref(127, 65535, false), true, "#@127+65535"},
        {FORM_QUOTE, true, "quote"},
        {FORM_DOT, true, "."},
        {FORM_UNQUOTE_SPLICING, true, "unquote-splicing"},
        {IMM_FALSE, true, "#f"},
        {IMM_EMPTY_LIST, true, "()"},
        {IMM_EOF, true, "#[eof]"},
        {IMM_UNDEFINED, true, "#[undefined]"},
        {IMM_UNSPECIFIED, false, "#[unspecified]"},
        {Obj(0x84), true, "#[unknown-immediate 0x84]"},     // low bits 100, no known tag
        {Obj(0x5), true, "#[unknown-immediate 0x5]"},       // low bits 101
        {Obj((27u << 9) | 0x174), true, "#[unknown-immediate 0x3774]"},  // index past the table
    };
    for (const ImmediateCase& c : cases) EXPECT_EQ(printed(c.word, c.writing), c.want) << hex(c.word);
}

TEST(PrinterImmediates, EverySpecialName) {
    // By index: the form markers 0..20, then the constants 21..26.
    const char* const want[SPECIAL_COUNT] = {
        "and", "begin", "case", "cond", "define", "do", "if", "lambda", "let", "let*",
        "letrec", "or", "quote", "set!", "quasiquote", "defined?", "=>", "else", "unquote",
        "unquote-splicing", ".", "#f", "#t", "#[undefined]", "#[eof]", "()", "#[unspecified]",
    };
    // The names are matched by index, so a special added or moved in the numbering needs the same
    // change in the list above.
    for (unsigned n = 0; n < SPECIAL_COUNT; ++n) EXPECT_EQ(printed(special_immediate(n)), want[n]) << n;
}

TEST(PrinterCells, PairsAndMemoizedCode) {
    // Cells built by hand let the printer run without a heap. Being static, they keep their
    // addresses for the whole test.
    static Cell name, sym, a, b, c;
    Obj s = string_cell(name, "foo", 3);
    // The tag is added to the address of the name cell, so one word holds both the symbol's type
    // and its name.
    sym.car = s + TC_SYMBOL_TAG;
    sym.cdr = IMM_UNDEFINED;
    Obj gref = make_global_ref(make_obj(&sym));
    EXPECT_EQ(printed(gref), "#@foo");

    // (#@foo 1 . 2): a code pair whose car is a global_ref, then a dotted tail
    b = {make_fixnum(1), make_fixnum(2)};
    a = {gref, make_obj(&b)};
    EXPECT_EQ(printed(make_obj(&a)), "(#@foo 1 . 2)");

    // a global_ref in a cdr is a tail, never followed as a cell
    c = {make_fixnum(1), gref};
    EXPECT_EQ(printed(make_obj(&c)), "(1 . #@foo)");

    // The first pair still points at b, so refilling b changes the list printed next: its second
    // element is now a local reference and the list ends properly.
    b = {make_local_ref(0, 1, true), IMM_EMPTY_LIST};
    EXPECT_EQ(printed(make_obj(&a)), "(#@foo #@0-1)");
}

TEST(PrinterCells, StringsKeepEveryByte) {
    static Cell s1, s2;
    // The length is passed by hand because strlen would stop at the NUL and give 1. Written, the
    // three bytes gain two quotes, hence the 5 below.
    Obj nul = string_cell(s1, "a\0b", 3);
    EXPECT_EQ(printed(nul), std::string("\"a\0b\"", 5));
    EXPECT_EQ(printed(nul, false), std::string("a\0b", 3));
    // The four bytes are q, a quote, b and a backslash. Writing puts a backslash before the quote
    // and the backslash; displaying leaves them as they are.
    Obj esc = string_cell(s2, "q\"b\\", 4);
    EXPECT_EQ(printed(esc), "\"q\\\"b\\\\\"");
    EXPECT_EQ(printed(esc, false), "q\"b\\");
}

TEST(PrinterCells, VectorsDisplayTheirElements) {
    static Cell v, s, e;
    static Obj elems[3];
    elems[0] = make_char('x');
    elems[1] = string_cell(s, "y", 1);
    elems[2] = make_fixnum(3);
    v = {(Obj(3) << 8) | TC_VECTOR, reinterpret_cast<Obj>(elems)};
    // The writing flag reaches the elements: the same vector shows #\x and a quoted string here,
    // but the bare x and y when displayed.
    EXPECT_EQ(printed(make_obj(&v)), "#(#\\x \"y\" 3)");
    EXPECT_EQ(printed(make_obj(&v), false), "#(x y 3)");
    // The length is 0 and the element pointer null, so the printer must not touch the elements.
    e = {TC_VECTOR, 0};
    EXPECT_EQ(printed(make_obj(&e)), "#()");
}

struct PortCase { Obj flags; std::FILE* stream; const char* want; };

TEST(PrinterCells, PortsByFlag) {
    // The number is the stream's file descriptor: 0, 1 and 2 for the standard streams. Without
    // PORT_OPEN the word closed takes its place, and the rows with a null stream depend on that.
    // PORT_PIPE changes port to pipe.
    const PortCase cases[] = {
        {PORT_OPEN | PORT_INPUT, stdin, "#[input-port 0]"},
        {PORT_OPEN | PORT_OUTPUT, stdout, "#[output-port 1]"},
        {PORT_OPEN | PORT_INPUT | PORT_OUTPUT, stderr, "#[input-output-port 2]"},
        {PORT_INPUT, nullptr, "#[input-port closed]"},
        {PORT_OUTPUT | PORT_PIPE, nullptr, "#[output-pipe closed]"},
        {PORT_OPEN | PORT_INPUT | PORT_PIPE, stdin, "#[input-pipe 0]"},
    };
    static Cell p;
    for (const PortCase& c : cases) {
        p = {TC_PORT | c.flags, reinterpret_cast<Obj>(c.stream)};
        EXPECT_EQ(printed(make_obj(&p)), c.want);
    }
}

TEST(PrinterCells, ContinuationAndUnknownTypes) {
    static Cell k, t15, ext;
    // The size 12 prints in decimal, but the cdr prints in hex without a prefix.
    k = {(Obj(12) << 8) | TC_CONTINUATION, 0x1230};
    EXPECT_EQ(printed(make_obj(&k)), "#[continuation 12 @ 1230]");

    t15 = {(Obj(5) << 8) | TC_UNUSED, 0x20};
    Obj x = make_obj(&t15);
    // The cell's address differs between builds and runs, so the expected text is put together
    // from the word itself.
    EXPECT_EQ(printed(x), "#[unknown-type (0x50f . 0x20) @ 0x" + hex(x) + "]");

    // An unknown type prints both raw words of its cell, so the cdr 0x40 must not be followed as a
    // pointer.
    ext = {0x037F, 0x40};
    Obj y = make_obj(&ext);
    EXPECT_EQ(printed(y), "#[unknown-type (0x37f . 0x40) @ 0x" + hex(y) + "]");
}

TEST(PrinterText, IntegersAndText) {
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    print_integer(-42, 10, f);
    std::fputc(' ', f);
    print_integer(255, 16, f);
    std::fputc(' ', f);
    print_text("a b", f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, len), "-42 ff a b");
    std::free(buf);
}

TEST(ReaderTables, CaseTablesAndCharNames) {
    init_case_tables();
    for (int c = 0; c < 256; ++c) {
        // Upper and lower case lie 32 apart in ASCII, so A (65) pairs with a (97). Every other
        // byte, including those from 128 up, maps to itself.
        bool up = c >= 'A' && c <= 'Z', low = c >= 'a' && c <= 'z';
        EXPECT_EQ(downcase_table[c], up ? c + 32 : c) << c;
        EXPECT_EQ(upcase_table[c], low ? c - 32 : c) << c;
    }
    // Up to 32 an entry's index is its character code. That does not hold for the whole table:
    // entry 39 is del, with code 127.
    for (int i = 0; i <= 32; ++i) EXPECT_EQ(char_names[i].code, i);
    EXPECT_STREQ(char_names[10].name, "nl");
    EXPECT_STREQ(char_names[33].name, "newline");
    EXPECT_STREQ(char_names[38].name, "null");
    EXPECT_STREQ(char_names[39].name, "del");
    EXPECT_EQ(char_names[39].code, 127);
}

}  // namespace
