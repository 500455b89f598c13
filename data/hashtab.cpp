// Hash tables under SRFI 69's names.
//
// A table is a record whose fields hold its count, its bucket count (a
// power of two), the buckets and how keys are compared and hashed. A bucket
// is a chain of (entry . next) pairs, an entry being (key . value). Up to
// HT_SEGMENT_BUCKETS buckets sit in one vector; a larger table keeps a
// vector of such vectors (at most 16383 of them), so that no one block of
// a table grows large. Tables double when their count passes the bucket
// count.
//
// eq? and eqv? keys hash by their word (cells never move, so that stays
// right across collections), flonums by value; equal? keys by contents,
// visiting a bounded number of parts so circular data hashes too. Any
// other equivalence is called as a procedure, with hash as its default
// hash function or the one given.
#include <cstring>

#include "../storage/prims.h"
#include "../storage/storage.h"
#include "../storage/signal.h"
#include "../numbers/numbers.h"
#include "data.h"
#include "internal.h"

// Fields of a table record.
inline constexpr long HT_COUNT = 0;      // fixnum: associations
inline constexpr long HT_SIZE = 1;       // fixnum: buckets, a power of two
inline constexpr long HT_BUCKETS = 2;    // vector of chains, or of vectors of chains
inline constexpr long HT_EQUIV = 3;      // the equivalence procedure
inline constexpr long HT_HASH = 4;       // the hash procedure
inline constexpr long HT_KINDS = 5;      // fixnum: equivalence kind + 8 * hash kind
inline constexpr long HT_FIELDS = 6;

// How keys are compared and hashed; CUSTOM calls the table's procedure.
enum HashKind : long { K_EQ = 0, K_EQV, K_EQUAL, K_STRING, K_STRING_CI, K_CUSTOM };

// The primitives a table recognises, taken at registration.
static Obj prim_eq, prim_eqv, prim_equal, prim_string_eq, prim_string_ci_eq;
static Obj prim_hash, prim_string_hash, prim_string_ci_hash, prim_hash_by_identity;

// ---- hashing ----

static std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

static std::uint64_t hash_bytes(const unsigned char* p, long n, bool fold) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ std::uint64_t(n);
    for (long i = 0; i < n; ++i) h = (h ^ (fold ? downcase_table[p[i]] : p[i])) * 0x100000001b3ULL;
    return mix(h);
}

// A flonum by value: = does not tell 0.0 from -0.0.
static std::uint64_t hash_flonum(Obj x) {
    double parts[2] = {flonum_value(x), flonum_imag(x)};
    for (double& d : parts)
        if (d == 0.0) d = 0.0;
    std::uint64_t w[2];
    std::memcpy(w, parts, sizeof w);
    return mix(w[0] ^ mix(w[1]));
}

static std::uint64_t hash_eqv(Obj x) {
    if (is_flonum(x)) return hash_flonum(x);
    if (is_bignum(x) || is_ratnum(x)) return mix(exact_hash(x));
    return mix(x);
}

// Contents for what equal? compares by contents, the word for the rest;
// budget bounds the parts visited.
static std::uint64_t hash_equal(Obj x, int& budget) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    while (budget-- > 0) {
        if (is_pair(x)) {
            h = mix(h ^ hash_equal(car(x), budget));
            x = cdr(x);
            continue;
        }
        if (is_string(x)) return mix(h ^ hash_bytes(string_bytes(x), string_length(x), false));
        if (is_bytevector(x)) return mix(h ^ ~hash_bytes(bytevector_bytes(x), bytevector_length(x), false));
        if (is_flonum(x)) return mix(h ^ hash_flonum(x));
        if (is_bignum(x) || is_ratnum(x)) return mix(h ^ exact_hash(x));
        if (is_vector(x)) {
            long n = vector_length(x);
            h = mix(h ^ std::uint64_t(n));
            for (long i = 0; i < n && budget > 0; ++i) h = mix(h ^ hash_equal(vector_elements(x)[i], budget));
            return h;
        }
        return mix(h ^ x);
    }
    return h;
}

static std::uint64_t hash_equal(Obj x) {
    check_stack("hash");
    int budget = HT_HASH_PARTS;
    return hash_equal(x, budget);
}

