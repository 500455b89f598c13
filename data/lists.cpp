// Booleans, the equivalence predicates and the list operations.
//
// Every walk along a cdr chain that could run forever on a circular list
// carries a lagging pointer that moves every second step; meeting it means
// the chain is circular. reverse, append and the searches then report it
// like any other list that does not end in (); list-tail and list-ref cut
// the steps left down to less than a lap.
#include <cstring>
#include "../storage/prims.h"
#include "../numbers/numbers.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "data.h"
#include "internal.h"

// The lagging pointer of a walk: call after each step with the new position;
// true when the walk has come round to a cell it already left.
struct CycleCheck {
    Obj slow;
    long steps;
};
static inline bool came_round(CycleCheck& c, Obj x) {
    if (c.steps++ & 1) c.slow = cdr(c.slow);
    return x == c.slow;
}

long list_shape(Obj x) {
    Obj slow = x;
    for (long n = 0;; ++n) {
        if (!is_pair(x)) return x == IMM_EMPTY_LIST ? n : LIST_IMPROPER;
        x = cdr(x);
        if (n & 1) slow = cdr(slow);
        if (x == slow) return LIST_CIRCULAR;
    }
}

// ---- booleans and equivalence ----

static Obj list_not(Obj x) { return make_bool(x == IMM_FALSE); }
static bool is_boolean(Obj x) { return x == IMM_FALSE || x == IMM_TRUE; }
static Obj boolean_p(Obj x) { return make_bool(is_boolean(x)); }
static Obj boolean_eq_p(Obj a, Obj b, Obj rest) { return all_same(a, b, rest, is_boolean, "boolean=?"); }
Obj eq_p(Obj a, Obj b) { return make_bool(a == b); }

Obj eqv(Obj a, Obj b) {
    if (a == b) return IMM_TRUE;
    if (is_immediate(a) || is_immediate(b)) return IMM_FALSE;
    // Only numbers of one kind and size are compared by value.
    unsigned ext = unsigned(car(a)) & 0xFFFF;
    if (car(a) == car(b) && (ext == TC_FLONUM || ext == TC_BIGNUM || ext == TC_RATNUM)) return make_bool(num_equal(a, b));
    return IMM_FALSE;
}

// equal? recurses on cars and vector elements. Past EQUAL_PLAIN_DEPTH
// nested comparisons the data may be circular through a car or an
// element, so from there on every pair of cells compared is noted, and a
// pair met again counts as equal. That is sound: any difference makes the
// whole answer #f, so a noted pair either compared equal or is being
// compared still, and structures whose every comparison leads back to ones
// in progress are equal. With finitely many pairs of cells the walk ends.
//
// The notes are an open-addressing table of (a, b) slots, 0 for a free
// one. It holds only cells that the compared data hold, alive through the
// comparison, and only their addresses are looked at, so the collector need
// not see it: it is a C block kept from one comparison to the next (equal?
// calls nothing that could compare again meanwhile), emptied when a
// comparison first needs it. An error or interrupt may leave it full.
static Obj* notes = nullptr;
static long note_slots = 0;  // a power of two
static long note_count = 0;
static bool notes_started = false;  // by this comparison

static long note_slot(const Obj* table, long slots, Obj a, Obj b) {
    std::uint64_t h = (std::uint64_t(a) * 0x9E3779B97F4A7C15ULL) ^ (std::uint64_t(b) * 0xC2B2AE3D27D4EB4FULL);
    long i = long((h >> 20) & std::uint64_t(slots - 1));
    while (table[2 * i] != 0 && (table[2 * i] != a || table[2 * i + 1] != b)) i = (i + 1) & (slots - 1);
    return i;
}

static Obj* new_notes(long slots) {
    std::size_t bytes = std::size_t(slots) * 2 * sizeof(Obj);
    auto* table = static_cast<Obj*>(must_malloc(bytes, long(bytes / 2), "equal?"));
    std::memset(table, 0, bytes);
    return table;
}

// Whether (a, b) was noted; notes it if not.
static bool noted(Obj a, Obj b) {
    long i = note_slot(notes, note_slots, a, b);
    if (notes[2 * i] != 0) return true;
    notes[2 * i] = a;
    notes[2 * i + 1] = b;
    if (++note_count * 2 > note_slots) {  // past half full: double
        Obj* table = new_notes(2 * note_slots);
        for (long j = 0; j < note_slots; ++j) {
            if (notes[2 * j] == 0) continue;
            long k = note_slot(table, 2 * note_slots, notes[2 * j], notes[2 * j + 1]);
            table[2 * k] = notes[2 * j];
            table[2 * k + 1] = notes[2 * j + 1];
        }
        Obj* old = notes;
        notes = table;
        note_slots *= 2;
        must_free(old);
    }
    return false;
}

