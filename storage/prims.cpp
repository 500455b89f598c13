// Primitive cells: a primitive's first word holds the cell index of its
// name string (from the heap's origin) over its kind, the second its routine.
#include <cstring>
#include "internal.h"
#include "prims.h"
#include "storage.h"

// Builds the cell that represents a built-in procedure and binds it to its symbol, and separately
// tells whether a name belongs to the dialect's own set. A table row passed to register_primitives
// arrives here as name, kind and routine; the cell then holds all a call needs, the kind giving
// the calling convention and the second word the routine. No name pointer is stored:
// primitive_name_cell recovers the name from the index and heap_origin, so both sides must agree
// on the origin and the shift. The name test reads only its constant table, never the heap.
Obj make_primitive(const char* name, unsigned kind, void* routine) {
    Obj sym = intern_builtin_name(name);
    Cell* c = new_cell();
    // The difference is signed, since a name cell may lie below the origin. A name 48 bytes above
    // it gives index 3, and with kind 47 the first word is 3 * 256 + 47 = 815; index -1 also
    // survives, because primitive_name_cell shifts arithmetically.
    long index = (long(symbol_name(sym)) - long(heap_origin)) / long(sizeof(Cell));
    c->car = (Obj(index) << 8) + kind;
    c->cdr = reinterpret_cast<Obj>(routine);
    // This goes through store_word, so a start-up symbol that now refers to a newer cell is noted
    // for the collector.
    set_symbol_value(sym, make_obj(c));
    if (startup_over) keep_cell(make_obj(c));  // else frozen with start-up, or found if the freeze fails
    return make_obj(c);
}

// The names of the dialect's own built-in procedures, in strcmp order.
// Redefining one of these warns; the names added beside them (the R7RS and
// SRFI procedures) are ones older programs commonly define for themselves,
// so redefining those is quiet.
static const char* const DIALECT_NAMES[] = {
    "*", "+", "-", "/", "<", "<=", "=", ">", ">=", "abort", "abs", "acos", "angle", "append",
    "apply", "asin", "assoc", "assq", "assv", "atan", "boolean?", "caaaar", "caaadr", "caaar",
    "caadar", "caaddr", "caadr", "caar", "cadaar", "cadadr", "cadar", "caddar", "cadddr", "caddr",
    "cadr", "call-with-current-continuation", "call-with-input-file", "call-with-output-file",
    "car", "cdaaar", "cdaadr", "cdaar", "cdadar", "cdaddr", "cdadr", "cdar", "cddaar", "cddadr",
    "cddar", "cdddar", "cddddr", "cdddr", "cddr", "cdr", "ceiling", "char->integer",
    "char-alphabetic?", "char-ci<=?", "char-ci<?", "char-ci=?", "char-ci>=?", "char-ci>?",
    "char-downcase", "char-lower-case?", "char-numeric?", "char-upcase", "char-upper-case?",
    "char-whitespace?", "char<=?", "char<?", "char=?", "char>=?", "char>?", "char?", "chdir",
    "clear-graphics!", "close-input-port", "close-io-port", "close-output-port", "complex?",
    "cons", "cos", "current-input-port", "current-output-port", "delete-file", "display", "draw",
    "draw-to", "draw-to!", "eof-object?", "eq?", "equal?", "eqv?", "even?", "exact->inexact",
    "exact?", "exp", "expt", "file-position", "file-set-position", "floor", "for-each",
    "force-output", "gc", "gcd", "get-decoded-time", "get-dot", "get-internal-real-time",
    "get-internal-run-time", "getenv", "goto-center!", "goto-home!", "goto-ne!", "goto-nw!",
    "goto-se!", "goto-sw!", "graphics-avail?", "graphics-mode!", "imag-part", "inexact->exact",
    "inexact?", "input-port?", "integer->char", "integer?", "lcm", "length", "line-number", "list",
    "list->string", "list->vector", "list-ref", "list-tail", "list?", "load", "log", "magnitude",
    "make-polar", "make-rectangular", "make-string", "make-vector", "map", "max", "max-color",
    "max-x", "max-y", "member", "memq", "memv", "min", "modulo", "move", "move-to!", "negative?",
    "newline", "not", "null?", "number->string", "number?", "object-hash", "object-unhash", "odd?",
    "open-input-file", "open-io-file", "open-output-file", "output-port?", "pair?", "peek-char",
    "perror", "positive?", "procedure?", "program-arguments", "quit", "quotient", "rational?",
    "read", "read-char", "read-string!", "real-part", "real?", "remainder", "rename-file",
    "reverse", "round", "set-car!", "set-cdr!", "set-color!", "set-dot!", "set-errno!", "sin",
    "software-type", "sqrt", "string", "string->list", "string->number", "string->symbol",
    "string-append", "string-ci<=?", "string-ci<?", "string-ci=?", "string-ci>=?", "string-ci>?",
    "string-copy", "string-fill!", "string-length", "string-ref", "string-set!", "string<=?",
    "string<?", "string=?", "string>=?", "string>?", "string?", "substring", "substring-fill!",
    "substring-move-left!", "substring-move-right!", "symbol->string", "symbol?", "system", "tan",
    "text-mode!", "tmpnam", "truncate", "try-load", "turn-left", "turn-right", "turn-to!",
    "valid-xyc?", "vector", "vector->list", "vector-fill!", "vector-length", "vector-ref",
    "vector-set!", "vector?", "verbose", "what-color", "what-direction", "where-x", "where-y",
    "write", "write-char", "zero?",
};

// Binary search, so an entry out of strcmp order could be missed: "char-ci<=?" must precede
// "char-ci<?" because '=' sorts before '?'. The name must not be null, and case matters.
bool is_dialect_builtin(const char* name) {
    std::size_t lo = 0, hi = sizeof DIALECT_NAMES / sizeof DIALECT_NAMES[0];
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        int c = std::strcmp(name, DIALECT_NAMES[mid]);
        if (c == 0) return true;
        // The range is half-open and mid has been compared, so both branches drop it. With lo 4
        // and hi 5, mid is 4; setting lo to mid would loop forever.
        if (c < 0) hi = mid; else lo = mid + 1;
    }
    return false;
}