// The hash of key in a table of the hash kind; a string table's key must
// be a string (argument code of the procedure name).
static std::uint64_t hash_key(Obj table, long kind, Obj key, int code, const char* name) {
    switch (kind) {
    case K_EQ: return mix(key);
    case K_EQV: return hash_eqv(key);
    case K_EQUAL: return hash_equal(key);
    case K_STRING:
    case K_STRING_CI:
        check_string(key, code, name);
        return hash_bytes(string_bytes(key), string_length(key), kind == K_STRING_CI);
    default: {
        Obj h = apply1(record_field(table, HT_HASH), key);
        if (!is_fixnum(h)) signal_error(h, "hash function gave no exact integer: ", name);
        return mix(std::uint64_t(fixnum_value(h)));
    }
    }
}

// ---- table structure ----

static long equiv_kind(Obj t) { return fixnum_value(record_field(t, HT_KINDS)) & 7; }
static long hash_kind(Obj t) { return fixnum_value(record_field(t, HT_KINDS)) >> 3; }
static long table_size(Obj t) { return fixnum_value(record_field(t, HT_SIZE)); }
long hash_table_count(Obj t) { return fixnum_value(record_field(t, HT_COUNT)); }
static bool is_hash_table(Obj x) { return is_record_of(x, REC_HASH_TABLE); }

static Obj check_table(Obj x, int code, const char* name) {
    if (!is_hash_table(x)) signal_error(x, code, name);
    return x;
}

// Buckets for size chains, all empty. May allocate.
static Obj make_buckets(long size) {
    if (size <= HT_SEGMENT_BUCKETS) return alloc_vector(size, IMM_EMPTY_LIST, "make-hash-table");
    Obj top = alloc_vector(size / HT_SEGMENT_BUCKETS, IMM_EMPTY_LIST, "make-hash-table");
    for (long i = 0; i < size / HT_SEGMENT_BUCKETS; ++i) {
        Obj seg = alloc_vector(HT_SEGMENT_BUCKETS, IMM_EMPTY_LIST, "make-hash-table");
        vector_store(top, i, seg);
    }
    return top;
}

// A bucket: the vector that holds its chain and the chain's index there.
struct Bucket {
    Obj vector;
    long index;
};

static Bucket bucket_in(Obj buckets, long size, std::uint64_t h) {
    long i = long(h & std::uint64_t(size - 1));
    if (size <= HT_SEGMENT_BUCKETS) return Bucket{buckets, i};
    return Bucket{vector_elements(buckets)[i / HT_SEGMENT_BUCKETS], i % HT_SEGMENT_BUCKETS};
}

static Bucket bucket_of(Obj t, std::uint64_t h) { return bucket_in(record_field(t, HT_BUCKETS), table_size(t), h); }
static Obj chain(Bucket b) { return vector_elements(b.vector)[b.index]; }
static void set_chain(Bucket b, Obj c) { vector_store(b.vector, b.index, c); }

static Obj new_table(long ekind, long hkind, Obj equiv, Obj hash, long size) {
    Obj buckets = make_buckets(size);
    Obj t = make_record(REC_HASH_TABLE, HT_FIELDS, IMM_FALSE);
    record_field_set(t, HT_COUNT, make_fixnum(0));
    record_field_set(t, HT_SIZE, make_fixnum(size));
    record_field_set(t, HT_BUCKETS, buckets);
    record_field_set(t, HT_EQUIV, equiv);
    record_field_set(t, HT_HASH, hash);
    record_field_set(t, HT_KINDS, make_fixnum(ekind + 8 * hkind));
    return t;
}

static bool same_key(Obj t, long ekind, Obj a, Obj b) {
    switch (ekind) {
    case K_EQ: return a == b;
    case K_EQV: return a == b || eqv(a, b) != IMM_FALSE;
    case K_EQUAL: return a == b || equal(a, b) != IMM_FALSE;
    case K_STRING:
    case K_STRING_CI: {
        if (!is_string(b) || string_length(a) != string_length(b)) return false;
        const unsigned char* p = string_bytes(a);
        const unsigned char* q = string_bytes(b);
        for (long i = string_length(a) - 1; i >= 0; --i)
            if (p[i] != q[i] && (ekind == K_STRING || downcase_table[p[i]] != downcase_table[q[i]])) return false;
        return true;
    }
    default: return is_true(apply2(record_field(t, HT_EQUIV), a, b));
    }
}