// The notes, emptied for a new comparison.
static void start_notes() {
    if (!notes) {
        notes = new_notes(EQUAL_NOTES_INITIAL);
        note_slots = EQUAL_NOTES_INITIAL;
    } else if (note_count) {
        std::memset(notes, 0, std::size_t(note_slots) * 2 * sizeof(Obj));
    }
    note_count = 0;
    notes_started = true;
}

static Obj equal_at(Obj a, Obj b, long depth);

static Obj equal_vectors(Obj a, Obj b, long depth) {
    for (long i = vector_length(a) - 1; i >= 0; --i)
        if (equal_at(vector_elements(a)[i], vector_elements(b)[i], depth) == IMM_FALSE) return IMM_FALSE;
    return IMM_TRUE;
}

// equal? on two cells at least one of which is not a pair.
static Obj equal_typed(Obj a, Obj b, long depth) {
    if (is_string(a) && is_string(b)) return string_eq_p(a, b);  // a symbol's name is a string too
    // (a vector's first word also holds marking's flag: compare lengths)
    if (is_vector(a)) return is_vector(b) && vector_length(a) == vector_length(b) ? equal_vectors(a, b, depth) : IMM_FALSE;
    if (car(a) != car(b)) return IMM_FALSE;
    if (is_flonum(a) || is_bignum(a) || is_ratnum(a)) return make_bool(num_equal(a, b));
    if (is_bytevector(a))
        return make_bool(std::memcmp(bytevector_bytes(a), bytevector_bytes(b), std::size_t(bytevector_length(a))) == 0);
    return IMM_FALSE;
}

// Loops along cdrs. Two chains that come back together to the pair of
// cells they started a lap from compare equal, so two circular lists with
// equal elements give #t, not a hang.
static Obj equal_at(Obj a, Obj b, long depth) {
    check_stack("equal?");
    if (a == b) return IMM_TRUE;
    if (is_immediate(a) || is_immediate(b)) return IMM_FALSE;
    if (++depth > EQUAL_PLAIN_DEPTH) {
        if (!notes_started) start_notes();
        if (noted(a, b)) return IMM_TRUE;
    }
    CycleCheck ca{a, 0}, cb{b, 0};
    for (;;) {
        if (a == b) return IMM_TRUE;
        if (is_immediate(a) || is_immediate(b)) return IMM_FALSE;
        if (!is_pair(a) || !is_pair(b)) return equal_typed(a, b, depth);
        if (equal_at(car(a), car(b), depth) == IMM_FALSE) return IMM_FALSE;
        a = cdr(a);
        b = cdr(b);
        bool round_a = came_round(ca, a);
        if (came_round(cb, b) && round_a) return IMM_TRUE;
    }
}

Obj equal(Obj a, Obj b) {
    notes_started = false;
    return equal_at(a, b, 0);
}

static Obj equal_p(Obj a, Obj b) { return equal(a, b); }

// ---- lists built while calling back ----

ResultList start_results() { return ResultList{IMM_EMPTY_LIST, continuations_made}; }

void add_result(ResultList& b, Obj x) { b.reversed = cons(x, b.reversed); }

Obj finish_results(ResultList& b, Obj tail) {
    Obj r = tail;
    if (continuations_made == b.made) {
        for (Obj p = b.reversed; p != IMM_EMPTY_LIST;) {
            Obj next = cdr(p);
            set_cdr(p, r);
            r = p;
            p = next;
        }
        b.reversed = IMM_EMPTY_LIST;  // its pairs are the result's now
        return r;
    }
    for (Obj p = b.reversed; p != IMM_EMPTY_LIST; p = cdr(p)) r = cons(car(p), r);
    return r;
}

// ---- pairs and lists ----

static Obj pair_p(Obj x) { return make_bool(is_pair(x)); }
static Obj null_p(Obj x) { return make_bool(x == IMM_EMPTY_LIST); }
static Obj list_p(Obj x) { return make_bool(list_length(x) >= 0); }
static Obj list_cons(Obj a, Obj d) { return cons(a, d); }
static Obj list(Obj args) { return args; }

static Obj length(Obj x) {
    long n = list_length(x);
    if (n < 0) signal_error(make_fixnum(-1), ERR_ARG1, "length");
    return make_fixnum(n);
}

static Obj set_car_x(Obj p, Obj x) {
    check_pair(p, ERR_ARG1, "set-car!");
    set_car(p, x);
    return IMM_UNSPECIFIED;
}

