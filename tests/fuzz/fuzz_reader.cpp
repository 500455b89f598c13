// Fuzz target: arbitrary bytes read as data, datum after datum, to the end;
// each datum is written back and read again, and the second reading must
// be equal? to the first and the whole of the written text. Flonums are
// written in few enough digits that the last place may move (a flonum that
// fits a single is written to single precision), and a lone dot reads as a
// datum that no text writes, as do infinities, NaN and upper-case symbols
// without R7RS mode, so those are let be. Every input is read twice, without the mode and
// in it.
#include <cmath>

#include "harness.h"
#include "numbers/numbers.h"

const char* fuzz_setup_text = "";

static bool input_done;
static const char* rereading;  // the written text while it is read back
static std::size_t rereading_len;

static bool close_enough(double a, double b, double tolerance) {
    return a == b || (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= tolerance * std::fabs(a);
}

// equal?, but with flonums compared to a few units in their last place.
static bool same_datum(Obj a, Obj b) {
    for (;;) {
        if (reinterpret_cast<char*>(__builtin_frame_address(0)) < stack_limit) return true;  // too deep to look
        if (is_flonum(a) && is_flonum(b)) {
            double t = flonum_kind(a) == FLO_SINGLE ? 1e-6 : 1e-12;
            return close_enough(flonum_value(a), flonum_value(b), t) && close_enough(flonum_imag(a), flonum_imag(b), t);
        }
        if (is_pair(a) && is_pair(b)) {
            if (!same_datum(car(a), car(b))) return false;
            a = cdr(a);
            b = cdr(b);
            continue;
        }
        if (is_vector(a) && is_vector(b)) {
            if (vector_length(a) != vector_length(b)) return false;
            for (long i = 0; i < vector_length(a); ++i)
                if (!same_datum(vector_elements(a)[i], vector_elements(b)[i])) return false;
            return true;
        }
        return equal(a, b) == IMM_TRUE;
    }
}

// Without R7RS mode infinities, NaN and symbols with upper-case letters
// (read after #!no-fold-case) are written in forms that do not read back.
static bool is_unwritable(Obj x) {
    if (r7rs_mode) return false;
    if (is_flonum(x)) return !(std::isfinite(flonum_value(x)) && std::isfinite(flonum_imag(x)));
    if (!is_symbol_cell(x)) return false;
    Obj name = symbol_name(x);
    for (long i = 0; i < string_length(name); ++i)
        if (string_chars(name)[i] >= 'A' && string_chars(name)[i] <= 'Z') return true;
    return false;
}

// Whether the lone-dot marker, or a flonum that does not read back, stands
// anywhere in x.
static bool holds_dot(Obj x) {
    for (;;) {
        if (x == FORM_DOT || is_unwritable(x)) return true;
        if (is_vector(x)) {
            for (long i = 0; i < vector_length(x); ++i)
                if (holds_dot(vector_elements(x)[i])) return true;
            return false;
        }
        if (!is_pair(x)) return false;
        if (holds_dot(car(x))) return true;
        x = cdr(x);
    }
}

// Whether walking x as a tree (shared parts once for each way to them)
// takes more than *budget pairs and vectors: a cycle that datum labels made,
// or sharing that multiplies, which equal? could not compare in time.
static bool too_large_as_tree(Obj x, long* budget) {
    for (;;) {
        if (reinterpret_cast<char*>(__builtin_frame_address(0)) < stack_limit) return true;
        if (!is_pair(x) && !is_vector(x)) return false;
        if (--*budget < 0) return true;
        if (is_vector(x)) {
            for (long i = 0; i < vector_length(x); ++i)
                if (too_large_as_tree(vector_elements(x)[i], budget)) return true;
            return false;
        }
        if (too_large_as_tree(car(x), budget)) return true;
        x = cdr(x);
    }
}

[[noreturn]] static void mismatch(const char* what, const char* text, std::size_t len) {
    std::fprintf(stderr, "round trip failed: %s\nwritten: %.*s\n", what, int(len), text);
    std::abort();
}

// Reads one datum and checks that its written form reads back the same.
static void read_and_check(void* port) {
    fuzz::take_cpu_timer(true);
    Obj x = read_object(*static_cast<Obj*>(port));
    if (x == IMM_EOF) {
        input_done = true;
        fuzz::take_cpu_timer(false);
        return;
    }
    long budget = 100000;
    if (too_large_as_tree(x, &budget) || holds_dot(x)) {
        fuzz::take_cpu_timer(false);
        return;
    }
    char* text = nullptr;
    std::size_t len = 0;
    std::FILE* out = open_memstream(&text, &len);
    if (!out) std::abort();
    print_obj(x, out, true);
    std::fclose(out);
    Obj again = fuzz::text_port(text, len);
    rereading = text;
    rereading_len = len;
    Obj y = read_object(again);
    if (y == IMM_EOF) mismatch("nothing read back", text, len);
    if (!same_datum(x, y)) mismatch("not equal?", text, len);
    if (read_object(again) != IMM_EOF) mismatch("more than one datum", text, len);
    rereading = nullptr;
    close_port(again);
    std::free(text);
    fuzz::take_cpu_timer(false);
}

// The port stays in a local, where the collector sees it.
static void read_input_in(bool mode) {
    r7rs_mode = mode;
    Obj input_port = fuzz::text_port(fuzz::input_data, fuzz::input_size);
    if (!is_port(input_port)) return;
    input_done = false;
    while (!input_done && is_open_input_port(input_port)) {
        int c = call_at_top_level(read_and_check, &input_port);
        if (c != 0 && rereading) mismatch("the written form gives an error", rereading, rereading_len);
    }
    close_port(input_port);
}

static void read_input() {
    read_input_in(false);
    read_input_in(true);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start(read_input);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::run(data, size);
    return 0;
}
