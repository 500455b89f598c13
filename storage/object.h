// The representation of every datum: one tagged word, or a 16-byte cell.
//
// Errors and continuations leave frames by longjmp, so no frame such a jump
// can cross may hold a local with a non-trivial destructor: no std::string,
// std::vector, unique_ptr, std::function, streams or RAII guards anywhere in
// the interpreter. Obj, plain structs, std::array of trivial types, std::span
// and std::string_view are fine.
//
// Word layout (the low 32 bits; the upper bits of an immediate are zero):
//   ...000  cell pointer (cells are 16-byte aligned)
//   ....10  fixnum: 4n + 2, n signed 30-bit
//   0xF4    low byte: character, code in bits 8-15
//   (x & 0x87) == 4 and (x >> 9) < 27: special immediate n = x >> 9
//           (0..20 special-form markers, 21..26 constants)
//   0xFC    low byte: local_ref (depth bits 8-14, rest flag bit 15, position 16-31)
//   ...001  global_ref: symbol cell address + 1
//
// A cell's first word tells its kind:
//   bit 0 clear                    pair (first word is the car)
//   low 3 bits 001                 pair of memoized code whose car is a global_ref
//   code cell + 3 (low 3 bits 011) closure; second word the environment
//   name string + 5 (101)          symbol; second word the global value
//   (len << 8) | 7                 vector; second word the element array;
//                                  bit 62 set: no element is a cell pointer
//   (len << 8) | 23                string; second word the bytes (NUL after len);
//                                  bit 62 set: a symbol's name, not to be changed
//   (n << 8) | 31                  continuation of n saved stack words
//   (index << 8) | kind, 39..119   primitive; second word the routine
//                                  (a c[ad]+r's access path, see prims.h)
//   0x7F exactly                   free cell; second word the next free cell
//   0x017F in the low 16 bits      port, flags in bits 16-21 (a memory port's
//                                  buffer record number in bits 32-63);
//                                  second word FILE*
//   0x027F in the low 16 bits      flonum, kind in bits 16-31
//   (len << 16) | 0x057F           bytevector; second word the bytes
//   (n << 17) | (neg << 16) | 0x067F  exact integer past the fixnums, n limbs of
//                                  magnitude, sign in bit 16; second word the limbs
//   (n << 16) | 0x077F             exact fraction; second word a RatioBlock
//                                  holding n limbs in all
//   0x047F in the low 16 bits      record, kind in bits 16-31; second word a
//                                  vector of its fields (hash tables, records,
//                                  promises, error objects, macros, ...)
// No cell holds a mark: the collector keeps the mark of each cell, and
// whether it owns separate storage, in two bitmaps beside its segment, so
// both words of every cell are the datum's own.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "config.h"

using Obj = std::uintptr_t;

struct alignas(16) Cell {
    Obj car;
    Obj cdr;
};
static_assert(sizeof(Cell) == 16 && std::is_trivially_destructible_v<Cell>);

// ---- words ----
constexpr inline bool is_immediate(Obj x) { return (x & 6) != 0; }
// A cell pointer or a global_ref: both have bits 1-2 clear, and the word
// itself is not a value that can be stored. Where x must be the cell
// itself (to read its words, or to walk a list), use is_cell_pointer.
constexpr inline bool is_cell(Obj x) { return (x & 6) == 0; }
// An exact cell pointer (a global_ref is not one).
constexpr inline bool is_cell_pointer(Obj x) { return (x & 7) == 0; }
inline Cell* as_cell(Obj x) { return reinterpret_cast<Cell*>(x); }
inline Obj make_obj(const Cell* c) { return reinterpret_cast<Obj>(c); }