// The entry (key . value) of key, or 0; its hash goes to *hash.
static Obj find_entry(Obj t, Obj key, std::uint64_t* hash, const char* name) {
    std::uint64_t h = hash_key(t, hash_kind(t), key, ERR_ARG2, name);
    if (hash) *hash = h;
    long ekind = equiv_kind(t);
    for (Obj c = chain(bucket_of(t, h)); is_pair(c); c = cdr(c))
        if (same_key(t, ekind, key, car(car(c)))) return car(c);
    return 0;
}

// Doubles the buckets. Built-in hashes relink the chain pairs; a hash
// procedure is called for every key before anything changes, so one that
// fails leaves the table as it was.
static void grow(Obj t) {
    long size = table_size(t) * 2;
    Obj fresh = make_buckets(size);
    Obj old = record_field(t, HT_BUCKETS);
    long old_size = table_size(t);
    long hkind = hash_kind(t);
    for (long i = 0; i < old_size; ++i) {
        Bucket from = bucket_in(old, old_size, std::uint64_t(i));
        for (Obj c = chain(from); is_pair(c);) {
            Obj next = cdr(c);
            if (hkind == K_CUSTOM) {
                std::uint64_t h = hash_key(t, hkind, car(car(c)), ERR_ARG2, "hash-table-set!");
                Bucket to = bucket_in(fresh, size, h);
                Obj link = cons(car(c), chain(to));
                set_chain(to, link);
            } else {
                Bucket to = bucket_in(fresh, size, hash_key(t, hkind, car(car(c)), ERR_ARG2, ""));
                set_cdr(c, chain(to));
                set_chain(to, c);
            }
            c = next;
        }
        if (hkind != K_CUSTOM) set_chain(from, IMM_EMPTY_LIST);
    }
    record_field_set(t, HT_BUCKETS, fresh);
    record_field_set(t, HT_SIZE, make_fixnum(size));
}

// Sets key's value; the table grows once it holds more than a chain per bucket.
static void table_set(Obj t, Obj key, Obj value, const char* name) {
    std::uint64_t h;
    if (Obj e = find_entry(t, key, &h, name)) {
        set_cdr(e, value);
        return;
    }
    Obj entry = cons(key, value);
    Bucket b = bucket_of(t, h);  // again: the calls above may have grown it
    Obj link = cons(entry, chain(b));
    set_chain(b, link);
    long count = hash_table_count(t) + 1;
    record_field_set(t, HT_COUNT, make_fixnum(count));
    if (count > table_size(t) && table_size(t) < HT_SEGMENT_BUCKETS * 16383 / 2) grow(t);
}

// The entries of t as a fresh list of its (key . value) pairs.
static Obj entry_list(Obj t) {
    Obj l = IMM_EMPTY_LIST;
    long size = table_size(t);
    for (long i = 0; i < size; ++i)
        for (Obj c = chain(bucket_of(t, std::uint64_t(i))); is_pair(c); c = cdr(c)) l = cons(car(c), l);
    return l;
}

// ---- construction ----

static long kind_of_equiv(Obj e) {
    if (e == prim_eq) return K_EQ;
    if (e == prim_eqv) return K_EQV;
    if (e == prim_equal) return K_EQUAL;
    if (e == prim_string_eq) return K_STRING;
    if (e == prim_string_ci_eq) return K_STRING_CI;
    return K_CUSTOM;
}

static long kind_of_hash(Obj h) {
    if (h == prim_hash_by_identity) return K_EQ;
    if (h == prim_hash) return K_EQUAL;
    if (h == prim_string_hash) return K_STRING;
    if (h == prim_string_ci_hash) return K_STRING_CI;
    return K_CUSTOM;
}

// A table from the optional equivalence and hash at the front of args
// (argument numbers from code on); later arguments are accepted and ignored.
static Obj table_from_args(Obj args, int code, const char* name) {
    Obj equiv = prim_equal;
    Obj hash = IMM_FALSE;
    if (is_pair(args)) {
        equiv = check_procedure(car(args), code, name);
        if (is_pair(cdr(args))) hash = check_procedure(car(cdr(args)), code + 1, name);
    }
    long ekind = kind_of_equiv(equiv);
    long hkind = hash == IMM_FALSE ? (ekind == K_CUSTOM ? K_EQUAL : ekind) : kind_of_hash(hash);
    if (hash == IMM_FALSE) {
        Obj defaults[] = {prim_hash_by_identity, prim_hash, prim_hash, prim_string_hash, prim_string_ci_hash};
        hash = defaults[hkind == K_EQV ? 1 : hkind];
    }
    return new_table(ekind, hkind, equiv, hash, HT_INITIAL_BUCKETS);
}

