// Every fixed constant of the build, each with what it limits and why.
#pragma once
#include <cstddef>
#include <cstdint>

// Sizes below are counted in the 32-bit units users see in reports: a cell
// counts as 8 bytes and a word as 4, although the host stores 16 and 8.

// Bytes asked for the first heap segment (and every later one): 8100 cell slots.
inline constexpr long HEAP_SEG_SIZE = 64800;
// Growth stops halving below this size; the smallest segment tried is 8100 bytes.
inline constexpr long HEAP_SEG_MIN = 8000;
// The heap's cells take at most 1/HEAP_MEMORY_DIVISOR of the machine's
// (or the control group's) memory: past that a program's runaway growth
// is reported as memory that could not be allocated.
inline constexpr std::uint64_t HEAP_MEMORY_DIVISOR = 2;
// A collection that frees fewer cells than this makes the heap grow.
inline constexpr long GC_GROW_THRESHOLD = 500;
// Buckets of the symbol table; fixed, the table never resizes.
inline constexpr int SYMBOL_TABLE_SIZE = 137;
// Initial size of the reader's token buffer; it grows by half when full.
inline constexpr int TOK_BUF_INITIAL = 30;
// Largest string or bytevector, in bytes, and largest vector, in elements:
// room for large data, bounded in practice by memory. Larger requests are
// refused as "Could not allocate", as those the system refuses are.
inline constexpr long STRING_LIMIT = 1L << 28;
inline constexpr long VECTOR_LIMIT = 1L << 28;
// Largest block of separate storage in the units sizes are counted in: a
// vector of VECTOR_LIMIT elements.
inline constexpr long BLOCK_LIMIT = 4 * VECTOR_LIMIT;
// Deepest frame distance a memoized local reference can hold (7-bit field).
inline constexpr int FRAME_DEPTH_LIMIT = 127;
// Stack reserved for the interpreter thread: deep non-tail recursion runs here.
inline constexpr std::size_t INTERP_STACK_SIZE = std::size_t(1) << 30;
// Under an address-space limit the stack takes at most a quarter of it,
// leaving the rest to the heap, but never less than this.
inline constexpr std::size_t INTERP_STACK_MIN = std::size_t(4) << 20;
// Distance from the end of that stack at which evaluation reports overflow,
// leaving room for the error report and the routines it calls.
inline constexpr std::size_t STACK_SAFETY_MARGIN = std::size_t(1) << 20;
// A heap of at most GC_SMALL_HEAP_CELLS also grows by a segment when a
// collection frees less than half of it: with live data filling most of a
// segment the 500-cell threshold alone lets collections come every few
// hundred allocations.
// Once the heap is larger than GC_SMALL_HEAP_CELLS, a collection grows it
// towards GC_HEAP_PER_LIVE times the cells still live (at most doubling it
// per collection): marking a large live set misses the cache on nearly
// every cell, so only a heap that is mostly free keeps the collection time
// per allocated cell close to that of a small heap.
inline constexpr long GC_SMALL_HEAP_CELLS = 4 * 8099;
inline constexpr long GC_HEAP_PER_LIVE = 5;
// When a collection leaves less than 1/GC_MIN_FREE_DIVISOR of such a heap
// free and it cannot grow, the allocation fails ("Could not allocate"):
// going on would spend nearly all the time collecting.
inline constexpr long GC_MIN_FREE_DIVISOR = 16;
// Significant digits of a decimal text kept for its conversion: more can
// change the nearest double only by breaking a tie, which one sticky digit
// still does.
inline constexpr int REAL_DIGITS_MAX = 800;
// A collection also leaves at least one free cell for every this many vector
// elements it marked: walking a large vector at every few thousand
// allocations would make filling it quadratic.
inline constexpr long GC_VECTOR_WORDS_PER_FREE_CELL = 2;
// Cell slots of a usual segment, and the most a segment may take when the
// heap grows towards a multiple of its live cells: a large heap then needs
// few segments, while one failed request never asks for much more than 8 MB.
inline constexpr long HEAP_SEG_SLOTS = HEAP_SEG_SIZE / 8;
inline constexpr long HEAP_SEG_MAX_SLOTS = 64 * HEAP_SEG_SLOTS;
// Freed 8- and 16-byte blocks (flonum values) kept per size for reuse; past
// this they go back to the allocator, so a burst does not hold memory for good.
inline constexpr long SMALL_BLOCKS_KEPT = 1L << 16;
// First size of the collector's mark stack, in entries; it doubles when full.
inline constexpr long MARK_STACK_INITIAL = 4096;
// First size of the list of primitives made after start-up, kept for good.
inline constexpr long KEPT_CELLS_INITIAL = 1024;
// Past this many segments the collector finds a cell's segment through a
// table of address units of 2^GC_UNIT_SHIFT bytes (about one usual
// segment) rather than by binary search, and marking remembers the
// segments it found lately in a direct-mapped cache of
// GC_SEGMENT_CACHE_ENTRIES, indexed by unit: marking a large heap goes
// back and forth among its segments.
inline constexpr int GC_UNIT_TABLE_FROM = 4;
inline constexpr int GC_UNIT_SHIFT = 17;
inline constexpr int GC_SEGMENT_CACHE_ENTRIES = 256;
// Bytes of stack cleared below the loop between evaluations, where stale
// words would keep dead cells alive: more than one evaluation's frames
// usually leave, little enough to cost nothing noticeable.
inline constexpr std::size_t SCRUB_STACK_BYTES = 32768;
// First size of the symbol table's name index (a power of two); it doubles
// at half full.
inline constexpr std::size_t NAME_INDEX_INITIAL = 4096;
// Slots of the eval loop's cache of call sites whose argument count was
// checked (a power of two); a clash only costs a check again.
inline constexpr unsigned CHECKED_CALL_SLOTS = 256;
// Argument values of a call kept on the stack while its argument list is
// built, so that a continuation re-entered in an argument can cons the list
// again: the eval loop keeps the first three of a closure call (more would
// widen its frame, which every nested evaluation pays), and the routine
// that gathers longer lists keeps this many per activation.
inline constexpr long ARGS_KEPT_IN_LOOP = 3;
// Decoded bodies: the first size of the table of bodies (a power of two),
// the bytes a body's nodes are taken from at a time (most trees fit one),
// the nesting past which a position stays with the list evaluator (it
// bounds the decoder's recursion), and the count of runs past which a
// position that does not decode stops trying.
inline constexpr std::size_t NODE_TABLE_INITIAL = 256;
inline constexpr std::size_t NODE_CHUNK_BYTES = 2048;
inline constexpr int NODE_DEPTH_LIMIT = 48;
inline constexpr unsigned NODE_RETRY_LIMIT = 1u << 16;
// Cells of code a program may hold noted at one time: past it (a form of
// that size given as an error's object), no body runs from a tree again.
inline constexpr std::size_t NODE_EXPOSE_LIMIT = 1u << 16;
inline constexpr long ARGS_KEPT_PER_FRAME = 16;
// Lists that the list procedures walking several at once (fold, any,
// filter-map, map, ...) keep their current tails of on the C stack; more
// take a fresh list of tails at every step.
inline constexpr long WALK_LISTS_KEPT = 8;
// equal? compares this many levels of nested cars and vector elements
// plainly; deeper, it notes the cells it compares, so that data circular
// through a car or an element ends; the notes start with this many slots
// (a power of two) and double at half full.
inline constexpr long EQUAL_PLAIN_DEPTH = 1000;
inline constexpr long EQUAL_NOTES_INITIAL = 256;
// Slots of the eval loop's cache of binding forms (lambdas, letrecs, dos)
// whose names were checked (a power of two); a clash only costs a check.
inline constexpr unsigned CHECKED_BINDER_SLOTS = 256;
// Keywords that may have a C++ expander (the built-in syntax).
inline constexpr int BUILTIN_SYNTAX_LIMIT = 64;
// C++ routines that may serve as the before and after thunks of winds.
inline constexpr int HOST_WIND_LIMIT = 16;
// Tables keyed weakly on cells that a collection asks after marking (the
// places of loaded procedures, ...); a few subsystems at most.
inline constexpr int AFTER_MARKING_LIMIT = 4;
// Resuming a continuation from a frame closer than CONT_RESTORE_MARGIN bytes
// to the region it overwrites first moves CONT_RESTORE_PAD bytes further
// down, so the frames that copy the stack back lie below the region.
inline constexpr long CONT_RESTORE_MARGIN = 4096;
inline constexpr std::size_t CONT_RESTORE_PAD = 8192;
// Procedures an error report's trace names at most: the innermost ones,
// where a deep recursion fails, rather than a screenful of the same line.
inline constexpr int TRACE_LIMIT = 10;
// Characters of an error report's extra line (the arity of a call).
inline constexpr int ERROR_DETAIL_CHARS = 256;
// Clauses of a case-lambda whose counts its wrong-count report lists.
inline constexpr int CASE_LAMBDA_SHAPES = 16;
// Characters of an object a report writes: on its own "; object:" line,
// and in its first line (a wrong count's procedure, error's irritants); a
// longer object, or a circular one, is cut there and ends in "...".
inline constexpr long REPORT_OBJECT_CHARS = 200;
inline constexpr long REPORT_VALUE_CHARS = 2000;
// Hash tables: buckets of a new table; buckets per vector, a larger table
// keeping a vector of such vectors, so growing one never asks for one huge
// block; the parts of a key (pairs, elements, characters) equal-hash looks at, so
// hashing a long list or string stays cheap.
inline constexpr long HT_INITIAL_BUCKETS = 8;
inline constexpr long HT_SEGMENT_BUCKETS = 4096;
inline constexpr int HT_HASH_PARTS = 32;
// The number writers' shared buffer: the longest text is a 64-bit integer
// in radix 2 with its sign.
inline constexpr int NUMBER_BUFFER_SIZE = 64;
// The text of a failed file operation's report in R7RS mode: the action
// and the file name, cut at FILE_NAME_SHOWN bytes so the line stays legible.
inline constexpr int FILE_NAME_SHOWN = 200;
inline constexpr int FILE_ERROR_TEXT_SIZE = FILE_NAME_SHOWN + 64;
// The maps of the datum-label walks (reader and printer): slots made at
// first, and the most kept from one walk to the next (more would make
// clearing them dearer than writing a small datum).
inline constexpr long CELL_MAP_FIRST = 256;
inline constexpr long CELL_MAP_KEPT = 4096;
// write's quick test that a datum has no cycle gives up past this depth of
// cars and this many pairs and vectors, leaving it to the label walk.
inline constexpr long ACYCLIC_DEPTH_MAX = 10000;
inline constexpr long ACYCLIC_STEPS_MAX = 4000000;
// The largest exact number, in bits of its numerator and denominator
// together: its limbs must fit one block. A result known to pass it is
// refused before it is computed.
inline constexpr long EXACT_BITS_LIMIT = 8 * BLOCK_LIMIT;
// Limbs a scratch number of the exact arithmetic keeps between computations:
// enough for everyday numbers without a new block each time, while one huge
// result does not hold its storage for the rest of the session.
inline constexpr long EXACT_SCRATCH_LIMBS = 4096;
// Bytes of exact-number storage made between two collections that the
// numbers force: their cells are few and small, so the cell count alone
// would let dead limbs pile up.
inline constexpr long EXACT_BYTES_PER_COLLECTION = 64L << 20;
// The line width pretty-print lays its output out in, as other Schemes do.
inline constexpr long PRETTY_WIDTH = 79;
// Digits format and number->string write after the point at most.
inline constexpr int FORMAT_MAX_DIGITS = 100;
// Room for a double in fixed notation with that many places: a sign, 309
// digits before the point, the point, the places and the NUL.
inline constexpr int FORMAT_FIXED_SIZE = 320 + FORMAT_MAX_DIGITS;
// Lines of input the line editor keeps (and saves in the history file).
inline constexpr int HISTORY_LENGTH = 1000;
// Longest prompt the line editor shows; the loop's prompts are short.
inline constexpr std::size_t PROMPT_TEXT_SIZE = 64;
// Longest symbol prefix completed by the tab key, and the longest text it
// inserts; longer ones are not completed.
inline constexpr std::size_t COMPLETION_PREFIX_SIZE = 256;
inline constexpr std::size_t COMPLETION_TEXT_SIZE = 512;
// Bytes one read of standard input takes when there is no line editor.
inline constexpr std::size_t PLAIN_READ_SIZE = 4096;
// How long the interpreter waits for a graphics window to open before
// drawing off screen, and the presenter's longest pause between looks at
// the picture: short enough that drawing shows at once.
inline constexpr int WINDOW_OPEN_WAIT_SECONDS = 10;
inline constexpr int PRESENTER_POLL_MS = 10;
// Room for the presenter's failure message (what failed and SDL's text).
inline constexpr std::size_t PRESENTER_ERROR_SIZE = 256;
#ifdef KAV_FUZZ
// Cells an input may still take once its budget ran out, for the handlers
// that the interrupt runs; past them the input ends as by quit.
inline constexpr long FUZZ_GRACE_CELLS = 100000;
#endif
// Units of current-jiffy in a second: milliseconds, so that the count since
// start-up stays a fixnum for about six days before it wraps.
inline constexpr long JIFFIES_PER_SECOND = 1000;
// C variables registered as collection roots beyond the fixed ones (the
// derived forms' private symbols): a handful, fixed at build time.
inline constexpr int EXTRA_ROOTS_MAX = 16;
// Cells of the segment that start-up fills apart from the heap proper (it
// takes about 2600, and grows as primitives are added; what it leaves is cut
// off unused, and a start-up that outgrows it falls back to collecting its
// cells like any others): the program's first segment is then all its own.
inline constexpr long STARTUP_SEGMENT_CELLS = 3584;
// Routine words of c[ad]+r below this are access paths, one bit a step over
// a leading 1: room for the four steps of the longest names, far below any
// address code can have.
inline constexpr unsigned long CXR_PATH_LIMIT = 32;
// Version shown in the banner: "3c" then this number.
inline constexpr int KAV_VERSION_NUMBER = 12;

// Longest path kav builds to look for a library's or an included file:
// the system's own limit on a path name.
inline constexpr std::size_t LIBRARY_PATH_LIMIT = 4096;
// Directories -I may name: far more than a command line would give.
inline constexpr int LIBRARY_DIRS_LIMIT = 64;