// ---- stores ----
// The cells start-up made, [lo, lo + bytes) once frozen (bytes 0 before),
// and one byte per cell that every store into one of them sets: a
// collection scans only the start-up cells so marked for references to
// newer cells (storage/gc.cpp).
struct StartupRange {
    Obj lo;
    Obj bytes;
    unsigned char* written;
};
extern StartupRange startup_range;
// Notes a store into the cell word at w: one compare for any other cell.
inline __attribute__((always_inline)) void note_store(const Obj* w) {
    Obj offset = Obj(w) - startup_range.lo;
    if (__builtin_expect(offset < startup_range.bytes, 0)) startup_range.written[offset / sizeof(Cell)] = 1;
}
#ifdef KAV_GC_STRESS
// The stress build's check that no store reaches a word of code a decoded
// tree depends on (set by eval/nodes.cpp; null when nothing is watched).
extern void (*watched_store_check)(const Obj* w);
#endif
// Stores v in the cell word at w.
inline __attribute__((always_inline)) void store_word(Obj* w, Obj v) {
    note_store(w);
#ifdef KAV_GC_STRESS
    if (watched_store_check) watched_store_check(w);
#endif
    *w = v;
}
// The words of a cell, to read. Every store into a cell goes through
// set_car, set_cdr or store_word, so that none goes unnoted; only the code
// that fills a cell it has just taken may write the cell directly.
inline __attribute__((always_inline)) const Obj& car(Obj x) { return as_cell(x)->car; }
inline __attribute__((always_inline)) const Obj& cdr(Obj x) { return as_cell(x)->cdr; }
inline __attribute__((always_inline)) void set_car(Obj x, Obj v) { store_word(&as_cell(x)->car, v); }
inline __attribute__((always_inline)) void set_cdr(Obj x, Obj v) { store_word(&as_cell(x)->cdr, v); }
// The addresses of the words, for code that reads them later and stores
// through store_word.
inline Obj* car_word(Obj x) { return &as_cell(x)->car; }
inline Obj* cdr_word(Obj x) { return &as_cell(x)->cdr; }

// Keeps x visibly live up to this point, so the conservative stack scan
// still finds a cell whose raw bytes are in use after its last mention.
inline void keep_alive(Obj x) { asm volatile("" : : "g"(x) : "memory"); }

// ---- fixnums ----
inline constexpr long FIXNUM_MIN = -536870912;
inline constexpr long FIXNUM_MAX = 536870911;
constexpr inline bool is_fixnum(Obj x) { return (x & 2) != 0; }
constexpr inline Obj make_fixnum(long n) { return Obj(std::uint32_t(std::uint32_t(n) * 4u + 2u)); }
constexpr inline long fixnum_value(Obj x) { return std::int32_t(std::uint32_t(x)) >> 2; }
// Whether n survives the 30-bit encoding.
constexpr inline bool fixnum_fits(long n) { return n >= FIXNUM_MIN && n <= FIXNUM_MAX; }

// ---- characters ----
constexpr inline bool is_char(Obj x) { return (x & 0xFF) == 0xF4; }
constexpr inline Obj make_char(unsigned c) { return Obj(((c & 0xFF) << 8) | 0xF4); }
constexpr inline unsigned char_code(Obj x) { return unsigned(x >> 8) & 0xFF; }