static Obj make_hash_table(Obj args) { return table_from_args(args, ERR_ARG1, "make-hash-table"); }

// Earlier associations win over later ones for the same key.
static Obj alist_to_hash_table(Obj args) {
    const char* name = "alist->hash-table";
    if (!is_pair(args)) signal_error(args, ERR_WRONG_NUM_ARGS, name);
    Obj alist = car(args);
    check_list(alist, ERR_ARG1, name);
    for (Obj l = alist; l != IMM_EMPTY_LIST; l = cdr(l))
        if (!is_pair(car(l))) signal_error(alist, ERR_ARG1, name);
    Obj t = table_from_args(cdr(args), ERR_ARG2, name);
    for (Obj l = alist; is_pair(l); l = cdr(l)) {
        Obj e = car(l);
        if (!find_entry(t, car(e), nullptr, name)) table_set(t, car(e), cdr(e), name);
    }
    return t;
}

static Obj hash_table_copy(Obj t, Obj mutable_p) {
    (void)mutable_p;  // every table is mutable
    check_table(t, ERR_ARG1, "hash-table-copy");
    long size = table_size(t);
    Obj c = new_table(equiv_kind(t), hash_kind(t), record_field(t, HT_EQUIV), record_field(t, HT_HASH), size);
    for (long i = 0; i < size; ++i) {
        Obj copied = IMM_EMPTY_LIST;
        for (Obj p = chain(bucket_of(t, std::uint64_t(i))); is_pair(p); p = cdr(p))
            copied = cons(cons(car(car(p)), cdr(car(p))), copied);
        set_chain(bucket_in(record_field(c, HT_BUCKETS), size, std::uint64_t(i)), copied);
    }
    record_field_set(c, HT_COUNT, record_field(t, HT_COUNT));
    return c;
}

// ---- single associations ----

static Obj hash_table_p(Obj x) { return make_bool(is_hash_table(x)); }

static Obj hash_table_set_x(Obj t, Obj key, Obj value) {
    table_set(check_table(t, ERR_ARG1, "hash-table-set!"), key, value, "hash-table-set!");
    return IMM_UNSPECIFIED;
}

// (hash-table-ref t key [thunk]): without a thunk a missing key is an error.
static Obj hash_table_ref(Obj t, Obj key, Obj rest) {
    const char* name = "hash-table-ref";
    check_table(t, ERR_ARG1, name);
    Obj thunk = IMM_FALSE;
    if (rest != IMM_EMPTY_LIST) {
        if (cdr(rest) != IMM_EMPTY_LIST) signal_error(rest, ERR_WRONG_NUM_ARGS, name);
        thunk = car(rest);
        check_procedure(thunk, ERR_ARG3, name);
    }
    if (Obj e = find_entry(t, key, nullptr, name)) return cdr(e);
    if (thunk == IMM_FALSE) signal_error(key, "no value for key", name);
    return apply0(thunk);
}

static Obj hash_table_ref_default(Obj t, Obj key, Obj dflt) {
    check_table(t, ERR_ARG1, "hash-table-ref/default");
    Obj e = find_entry(t, key, nullptr, "hash-table-ref/default");
    return e ? cdr(e) : dflt;
}

static Obj hash_table_contains_p(Obj t, Obj key) {
    check_table(t, ERR_ARG1, "hash-table-contains?");
    return make_bool(find_entry(t, key, nullptr, "hash-table-contains?") != 0);
}

static Obj hash_table_delete_x(Obj t, Obj key) {
    const char* name = "hash-table-delete!";
    check_table(t, ERR_ARG1, name);
    std::uint64_t h;
    Obj e = find_entry(t, key, &h, name);
    if (!e) return IMM_UNSPECIFIED;
    Bucket b = bucket_of(t, h);
    Obj c = chain(b);
    if (!is_pair(c)) return IMM_UNSPECIFIED;
    if (car(c) == e) {
        set_chain(b, cdr(c));
    } else {
        while (is_pair(cdr(c)) && car(cdr(c)) != e) c = cdr(c);
        if (!is_pair(cdr(c))) return IMM_UNSPECIFIED;
        set_cdr(c, cdr(cdr(c)));
    }
    record_field_set(t, HT_COUNT, make_fixnum(hash_table_count(t) - 1));
    return IMM_UNSPECIFIED;
}