static Obj set_cdr_x(Obj p, Obj x) {
    check_pair(p, ERR_ARG1, "set-cdr!");
    set_cdr(p, x);
    return IMM_UNSPECIFIED;
}

static Obj make_list(Obj k, Obj fill) {
    long n = check_fixnum(k, ERR_ARG1, "make-list");
    if (n < 0) signal_error(k, ERR_OUT_OF_RANGE, "make-list");
    if (fill == IMM_UNDEFINED) fill = IMM_UNSPECIFIED;
    Obj l = IMM_EMPTY_LIST;
    for (long i = 0; i < n; ++i) l = cons(fill, l);
    return l;
}

// A list that is not one (no pair) comes back as it is; a dotted one keeps
// its final cdr.
static Obj list_copy(Obj l) {
    if (list_shape(l) == LIST_CIRCULAR) signal_error(l, ERR_ARG1, "list-copy");
    ListBuilder copy;
    Obj x = l;
    for (; is_pair(x); x = cdr(x)) add_elem(copy, car(x));
    if (!copy.last) return l;
    set_cdr(copy.last, x);
    return copy.head;
}

// Every argument but the last is copied; the last is shared. An immediate
// standing for a non-last argument contributes nothing.
Obj append(Obj args) {
    if (args == IMM_EMPTY_LIST) return IMM_EMPTY_LIST;
    check_pair(args, ERR_ARG1, "append");
    ListBuilder result;
    for (;;) {
        Obj q = car(args);
        args = cdr(args);
        if (!is_pair(args)) {  // the last argument is shared
            if (result.last) set_cdr(result.last, q);
            else result.head = q;
            break;
        }
        CycleCheck cq{q, 0};
        while (is_cell(q)) {
            if (!is_pair(q)) signal_error(args, ERR_ARG1, "append");
            add_elem(result, car(q));
            q = cdr(q);
            if (came_round(cq, q)) signal_error(args, ERR_ARG1, "append");
        }
    }
    if (args != IMM_EMPTY_LIST) signal_error(args, ERR_ARG1, "append");
    return result.head;
}

static Obj reverse(Obj l) {
    Obj r = IMM_EMPTY_LIST;
    Obj x = l;
    CycleCheck cx{x, 0};
    while (is_cell(x)) {
        if (!is_pair(x)) signal_error(l, ERR_ARG1, "reverse");
        r = cons(car(x), r);
        x = cdr(x);
        if (came_round(cx, x)) signal_error(l, ERR_ARG1, "reverse");
    }
    if (x != IMM_EMPTY_LIST) signal_error(l, ERR_ARG1, "reverse");
    return r;
}

// Steps count cdrs down l (count taken as an unsigned 32-bit number, so a
// negative one runs until the list ends). On a circular list the steps left
// are reduced modulo a multiple of the cycle, which lands on the same pair.
// Running out of pairs is a wrong type of the list, or, with index given,
// an index out of range when the list ends properly.
static Obj drop(Obj l, std::uint32_t count, const char* name, Obj index = 0) {
    CycleCheck c{l, 0};
    unsigned long left = count;
    while (left > 0) {
        if (index && l == IMM_EMPTY_LIST) signal_error(index, ERR_OUT_OF_RANGE, name);
        check_pair(l, ERR_ARG1, name);
        l = cdr(l);
        --left;
        if (came_round(c, l)) left %= unsigned(c.steps - c.steps / 2);
    }
    return l;
}

static Obj list_tail(Obj l, Obj k) {
    check_fixnum(k, ERR_ARG2, "list-tail");
    return drop(l, std::uint32_t(fixnum_value(k)), "list-tail");
}

// An index past the end of a proper list is out of range; an improper
// list is a wrong type.
static Obj list_ref(Obj l, Obj k) {
    if (!is_fixnum(k) || fixnum_value(k) < 0) signal_error(k, ERR_ARG2, "list-ref");
    Obj c = drop(l, std::uint32_t(fixnum_value(k)), "list-ref", k);
    if (c == IMM_EMPTY_LIST) signal_error(k, ERR_OUT_OF_RANGE, "list-ref");
    check_pair(c, ERR_ARG1, "list-ref");
    return car(c);
}

Obj pair_at(Obj l, Obj k, const char* name) {
    long left = check_fixnum(k, ERR_ARG2, name);
    if (left < 0) signal_error(k, ERR_OUT_OF_RANGE, name);
    Obj x = l, slow = l;
    for (long steps = 0; left > 0; --left) {
        if (!is_pair(x)) signal_error(k, ERR_OUT_OF_RANGE, name);
        x = cdr(x);
        if (steps++ & 1) slow = cdr(slow);
        if (x == slow) left = (left - 1) % (steps - steps / 2) + 1;
    }
    return x;
}