// ---- special immediates ----
constexpr inline Obj special_immediate(unsigned n) {
    return n <= 13 ? Obj((n << 9) | (n << 3) | 4) : n <= 20 ? Obj((n << 9) | 0x74) : Obj((n << 9) | 0x174);
}
inline constexpr Obj FORM_AND = special_immediate(0);
inline constexpr Obj FORM_BEGIN = special_immediate(1);
inline constexpr Obj FORM_CASE = special_immediate(2);
inline constexpr Obj FORM_COND = special_immediate(3);
inline constexpr Obj FORM_DEFINE = special_immediate(4);
inline constexpr Obj FORM_DO = special_immediate(5);
inline constexpr Obj FORM_IF = special_immediate(6);
inline constexpr Obj FORM_LAMBDA = special_immediate(7);
inline constexpr Obj FORM_LET = special_immediate(8);
inline constexpr Obj FORM_LET_STAR = special_immediate(9);
inline constexpr Obj FORM_LETREC = special_immediate(10);
inline constexpr Obj FORM_OR = special_immediate(11);
inline constexpr Obj FORM_QUOTE = special_immediate(12);
inline constexpr Obj FORM_SET = special_immediate(13);
inline constexpr Obj FORM_QUASIQUOTE = special_immediate(14);
inline constexpr Obj FORM_DEFINED_P = special_immediate(15);
inline constexpr Obj FORM_ARROW = special_immediate(16);
inline constexpr Obj FORM_ELSE = special_immediate(17);
inline constexpr Obj FORM_UNQUOTE = special_immediate(18);
inline constexpr Obj FORM_UNQUOTE_SPLICING = special_immediate(19);
inline constexpr Obj FORM_DOT = special_immediate(20);
inline constexpr Obj IMM_FALSE = special_immediate(21);
inline constexpr Obj IMM_TRUE = special_immediate(22);
inline constexpr Obj IMM_UNDEFINED = special_immediate(23);
inline constexpr Obj IMM_EOF = special_immediate(24);
inline constexpr Obj IMM_EMPTY_LIST = special_immediate(25);
inline constexpr Obj IMM_UNSPECIFIED = special_immediate(26);
inline constexpr unsigned SPECIAL_COUNT = 27;
inline constexpr unsigned FORM_MARKER_COUNT = 21;
static_assert(FORM_BEGIN == 0x020C && FORM_SET == 0x1A6C && FORM_QUASIQUOTE == 0x1C74);
static_assert(FORM_DOT == 0x2874 && IMM_FALSE == 0x2B74 && IMM_UNSPECIFIED == 0x3574);

// Printed names of the special immediates, by index.
extern const char* const special_names[SPECIAL_COUNT];

constexpr inline bool is_special(Obj x) { return (x & 0x87) == 4 && (x >> 9) < SPECIAL_COUNT; }
constexpr inline bool is_form_marker(Obj x) { return (x & 0x187) == 4 && (x >> 9) < FORM_MARKER_COUNT; }
constexpr inline unsigned marker_index(Obj x) { return unsigned(x >> 9); }
constexpr inline Obj make_bool(bool b) { return b ? IMM_TRUE : IMM_FALSE; }
constexpr inline bool is_true(Obj x) { return x != IMM_FALSE; }

// ---- memoized references ----
constexpr inline bool is_local_ref(Obj x) { return (x & 0xFF) == 0xFC; }
constexpr inline Obj make_local_ref(unsigned depth, unsigned pos, bool rest) {
    return Obj((std::uint32_t(pos) << 16) | (rest ? 0x8000u : 0u) | (depth << 8) | 0xFC);
}
constexpr inline unsigned local_ref_depth(Obj x) { return unsigned(x >> 8) & 0x7F; }
constexpr inline bool local_ref_rest(Obj x) { return (x & 0x8000) != 0; }
constexpr inline unsigned local_ref_pos(Obj x) { return unsigned(x >> 16) & 0xFFFF; }
constexpr inline bool is_global_ref(Obj x) { return (x & 7) == 1; }
constexpr inline Obj make_global_ref(Obj sym) { return sym + 1; }
constexpr inline Obj global_ref_symbol(Obj x) { return x - 1; }

// ---- type codes ----
inline constexpr unsigned TC_VECTOR = 7;
inline constexpr unsigned TC_UNUSED = 15;
inline constexpr unsigned TC_STRING = 23;
inline constexpr unsigned TC_CONTINUATION = 31;
inline constexpr unsigned TC_EXTENDED = 127;
inline constexpr Obj TC_FREE = 0x7F;
inline constexpr unsigned TC_PORT = 0x017F;
inline constexpr unsigned TC_FLONUM = 0x027F;
inline constexpr unsigned TC_RECORD = 0x047F;
inline constexpr unsigned TC_BYTEVECTOR = 0x057F;
inline constexpr unsigned TC_BIGNUM = 0x067F;
inline constexpr unsigned TC_RATNUM = 0x077F;
inline constexpr unsigned TC_CLOSURE_TAG = 3;
inline constexpr unsigned TC_SYMBOL_TAG = 5;
// In a string's first word: the string is a symbol's name.
inline constexpr Obj STRING_SYMBOL_NAME = Obj(1) << 62;
// In a vector's first word: no element refers to a cell, so marking need not
// walk the elements. Set at birth for an immediate fill and by marking when
// it finds no cell; every store of a non-immediate clears it.
inline constexpr Obj VECTOR_NO_CELLS = Obj(1) << 62;