// (hash-table-update! t key f [thunk]) and, with default, the /default
// form: the new value is f of the old one, set as by hash-table-set!.
static Obj update(Obj args, bool with_default, const char* name) {
    Obj a[4];
    long n = take_args(args, a, with_default ? 4 : 3, 4, name);
    Obj t = check_table(a[0], ERR_ARG1, name);
    Obj key = a[1];
    Obj f = check_procedure(a[2], ERR_ARG3, name);
    Obj extra = n == 4 ? a[3] : IMM_FALSE;
    if (n == 4 && !with_default) check_procedure(extra, ERR_ARG4, name);
    Obj old;
    if (Obj e = find_entry(t, key, nullptr, name)) old = cdr(e);
    else if (with_default) old = extra;
    else if (n == 4) old = apply0(extra);
    else signal_error(key, "no value for key", name);
    table_set(t, key, apply1(f, old), name);
    return IMM_UNSPECIFIED;
}

static Obj hash_table_update_x(Obj args) { return update(args, false, "hash-table-update!"); }
static Obj hash_table_update_x_default(Obj args) { return update(args, true, "hash-table-update!/default"); }

// ---- the whole contents ----

static Obj hash_table_size(Obj t) {
    check_table(t, ERR_ARG1, "hash-table-size");
    return record_field(t, HT_COUNT);
}

static Obj hash_table_count_proc(Obj t) {
    check_table(t, ERR_ARG1, "hash-table-count");
    return record_field(t, HT_COUNT);
}

static Obj hash_table_keys(Obj t) {
    check_table(t, ERR_ARG1, "hash-table-keys");
    Obj l = entry_list(t);
    for (Obj p = l; p != IMM_EMPTY_LIST; p = cdr(p)) set_car(p, car(car(p)));
    return l;
}

static Obj hash_table_values(Obj t) {
    check_table(t, ERR_ARG1, "hash-table-values");
    Obj l = entry_list(t);
    for (Obj p = l; p != IMM_EMPTY_LIST; p = cdr(p)) set_car(p, cdr(car(p)));
    return l;
}

static Obj hash_table_to_alist(Obj t) {
    check_table(t, ERR_ARG1, "hash-table->alist");
    Obj l = entry_list(t);
    for (Obj p = l; p != IMM_EMPTY_LIST; p = cdr(p)) set_car(p, cons(car(car(p)), cdr(car(p))));
    return l;
}

// The procedure sees the associations there were when the walk began.
static Obj hash_table_walk(Obj t, Obj proc) {
    check_table(t, ERR_ARG1, "hash-table-walk");
    check_procedure(proc, ERR_ARG2, "hash-table-walk");
    for (Obj l = entry_list(t); l != IMM_EMPTY_LIST; l = cdr(l)) apply2(proc, car(car(l)), cdr(car(l)));
    return IMM_UNSPECIFIED;
}

// (hash-table-fold t f init), or with the table last, (hash-table-fold f init t).
static Obj hash_table_fold(Obj a, Obj b, Obj c) {
    const char* name = "hash-table-fold";
    Obj t = a, f = b, acc = c;
    if (!is_hash_table(a) && is_hash_table(c)) {
        t = c;
        f = a;
        acc = b;
        check_procedure(f, ERR_ARG1, name);
    } else {
        check_table(t, ERR_ARG1, name);
        check_procedure(f, ERR_ARG2, name);
    }
    for (Obj l = entry_list(t); l != IMM_EMPTY_LIST; l = cdr(l))
        acc = apply_list(f, cons(car(car(l)), cons2(cdr(car(l)), acc, IMM_EMPTY_LIST)));
    return acc;
}

static Obj hash_table_clear_x(Obj t) {
    check_table(t, ERR_ARG1, "hash-table-clear!");
    Obj buckets = make_buckets(HT_INITIAL_BUCKETS);
    record_field_set(t, HT_BUCKETS, buckets);
    record_field_set(t, HT_SIZE, make_fixnum(HT_INITIAL_BUCKETS));
    record_field_set(t, HT_COUNT, make_fixnum(0));
    return IMM_UNSPECIFIED;
}

static Obj hash_table_merge_x(Obj t1, Obj t2) {
    check_table(t1, ERR_ARG1, "hash-table-merge!");
    check_table(t2, ERR_ARG2, "hash-table-merge!");
    for (Obj l = entry_list(t2); l != IMM_EMPTY_LIST; l = cdr(l))
        table_set(t1, car(car(l)), cdr(car(l)), "hash-table-merge!");
    return t1;
}