static Obj list_set_x(Obj l, Obj k, Obj v) {
    Obj p = pair_at(l, k, "list-set!");
    if (!is_pair(p)) signal_error(k, ERR_OUT_OF_RANGE, "list-set!");
    set_car(p, v);
    return IMM_UNSPECIFIED;
}

// ---- searches ----

static bool match_eq(Obj a, Obj b) { return a == b; }
static bool match_eqv(Obj a, Obj b) { return eqv(a, b) != IMM_FALSE; }
static bool match_equal(Obj a, Obj b) { return equal(a, b) != IMM_FALSE; }

// The first tail of l whose car matches x, or #f.
template <bool (*match)(Obj, Obj)>
static Obj member_walk(Obj x, Obj l, const char* name) {
    Obj c = l;
    CycleCheck cc{c, 0};
    while (is_cell(c)) {
        check_pair(c, ERR_ARG2, name);
        if (match(car(c), x)) return c;
        c = cdr(c);
        if (came_round(cc, c)) signal_error(l, ERR_ARG2, name);
    }
    if (c != IMM_EMPTY_LIST) signal_error(c, ERR_ARG2, name);
    return IMM_FALSE;
}

// The first entry of the association list l whose car matches x, or #f.
template <bool (*match)(Obj, Obj)>
static Obj assoc_walk(Obj x, Obj l, const char* name) {
    Obj c = l;
    CycleCheck cc{c, 0};
    while (is_cell(c)) {
        if (!is_pair(c) || !is_pair(car(c))) signal_error(c, ERR_ARG2, name);
        Obj e = car(c);
        if (match(car(e), x)) return e;
        c = cdr(c);
        if (came_round(cc, c)) signal_error(l, ERR_ARG2, name);
    }
    if (c != IMM_EMPTY_LIST) signal_error(c, ERR_ARG2, name);
    return IMM_FALSE;
}

static Obj memq(Obj x, Obj l) { return member_walk<match_eq>(x, l, "memq"); }
Obj memv(Obj x, Obj l) { return member_walk<match_eqv>(x, l, "memv"); }
// A third argument, the equality, is handled with the other searches that
// call a procedure.
static Obj member(Obj x, Obj l, Obj rest) {
    if (rest != IMM_EMPTY_LIST) return member_with(x, l, rest, false, "member");
    return member_walk<match_equal>(x, l, "member");
}
static Obj assq(Obj x, Obj l) { return assoc_walk<match_eq>(x, l, "assq"); }
static Obj assv(Obj x, Obj l) { return assoc_walk<match_eqv>(x, l, "assv"); }
static Obj assoc(Obj x, Obj l, Obj rest) {
    if (rest != IMM_EMPTY_LIST) return member_with(x, l, rest, true, "assoc");
    return assoc_walk<match_equal>(x, l, "assoc");
}

static const PrimEntry<PK_ARGS1> list_args1[] = {
    {"not", list_not},
    {"boolean?", boolean_p},
    {"pair?", pair_p},
    {"null?", null_p},
    {"list?", list_p},
    {"length", length},
    {"reverse", reverse},
    {"list-copy", list_copy},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> list_args2[] = {
    {"eq?", eq_p},
    {"eqv?", eqv},
    {"equal?", equal_p},
    {"cons", list_cons},
    {"set-car!", set_car_x},
    {"set-cdr!", set_cdr_x},
    {"list-tail", list_tail},
    {"list-ref", list_ref},
    {"memq", memq},
    {"memv", memv},
    {"assq", assq},
    {"assv", assv},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> list_args2_opt[] = {
    {"make-list", make_list},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> list_args3[] = {
    {"list-set!", list_set_x},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_REST> list_rest[] = {
    {"boolean=?", boolean_eq_p},
    {"member", member},
    {"assoc", assoc},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> list_list[] = {
    {"list", list},
    {"append", append},
    {nullptr, nullptr},
};

static void register_list_primitives() {
    register_primitives(list_args1);
    register_primitives(list_args2);
    register_primitives(list_args2_opt);
    register_primitives(list_args3);
    register_primitives(list_rest);
    register_primitives(list_list);
}

void register_data_primitives() {
    register_list_primitives();
    register_char_primitives();
    register_string_primitives();
    register_vector_primitives();
    register_bytevector_primitives();
    register_sort_primitives();
    register_hashtab_primitives();
    register_srfi1_primitives();
}