// Primitive kinds: the calling conventions, 8k + 7 for k = 4..14.
inline constexpr unsigned PK_ARGS0 = 39;
inline constexpr unsigned PK_ARGS1 = 47;
inline constexpr unsigned PK_CXR_OR_MATH = 55;
inline constexpr unsigned PK_ARGS3 = 63;
inline constexpr unsigned PK_ARGS2 = 71;
inline constexpr unsigned PK_ARGS2_SWAPPED = 79;
inline constexpr unsigned PK_ARGS1_OPT = 87;
inline constexpr unsigned PK_ARGS2_OPT = 95;
inline constexpr unsigned PK_LIST = 103;
inline constexpr unsigned PK_ARGS2_REST = 111;
inline constexpr unsigned PK_ASSOC = 119;

// Port flags, bits 16-19 of a port's first word.
inline constexpr Obj PORT_OPEN = 0x10000;
inline constexpr Obj PORT_INPUT = 0x20000;
inline constexpr Obj PORT_OUTPUT = 0x40000;
inline constexpr Obj PORT_PIPE = 0x80000;
// Port kinds, bits 20-21: a port over memory (a string or bytevector port),
// and a port opened for bytes (binary files and bytevector ports).
inline constexpr Obj PORT_MEMORY = 0x100000;
inline constexpr Obj PORT_BINARY = 0x200000;
// Bits 22-23: the port's reader folds case by its own choice (#!fold-case,
// #!no-fold-case) rather than by the mode's, and the choice is to fold.
inline constexpr Obj PORT_FOLD_SET = 0x400000;
inline constexpr Obj PORT_FOLD = 0x800000;

// Flonum kinds, bits 16-31 of a flonum's first word.
inline constexpr unsigned FLO_SINGLE = 0;
inline constexpr unsigned FLO_DOUBLE = 1;
inline constexpr unsigned FLO_COMPLEX = 3;

// Record kinds, bits 16-31 of a record's first word. Each owner keeps the
// layout of its fields vector; the collector only marks that vector.
enum RecordKind : unsigned {
    REC_INSTANCE = 0,     // define-record-type instance; field 0 its record type
    REC_TYPE = 1,         // record type: name, field names
    REC_HASH_TABLE = 2,   // hash table
    REC_VALUES = 3,       // several values given to one continuation
    REC_PROMISE = 4,      // delay, delay-force, make-promise
    REC_PARAMETER = 5,    // make-parameter
    REC_CONDITION = 6,    // error object
    REC_MACRO = 7,        // syntax-rules transformer
    REC_ENVIRONMENT = 8,  // eval's environment specifiers
    REC_ALIAS = 9,        // a renamed template symbol's meaning
    REC_IMPORT = 10,      // a top-level name imported from a library: its binding's symbol
    REC_TEST_RUNNER = 11, // SRFI 64's test runner, the one there is
    REC_KIND_COUNT = 16,
};

// ---- first words ----
// Whether a cell with first word w is list structure: a pair (bit 0 clear)
// or a pair of memoized code whose car is a global_ref.
constexpr inline bool is_list_first_word(Obj w) { return (w & 1) == 0 || (w & 7) == 1; }
// Whether a cell with first word w is typed: a type code in the low 7 bits
// (vectors, strings, continuations, primitives, extended kinds, free cells).
constexpr inline bool is_typed_first_word(Obj w) { return (w & 7) == 7; }