static Obj hash_table_equivalence_function(Obj t) {
    return record_field(check_table(t, ERR_ARG1, "hash-table-equivalence-function"), HT_EQUIV);
}

static Obj hash_table_hash_function(Obj t) {
    return record_field(check_table(t, ERR_ARG1, "hash-table-hash-function"), HT_HASH);
}

// ---- hash functions ----

// h reduced below the optional bound, a positive fixnum (argument 2).
static Obj bounded(std::uint64_t h, Obj bound, const char* name) {
    std::uint64_t b = std::uint64_t(FIXNUM_MAX) + 1;
    if (bound != IMM_UNDEFINED) {
        long n = check_fixnum(bound, ERR_ARG2, name);
        if (n <= 0) signal_error(bound, ERR_OUT_OF_RANGE, name);
        b = std::uint64_t(n);
    }
    return make_fixnum(long(h % b));
}

static Obj hash(Obj x, Obj bound) { return bounded(hash_equal(x), bound, "hash"); }

static Obj hash_by_identity(Obj x, Obj bound) { return bounded(mix(x), bound, "hash-by-identity"); }

static Obj string_hash(Obj s, Obj bound) {
    check_string(s, ERR_ARG1, "string-hash");
    return bounded(hash_bytes(string_bytes(s), string_length(s), false), bound, "string-hash");
}

static Obj string_ci_hash(Obj s, Obj bound) {
    check_string(s, ERR_ARG1, "string-ci-hash");
    return bounded(hash_bytes(string_bytes(s), string_length(s), true), bound, "string-ci-hash");
}

static const PrimEntry<PK_ARGS1> hashtab_args1[] = {
    {"hash-table?", hash_table_p},
    {"hash-table-size", hash_table_size},
    {"hash-table-count", hash_table_count_proc},
    {"hash-table-keys", hash_table_keys},
    {"hash-table-values", hash_table_values},
    {"hash-table->alist", hash_table_to_alist},
    {"hash-table-clear!", hash_table_clear_x},
    {"hash-table-equivalence-function", hash_table_equivalence_function},
    {"hash-table-hash-function", hash_table_hash_function},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> hashtab_args2[] = {
    {"hash-table-contains?", hash_table_contains_p},
    {"hash-table-exists?", hash_table_contains_p},  // same routine
    {"hash-table-delete!", hash_table_delete_x},
    {"hash-table-walk", hash_table_walk},
    {"hash-table-merge!", hash_table_merge_x},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_OPT> hashtab_args2_opt[] = {
    {"hash-table-copy", hash_table_copy},
    {"hash", hash},
    {"hash-by-identity", hash_by_identity},
    {"string-hash", string_hash},
    {"string-ci-hash", string_ci_hash},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> hashtab_args3[] = {
    {"hash-table-set!", hash_table_set_x},
    {"hash-table-ref/default", hash_table_ref_default},
    {"hash-table-fold", hash_table_fold},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2_REST> hashtab_args2_rest[] = {
    {"hash-table-ref", hash_table_ref},
    {nullptr, nullptr},
};

static const PrimEntry<PK_LIST> hashtab_list[] = {
    {"make-hash-table", make_hash_table},
    {"alist->hash-table", alist_to_hash_table},
    {"hash-table-update!", hash_table_update_x},
    {"hash-table-update!/default", hash_table_update_x_default},
    {nullptr, nullptr},
};


// After the list and string primitives, whose equivalences it recognises.
void register_hashtab_primitives() {
    register_primitives(hashtab_args1);
    register_primitives(hashtab_args2);
    register_primitives(hashtab_args2_opt);
    register_primitives(hashtab_args3);
    register_primitives(hashtab_args2_rest);
    register_primitives(hashtab_list);
    prim_eq = registered_value("eq?");
    prim_eqv = registered_value("eqv?");
    prim_equal = registered_value("equal?");
    prim_string_eq = registered_value("string=?");
    prim_string_ci_eq = registered_value("string-ci=?");
    prim_hash = registered_value("hash");
    prim_string_hash = registered_value("string-hash");
    prim_string_ci_hash = registered_value("string-ci-hash");
    prim_hash_by_identity = registered_value("hash-by-identity");
}