// ---- cells by kind ----
// Each test takes an exact cell pointer first: a global reference (which
// is_cell admits) is no object of any kind, and reading through it would
// read a symbol's words one byte off.
inline unsigned type_code(Obj x) { return unsigned(car(x)) & 0x7F; }
inline Obj length_field(Obj x) { return car(x) >> 8; }
inline bool is_pair(Obj x) { return is_cell_pointer(x) && (car(x) & 1) == 0; }
// A pair, or a pair of memoized code whose car is a global_ref.
inline bool is_code_pair(Obj x) { return is_cell_pointer(x) && is_list_first_word(car(x)); }
// A cell of list structure, to walk with cdr: an exact cell pointer to a
// pair or a code pair. Strings, vectors, symbols and closures are cells
// too, but walking into one as if it were a list reads its raw storage.
inline __attribute__((always_inline)) bool is_list_cell(Obj x) { return is_cell_pointer(x) && is_list_first_word(car(x)); }
inline bool is_symbol_cell(Obj x) { return is_cell_pointer(x) && (car(x) & 7) == TC_SYMBOL_TAG; }
inline bool is_symbol(Obj x) { return is_form_marker(x) || is_symbol_cell(x); }
inline bool is_closure(Obj x) { return is_cell_pointer(x) && (car(x) & 7) == TC_CLOSURE_TAG; }
inline bool is_vector(Obj x) { return is_cell_pointer(x) && type_code(x) == TC_VECTOR; }
inline bool is_string(Obj x) { return is_cell_pointer(x) && type_code(x) == TC_STRING; }
inline bool is_continuation(Obj x) { return is_cell_pointer(x) && type_code(x) == TC_CONTINUATION; }
inline bool is_primitive_code(unsigned tc) { return tc >= PK_ARGS0 && tc <= PK_ASSOC && (tc & 7) == 7; }
inline bool is_primitive(Obj x) { return is_cell_pointer(x) && is_primitive_code(type_code(x)); }
// Whether x may be called: a closure, a continuation or a primitive.
inline bool is_procedure(Obj x) { return is_closure(x) || is_continuation(x) || is_primitive(x); }
inline bool is_port(Obj x) { return is_cell_pointer(x) && (car(x) & 0xFFFF) == TC_PORT; }
inline bool is_flonum(Obj x) { return is_cell_pointer(x) && (car(x) & 0xFFFF) == TC_FLONUM; }
inline bool is_bignum(Obj x) { return is_cell_pointer(x) && (car(x) & 0xFFFF) == TC_BIGNUM; }
inline bool is_ratnum(Obj x) { return is_cell_pointer(x) && (car(x) & 0xFFFF) == TC_RATNUM; }
inline bool is_exact_integer(Obj x) { return is_fixnum(x) || is_bignum(x); }
inline bool is_exact_number(Obj x) { return is_fixnum(x) || is_bignum(x) || is_ratnum(x); }
inline bool is_number(Obj x) {
    if (is_fixnum(x)) return true;
    if (!is_cell_pointer(x)) return false;
    unsigned ext = unsigned(car(x)) & 0xFFFF;
    return ext == TC_FLONUM || ext == TC_BIGNUM || ext == TC_RATNUM;
}
inline bool is_bytevector(Obj x) { return is_cell_pointer(x) && (car(x) & 0xFFFF) == TC_BYTEVECTOR; }
inline bool is_record(Obj x) { return is_cell_pointer(x) && (car(x) & 0xFFFF) == TC_RECORD; }
inline unsigned record_kind(Obj x) { return unsigned(car(x) >> 16) & 0xFFFF; }
inline bool is_record_of(Obj x, unsigned kind) { return is_record(x) && record_kind(x) == kind; }

// ---- symbols ----
inline Obj symbol_name(Obj sym) { return car(sym) - TC_SYMBOL_TAG; }
inline const Obj& symbol_value(Obj sym) { return cdr(sym); }
inline void set_symbol_value(Obj sym, Obj v) { set_cdr(sym, v); }
inline Obj* symbol_value_word(Obj sym) { return cdr_word(sym); }

// ---- closures ----
inline Obj closure_code(Obj clo) { return car(clo) - TC_CLOSURE_TAG; }
inline Obj closure_env(Obj clo) { return cdr(clo); }

// ---- strings ----
inline long string_length(Obj s) { return long((car(s) & ~STRING_SYMBOL_NAME) >> 8); }
inline bool is_symbol_name_string(Obj s) { return (car(s) & STRING_SYMBOL_NAME) != 0; }
inline char* string_chars(Obj s) { return reinterpret_cast<char*>(cdr(s)); }
inline unsigned char* string_bytes(Obj s) { return reinterpret_cast<unsigned char*>(cdr(s)); }

// ---- vectors ----
inline long vector_length(Obj v) { return long((car(v) & ~VECTOR_NO_CELLS) >> 8); }
// The elements, to read. Stores go through vector_store, so that no store
// of a cell pointer can leave VECTOR_NO_CELLS set, or go unnoted.
inline const Obj* vector_elements(Obj v) { return reinterpret_cast<const Obj*>(cdr(v)); }
inline void vector_store(Obj v, long i, Obj x) {
    if (!is_immediate(x)) set_car(v, car(v) & ~VECTOR_NO_CELLS);
    reinterpret_cast<Obj*>(cdr(v))[i] = x;
}
// The elements, to write many in a loop: the flag is cleared once here, so
// the loop must not allocate (a collection could set it again, or forget
// the store). A root vector's owner may keep this pointer: the collector
// walks the roots whatever their flag says, and notes them written.
inline Obj* vector_elements_for_stores(Obj v) {
    set_car(v, car(v) & ~VECTOR_NO_CELLS);
    return reinterpret_cast<Obj*>(cdr(v));
}

// ---- bytevectors ----
inline long bytevector_length(Obj b) { return long(car(b) >> 16); }
inline unsigned char* bytevector_bytes(Obj b) { return reinterpret_cast<unsigned char*>(cdr(b)); }

// ---- records ----
inline Obj record_fields(Obj r) { return cdr(r); }
inline Obj record_field(Obj r, long i) { return vector_elements(record_fields(r))[i]; }
inline void record_field_set(Obj r, long i, Obj x) { vector_store(record_fields(r), i, x); }
inline long record_field_count(Obj r) { return vector_length(record_fields(r)); }

// ---- flonums ----
inline unsigned flonum_kind(Obj x) { return unsigned(car(x) >> 16) & 0xFFFF; }
inline bool is_real_flonum(Obj x) { return is_flonum(x) && flonum_kind(x) != FLO_COMPLEX; }

// ---- exact numbers past the fixnums ----
// Limbs are GMP's 64-bit words, least significant first, with no high zero
// limb; a bignum's magnitude is at least 2^29 and a fraction's denominator
// at least 2, the two having no common factor.
inline long bignum_limb_count(Obj x) { return long(car(x) >> 17); }
inline bool bignum_negative(Obj x) { return (car(x) >> 16) & 1; }
inline std::uint64_t* bignum_limbs(Obj x) { return reinterpret_cast<std::uint64_t*>(cdr(x)); }
struct RatioBlock {
    std::int64_t num_size;  // limbs of the numerator, negative for a negative fraction
    std::int64_t den_size;  // limbs of the denominator
    std::uint64_t limbs[1]; // the numerator's, then the denominator's
};
inline RatioBlock* ratnum_block(Obj x) { return reinterpret_cast<RatioBlock*>(cdr(x)); }
inline long ratnum_limb_count(Obj x) { return long(car(x) >> 16); }

// ---- ports ----
inline Obj port_flags(Obj p) { return car(p) & 0xF0000; }
