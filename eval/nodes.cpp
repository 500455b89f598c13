// Decoded closure bodies. A body's first call runs the list evaluator,
// which rewrites the code as it goes; from its second call on the body
// runs from a tree of handlers decoded from that rewritten code. Each node
// stands for one position of the list code and keeps the cell that holds
// it. A node whose guard fails (a global that no longer holds the kind of
// value it held when decoded, a count of arguments the callee does not
// take) hands its position to the list evaluator before any effect, so
// values, errors, allocations and their order stay the list evaluator's.
// A position not yet rewritten is a list node, which decodes itself once
// it has run. Nodes never write list code.
//
// Trees live in malloc'd memory the collector never scans: everything a
// node names is held by the body's code, and a record of a body that died
// is freed with its tree after marking. A running tree is kept alive by
// its body's code in a stack word of the activation that runs it.
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../data/data.h"
#include "internal.h"

#ifdef KAV_NODES_OFF
bool nodes_enabled = false;
#else
bool nodes_enabled = true;
#endif
unsigned node_epoch = 1;
TailRequest tail_request;

using Handler = Obj (*)(Node*, Obj);

// How a position's value is used: as a value, as the value of the body or
// form around it in a tail position, or as a statement of a body.
enum Ctx : unsigned char { CTX_VALUE, CTX_TAIL, CTX_STATEMENT };
// An operand read in its parent's handler: a local (the first, second or
// third of the innermost frame, the first of an outer one, or any), a
// global's value, a constant, or the value of a node of its own.
enum OperandKind : unsigned char { OK_LOCAL, OK_GLOBAL, OK_CONST, OK_NODE, OK_LOCAL0, OK_LOCAL1, OK_LOCAL2, OK_OUTER };

struct Operand {
    Obj word;  // the local reference, the symbol or the constant
    Node* node;
    OperandKind kind;
};

struct Node {
    Handler run;
    Obj holder;  // the cell whose car is this position
    Obj op;      // a call's operator: a symbol, or a local reference
    Obj expect;  // the fast-path primitive the operator held
    Operand arg[3];
    Node* kid[2];  // if: the consequent and the alternative (0: none)
    Node** seq;    // a body or begin: its statements, then its last form
    union {
        Operand* ops;              // and, or: the operands; cond: the tests; calls of more than three: all
        struct CaseClause* clauses;  // case: its clauses
    };
    const void* form;  // a binding form's or a do's parts
    long count;
    bool body;     // a closure's body, not a form in it
    bool inner;    // part of its parent's position (a cond clause's body)
    // a closure call's callee last seen: its code and its body's record
    Obj cache_code;
    BodyEntry* cache_entry;
    unsigned cache_epoch;
    unsigned runs, retry;  // a list node: its runs, and when it decodes again
    Ctx ctx;
    signed char fast_op;  // a fixnum node's operation, or -1
    signed char known;    // a known primitive's, or -1
    BodyEntry* owner;
};

struct Chunk {
    Chunk* next;
    std::size_t used, size;
    alignas(16) unsigned char bytes[];
};



// ---- the table of bodies ----
// Open addressing on the body's address; dead records leave a tombstone
// until the table is rebuilt.
static BodyEntry** table;
static std::size_t table_size, table_used, table_tombs;
static BodyEntry* const TOMB = reinterpret_cast<BodyEntry*>(1);

static inline std::size_t slot_of(Obj body, std::size_t size) {
    return std::size_t((std::uint64_t(body >> 4) * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

static bool rebuild_table(std::size_t size) {
    auto* t = static_cast<BodyEntry**>(std::calloc(size, sizeof(BodyEntry*)));
    if (!t) return false;
    for (std::size_t i = 0; i < table_size; ++i) {
        BodyEntry* e = table[i];
        if (!e || e == TOMB) continue;
        std::size_t j = slot_of(e->body, size);
        while (t[j]) j = (j + 1) & (size - 1);
        t[j] = e;
    }
    std::free(table);
    table = t;
    table_size = size;
    table_tombs = 0;
    return true;
}

static BodyEntry* find_entry(Obj body) {
    if (!table) return nullptr;
    for (std::size_t i = slot_of(body, table_size);; i = (i + 1) & (table_size - 1)) {
        BodyEntry* e = table[i];
        if (!e) return nullptr;
        if (e != TOMB && e->body == body) return e;
    }
}

static BodyEntry* add_entry(Obj body) {
    if ((table_used + table_tombs + 1) * 2 > table_size) {
        std::size_t size = table_size ? table_size : NODE_TABLE_INITIAL;
        while ((table_used + 1) * 2 > size) size *= 2;
        if (table_used * 4 > size) size *= 2;  // room to grow into
        if (!rebuild_table(size)) return nullptr;
    }
    auto* e = static_cast<BodyEntry*>(std::calloc(1, sizeof(BodyEntry)));
    if (!e) return nullptr;
    decoded_body_bytes += long(sizeof(BodyEntry));
    e->body = body;
    e->retry = 2;
    std::size_t i = slot_of(body, table_size);
    while (table[i] && table[i] != TOMB) i = (i + 1) & (table_size - 1);
    if (table[i] == TOMB) --table_tombs;
    table[i] = e;
    ++table_used;
    return e;
}

BodyEntry* body_entry(Obj body) {
    if (!nodes_enabled) return nullptr;
    if (BodyEntry* e = find_entry(body)) return e;
    bool outer = defer_interrupts();  // the table is never seen half changed
    BodyEntry* e = add_entry(body);
    allow_interrupts(outer);
    return e;
}

static void free_chunks(Chunk* c) {
    while (c) {
        Chunk* next = c->next;
        decoded_body_bytes -= long(sizeof(Chunk) + c->size);
        std::free(c);
        c = next;
    }
}

#ifdef KAV_GC_STRESS
static std::size_t watch_size, watch_used;  // the stress build's watches (below)
static bool rebuild_watches(std::size_t size, const BodyEntry* dropping);
static void stop_watching();
#endif

static void free_entry(BodyEntry* e) {
#ifdef KAV_GC_STRESS
    if (watch_used && !rebuild_watches(watch_size, e)) stop_watching();
#endif
    free_chunks(e->chunks);
    free_chunks(e->arrays);
    std::free(e);
    decoded_body_bytes -= long(sizeof(BodyEntry));
}


// ---- code a program can reach ----
// A program can get hold of cells of code: a quoted datum that a macro
// also inserted as code, a form given as an error's object. Such cells
// are noted here; no position whose cells are noted is decoded, and a node
// already decoded from them runs its position by the list evaluator from
// then on. Notes of cells that died go after marking.
static Obj* exposed;
static std::size_t exposed_size, exposed_used;

static inline std::size_t exposed_slot(Obj c, std::size_t size) { return slot_of(c, size); }

static bool is_exposed(Obj c) {
    if (!exposed_used) return false;
    for (std::size_t i = exposed_slot(c, exposed_size);; i = (i + 1) & (exposed_size - 1)) {
        if (exposed[i] == c) return true;
        if (!exposed[i]) return false;
    }
}

static bool rebuild_exposed(std::size_t size, bool prune) {
    auto* t = static_cast<Obj*>(std::calloc(size, sizeof(Obj)));
    if (!t) return false;
    std::size_t used = 0;
    for (std::size_t i = 0; i < exposed_size; ++i) {
        Obj c = exposed[i];
        if (!c || (prune && !gc_is_live(c))) continue;
        std::size_t j = exposed_slot(c, size);
        while (t[j]) j = (j + 1) & (size - 1);
        t[j] = c;
        ++used;
    }
    std::free(exposed);
    exposed = t;
    exposed_size = size;
    exposed_used = used;
    return true;
}

// Notes c; false when there was no memory for it.
static bool note_exposed(Obj c) {
    if ((exposed_used + 1) * 2 > exposed_size && !rebuild_exposed(exposed_size ? exposed_size * 2 : 256, false))
        return false;
    std::size_t i = exposed_slot(c, exposed_size);
    while (exposed[i]) {
        if (exposed[i] == c) return true;
        i = (i + 1) & (exposed_size - 1);
    }
    exposed[i] = c;
    ++exposed_used;
    return true;
}

// Whether the position in the car of holder reads a noted cell: the
// holder, or a cell of the spine of the form there, as far as a node reads it.
static bool spine_exposed(Obj c) {
    for (std::size_t k = 0; is_list_cell(c); ++k, c = cdr(c))
        if (k > NODE_EXPOSE_LIMIT || is_exposed(c)) return true;  // too long to tell: as if noted
    return false;
}

// The bindings list l of a binding form or a do, and each binding.
static bool bindings_exposed(Obj l) {
    if (spine_exposed(l)) return true;
    for (std::size_t k = 0; is_list_cell(l) && k <= NODE_EXPOSE_LIMIT; l = cdr(l), ++k)
        if (spine_exposed(car(l))) return true;
    return false;
}

static bool reads_exposed(Obj holder) {
    if (!exposed_used) return false;
    if (is_exposed(holder)) return true;
    Obj x = car(holder);
    if (spine_exposed(x)) return true;
    if (is_list_cell(x) && spine_exposed(car(x))) return true;  // a lambda applied where it stands
    Obj h = is_list_cell(x) ? car(x) : IMM_FALSE;
    if ((h == FORM_LET || h == FORM_LET_STAR || h == FORM_LETREC || h == FORM_DO) && is_list_cell(cdr(x))) {
        Obj o = cdr(x);
        if (bindings_exposed(car(o))) return true;
        if (h == FORM_DO && is_list_cell(cdr(o)) && spine_exposed(car(cdr(o)))) return true;  // the test clause
    }
    if (is_list_cell(h) && car(h) == FORM_LETREC && is_list_cell(cdr(h))) {  // a named let's entry
        Obj l = car(cdr(h));
        if (bindings_exposed(l)) return true;
        if (is_list_cell(l) && is_list_cell(car(l)) && is_list_cell(cdr(car(l))) && spine_exposed(car(cdr(car(l)))))
            return true;  // its lambda
    }
    if (is_list_cell(x) && (car(x) == FORM_COND || car(x) == FORM_CASE))  // its clauses' cells too
        for (Obj c = cdr(x); is_list_cell(c); c = cdr(c)) {
            if (spine_exposed(car(c))) return true;
            if (car(x) == FORM_CASE && is_list_cell(car(c)) && spine_exposed(car(car(c)))) return true;  // data
        }
    return false;
}

static Obj run_list(Node* n, Obj env);
static Obj run_seq(Node* n, Obj env);
static Obj run_list_seq(Node* n, Obj env);

#ifdef KAV_GC_STRESS
// ---- the stress build's watch on code trees depend on ----
// Every word a published node read when it was decoded (its position in
// its holder's car, the first word and the cdrs of its form's spine, the
// words of the operands it reads inline: locals, globals, constants)
// maps to the node; a store into one while the node still runs from its
// tree, into a cell no program was given, is a path by which code changed
// under a tree: abort.
struct Watch {
    const Obj* word;
    Node* node;
};
static Watch* watches;
static Node** pending;  // the nodes of the tree being decoded
static std::size_t pending_cap, pending_used;
// The words of the inline operands of the tree being decoded, each with
// the node that reads it once that node is made (null until then).
static Watch* pending_words;
static std::size_t pending_words_cap, pending_words_used;
// KAV_WATCH_PROBE=position, spine, operator or operand: the first word of
// that kind a published tree watches is stored into (its own value), which
// must abort. It shows that the watch sees every kind.
enum WatchKind { WATCH_NONE, WATCH_POSITION, WATCH_SPINE, WATCH_OPERATOR, WATCH_OPERAND };
static WatchKind watch_probe;
static Obj run_lambda(Node* n, Obj env);

static bool is_retired(Node* n) { return n->run == run_list || n->run == run_list_seq; }

static void stop_watching() {
    watched_store_check = nullptr;
    std::free(watches);
    watches = nullptr;
    watch_size = watch_used = 0;
}

// The watches kept, into a table of size; those of nodes of dropping go.
static bool rebuild_watches(std::size_t size, const BodyEntry* dropping) {
    auto* t = static_cast<Watch*>(std::calloc(size, sizeof(Watch)));
    if (!t) return false;
    std::size_t used = 0;
    for (std::size_t i = 0; i < watch_size; ++i) {
        Watch w = watches[i];
        if (!w.word || (dropping && w.node->owner == dropping)) continue;
        std::size_t j = slot_of(Obj(w.word), size);
        while (t[j].word) j = (j + 1) & (size - 1);
        t[j] = w;
        ++used;
    }
    std::free(watches);
    watches = t;
    watch_size = size;
    watch_used = used;
    return true;
}

static void add_watch(const Obj* word, Node* n) {
    if ((watch_used + 1) * 2 > watch_size && !rebuild_watches(watch_size ? watch_size * 2 : 1024, nullptr)) {
        stop_watching();
        return;
    }
    std::size_t i = slot_of(Obj(word), watch_size);
    while (watches[i].word && watches[i].word != word) i = (i + 1) & (watch_size - 1);
    if (!watches[i].word) ++watch_used;
    watches[i] = {word, n};
}

static bool is_exposed(Obj c);

static void check_watched_store(const Obj* word) {
    if (!nodes_enabled || !watch_used) return;
    for (std::size_t i = slot_of(Obj(word), watch_size);; i = (i + 1) & (watch_size - 1)) {
        if (!watches[i].word) return;
        if (watches[i].word != word) continue;
        if (is_retired(watches[i].node) || is_exposed(Obj(word) & ~Obj(sizeof(Cell) - 1))) return;
        std::fprintf(stderr, "kav: a store reached code that a decoded tree depends on\n");
        std::abort();
    }
}

static void note_pending(Node* n) {
    if (pending_used == pending_cap) {
        std::size_t want = pending_cap ? pending_cap * 2 : 256;
        auto* grown = static_cast<Node**>(std::realloc(pending, want * sizeof(Node*)));
        if (!grown) {
            stop_watching();
            return;
        }
        pending = grown;
        pending_cap = want;
    }
    pending[pending_used++] = n;
}

// Room for k more words read inline; false when watching stopped for want of it.
static bool room_for_words(std::size_t k) {
    if (pending_words_used + k > pending_words_cap) {
        std::size_t want = pending_words_cap ? pending_words_cap * 2 : 256;
        auto* grown = static_cast<Watch*>(std::realloc(pending_words, want * sizeof(Watch)));
        if (!grown) {
            stop_watching();
            return false;
        }
        pending_words = grown;
        pending_words_cap = want;
    }
    return true;
}

// The word of the operand in the car of holder, read inline by the node
// being decoded around it; a quoted constant's datum word too.
static void note_inline_operand(Obj holder) {
    if (!room_for_words(2)) return;
    pending_words[pending_words_used++] = {&car(holder), nullptr};
    Obj x = car(holder);
    if (is_list_cell(x)) pending_words[pending_words_used++] = {&car(cdr(x)), nullptr};
}

static bool eq_data(Obj d);

// The words of the clauses of the cond or case x that its node read (the
// positions in them are their own nodes' or inline operands): each
// clause's cell, a case clause's data list, the cdrs of a clause, a =>
// clause's arrow, and a case clause's data when they are compared as words.
static void note_clause_words(Obj x) {
    bool is_case = car(x) == FORM_CASE;
    for (Obj c = is_case ? cdr(cdr(x)) : cdr(x); is_list_cell(c); c = cdr(c)) {
        Obj clause = car(c);
        if (!room_for_words(3)) return;
        pending_words[pending_words_used++] = {&car(c), nullptr};
        if (is_case) pending_words[pending_words_used++] = {&car(clause), nullptr};
        pending_words[pending_words_used++] = {&cdr(clause), nullptr};
        for (Obj b = cdr(clause); is_list_cell(b); b = cdr(b)) {
            if (!room_for_words(2)) return;
            if (car(b) == FORM_ARROW) pending_words[pending_words_used++] = {&car(b), nullptr};
            pending_words[pending_words_used++] = {&cdr(b), nullptr};
        }
        if (is_case && car(clause) != FORM_ELSE && eq_data(car(clause)))
            for (Obj d = car(clause); is_pair(d); d = cdr(d)) {
                if (!room_for_words(2)) return;
                pending_words[pending_words_used++] = {&car(d), nullptr};
                pending_words[pending_words_used++] = {&cdr(d), nullptr};
            }
    }
}

// The inline operands noted since mark that no node inside took are n's.
static void claim_inline_operands(std::size_t mark, Node* n) {
    for (std::size_t i = mark; i < pending_words_used; ++i)
        if (!pending_words[i].node) pending_words[i].node = n;
}

static void watch_word(const Obj* word, Node* n, WatchKind kind) {
    add_watch(word, n);
    if (watch_probe == kind && watched_store_check) {
        watch_probe = WATCH_NONE;
        store_word(const_cast<Obj*>(word), *word);
    }
}

// The tree just published watches its words (from, copied into to, as to).
// A lambda node reads its form afresh at every run, as the list evaluator
// does (which readies the body in place on the first): only the form's
// first cell is its.
static void publish_watches(Node* from, Node* to) {
    if (!watched_store_check) {
        pending_used = pending_words_used = 0;
        return;
    }
    for (std::size_t k = 0; k < pending_used && watched_store_check; ++k) {
        Node* n = pending[k] == from ? to : pending[k];
        if (n->inner || is_retired(n)) continue;
        watch_word(&car(n->holder), n, WATCH_POSITION);
        Obj x = n->body ? n->holder : car(n->holder);
        if (!n->body && is_list_cell(x)) watch_word(&car(x), n, WATCH_OPERATOR);
        std::size_t steps = 0;
        for (Obj c = x; is_list_cell(c) && steps < NODE_EXPOSE_LIMIT; c = cdr(c), ++steps) {
            watch_word(&cdr(c), n, WATCH_SPINE);
            if (n->run == run_lambda) break;
        }
    }
    for (std::size_t k = 0; k < pending_words_used && watched_store_check; ++k) {
        Node* n = pending_words[k].node == from ? to : pending_words[k].node;
        if (n && !n->inner && !is_retired(n)) watch_word(pending_words[k].word, n, WATCH_OPERAND);
    }
    pending_used = pending_words_used = 0;
}
#endif

// Every node that reads a noted cell (or every node, when all is set)
// runs its position by the list evaluator from now on. A handler running
// such a node meanwhile reads nothing of it that changes here.
static void retire_nodes(bool all) {
    for (std::size_t i = 0; i < table_size; ++i) {
        BodyEntry* e = table[i];
        if (!e || e == TOMB) continue;
        for (Chunk* c = e->chunks; c; c = c->next)
            for (std::size_t off = 0; off + sizeof(Node) <= c->used; off += (sizeof(Node) + 15) & ~std::size_t(15)) {
                auto* n = reinterpret_cast<Node*>(c->bytes + off);
                if (n->inner) {
                    continue;  // its parent's position holds it
                } else if (n->body) {
                    bool hit = all;
                    for (Obj b = n->holder; !hit && is_list_cell(b); b = cdr(b)) hit = is_exposed(b);
                    if (hit) n->run = run_list_seq;
                } else if (all || reads_exposed(n->holder)) {
                    n->retry = UINT_MAX;
                    n->run = run_list;
                }
            }
    }
}

void form_error(Obj obj, int code, const char* name) {
    expose_code(obj);
    signal_error(obj, code, name);
}

void form_error(Obj obj, const char* message, const char* name) {
    expose_code(obj);
    signal_error(obj, message, name);
}

void expose_code(Obj x) {
    if (!is_cell_pointer(x) || (!is_pair(x) && !is_vector(x))) return;
    bool outer = defer_interrupts();
    // a walk of the pairs and vectors under x, on a stack of its own
    std::size_t cap = 64, top = 0, seen = 0;
    bool whole = true;
    Obj* stack = static_cast<Obj*>(std::malloc(cap * sizeof(Obj)));
    if (stack) stack[top++] = x;
    else whole = false;
    while (top > 0) {
        Obj c = stack[--top];
        if (!is_cell_pointer(c) || is_exposed(c)) continue;
        bool pair = is_pair(c);
        if (!pair && !is_vector(c)) continue;
        if (++seen > NODE_EXPOSE_LIMIT || !note_exposed(c)) {
            whole = false;
            break;
        }
        long k = pair ? 2 : vector_length(c);
        if (top + std::size_t(k) > cap) {
            std::size_t want = (top + std::size_t(k)) * 2;
            Obj* grown = static_cast<Obj*>(std::realloc(stack, want * sizeof(Obj)));
            if (!grown) {
                whole = false;
                break;
            }
            stack = grown;
            cap = want;
        }
        if (pair) {
            stack[top++] = cdr(c);
            stack[top++] = car(c);
        } else {
            for (long i = 0; i < k; ++i) stack[top++] = vector_elements(c)[i];
        }
    }
    std::free(stack);
    // So much to note (or no memory to note it): no tree runs any more.
    if (!whole) nodes_enabled = false;
    retire_nodes(!whole);
    allow_interrupts(outer);
}

// After marking: the records of bodies that died go, with their trees.
static void drop_dead_bodies() {
    for (std::size_t i = 0; i < table_size; ++i) {
        BodyEntry* e = table[i];
        if (!e || e == TOMB || gc_is_live(e->body)) continue;
        free_entry(e);
        table[i] = TOMB;
        --table_used;
        ++table_tombs;
    }
    if (table_tombs * 4 > table_size) rebuild_table(table_size);
    if (exposed_used) rebuild_exposed(exposed_size, true);
}

// ---- building nodes ----
static bool decode_failed;  // no memory for a node: the tree is dropped

static void* take_bytes(Chunk*& chunks, std::size_t n) {
    n = (n + 15) & ~std::size_t(15);
    Chunk* c = chunks;
    if (!c || c->size - c->used < n) {
        std::size_t size = n > NODE_CHUNK_BYTES ? n : NODE_CHUNK_BYTES;
        c = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + size));
        if (!c) {
            decode_failed = true;
            return nullptr;
        }
        c->size = size;
        c->used = 0;
        c->next = chunks;
        chunks = c;
        decoded_body_bytes += long(sizeof(Chunk) + size);
    }
    void* p = c->bytes + c->used;
    c->used += n;
    return p;
}

static Node scratch_node;  // stands in for a node there was no memory for

static Node* new_node(BodyEntry* e, Obj holder, Ctx ctx, Handler run) {
    auto* n = static_cast<Node*>(take_bytes(e->chunks, sizeof(Node)));
    if (!n) return &scratch_node;
    std::memset(static_cast<void*>(n), 0, sizeof(Node));
    n->run = run;
    n->holder = holder;
    n->ctx = ctx;
    n->fast_op = -1;
    n->known = -1;
    n->owner = e;
#ifdef KAV_GC_STRESS
    note_pending(n);
#endif
    return n;
}

// ---- running ----
// Only calls of closures test the stack: a tree nests at most as deep as
// its decoding went, which the margin below the limit has room for, and
// every deeper nesting goes through a call or the list evaluator.

// The position of n run by the list evaluator, as its context wants.
static __attribute__((noinline)) Obj fallback(Node* n, Obj env) {
    Obj h = n->holder;
    Obj e = car(h);
    switch (n->ctx) {
    case CTX_TAIL:
        if (is_cell_pointer(e) && (car(e) & 7) != TC_SYMBOL_TAG) {
            tail_request.x = e;
            tail_request.env = env;
            tail_request.proc = 0;
            return 0;
        }
        return eval_car(h, env);
    case CTX_STATEMENT:
        if (is_cell_pointer(e)) eval_statement(e, env);
        return IMM_UNSPECIFIED;
    default:
        return eval_car(h, env);
    }
}

// The first and second variables of the innermost frame, as lookup_local
// finds them.
static inline __attribute__((always_inline)) Obj first_local(Obj ref, Obj env) {
    Obj v = cdr(car(env));
    if (__builtin_expect(!is_cell(v), 0)) damaged_environment(ref);
    return car(v);
}

static inline __attribute__((always_inline)) Obj third_local(Obj ref, Obj env) {
    Obj c = cdr(car(env));
    if (__builtin_expect(!is_cell(c), 0)) damaged_environment(ref);
    c = cdr(c);
    if (__builtin_expect(!is_cell(c), 0)) damaged_environment(ref);
    Obj v = cdr(c);
    if (__builtin_expect(!is_cell(v), 0)) damaged_environment(ref);
    return car(v);
}

// The first variable of an outer frame.
static inline __attribute__((always_inline)) Obj outer_local(Obj ref, Obj env) {
    for (unsigned d = local_ref_depth(ref); d > 0; --d) {
        env = cdr(env);
        if (__builtin_expect(!is_cell(env), 0)) damaged_environment(ref);
    }
    Obj v = cdr(car(env));
    if (__builtin_expect(!is_cell(v), 0)) damaged_environment(ref);
    return car(v);
}

// The first variable of the frame around the innermost.
static inline __attribute__((always_inline)) Obj outer_first(Obj ref, Obj env) {
    Obj e = cdr(env);
    if (__builtin_expect(!is_cell(e), 0)) damaged_environment(ref);
    Obj v = cdr(car(e));
    if (__builtin_expect(!is_cell(v), 0)) damaged_environment(ref);
    return car(v);
}

static inline __attribute__((always_inline)) Obj second_local(Obj ref, Obj env) {
    Obj c = cdr(car(env));
    if (__builtin_expect(!is_cell(c), 0)) damaged_environment(ref);
    Obj v = cdr(c);
    if (__builtin_expect(!is_cell(v), 0)) damaged_environment(ref);
    return car(v);
}

template <int K>
static inline __attribute__((always_inline)) Obj operand(const Operand& o, Obj env) {
    if constexpr (K == OK_LOCAL) return *lookup_local(o.word, env);
    else if constexpr (K == OK_LOCAL0) return first_local(o.word, env);
    else if constexpr (K == OK_LOCAL1) return second_local(o.word, env);
    else if constexpr (K == OK_OUTER) return outer_local(o.word, env);
    else if constexpr (K == OK_GLOBAL) return symbol_value(o.word);
    else if constexpr (K == OK_CONST) return o.word;
    else return o.node->run(o.node, env);
}

static inline __attribute__((always_inline)) Obj any_operand(const Operand& o, Obj env) {
    switch (o.kind) {
    case OK_LOCAL: return *lookup_local(o.word, env);
    case OK_LOCAL0: return first_local(o.word, env);
    case OK_LOCAL1: return second_local(o.word, env);
    case OK_LOCAL2: return third_local(o.word, env);
    case OK_OUTER: return outer_local(o.word, env);
    case OK_GLOBAL: return symbol_value(o.word);
    case OK_CONST: return o.word;
    default: return o.node->run(o.node, env);
    }
}

static Node* decode(Obj holder, Ctx ctx, BodyEntry* e, int depth);
static Node* decode_position(Obj holder, Ctx ctx, BodyEntry* e, int depth);
static bool decode_sequence(Obj b, Ctx last, BodyEntry* e, int depth, Node*** seq, long* count);

static Obj run_list(Node* n, Obj env);

// A list node that has run decodes its position again, now rewritten; a
// position that still decodes to a list node tries again later.
static __attribute__((noinline)) void redecode(Node* n) {
    if (!nodes_enabled) {
        n->retry = UINT_MAX;
        return;
    }
    bool outer = defer_interrupts();
    decode_failed = false;
#ifdef KAV_GC_STRESS
    pending_used = pending_words_used = 0;
#endif
    Node* d = decode_position(n->holder, n->ctx, n->owner, 0);
#ifdef KAV_GC_STRESS
    claim_inline_operands(0, d);
#endif
    if (d && !decode_failed) {
        *n = *d;  // whole, interrupts deferred: no handler sees it half made
#ifdef KAV_GC_STRESS
        publish_watches(d, n);
#endif
    } else {
        n->retry = n->retry >= NODE_RETRY_LIMIT ? UINT_MAX : n->retry * 2;
    }
    allow_interrupts(outer);
}

static Obj run_list(Node* n, Obj env) {
    if (n->retry != UINT_MAX && ++n->runs >= n->retry) {
        redecode(n);
        if (n->run != run_list) return n->run(n, env);
    }
    return fallback(n, env);
}

static Obj run_local(Node* n, Obj env) { return *lookup_local(n->op, env); }
static Obj run_local0(Node* n, Obj env) { return first_local(n->op, env); }
static Obj run_local1(Node* n, Obj env) { return second_local(n->op, env); }
static Obj run_local2(Node* n, Obj env) { return third_local(n->op, env); }
static Obj run_global(Node* n, Obj) { return symbol_value(n->op); }
static Obj run_const(Node* n, Obj) { return n->op; }

template <int KT>
static Obj run_if(Node* n, Obj env) {
    Node* k = n->kid[is_true(operand<KT>(n->arg[0], env)) ? 0 : 1];
    if (!k) return IMM_UNSPECIFIED;
    return k->run(k, env);
}

// A body whose list a program can reach: the list evaluator's way.
static Obj run_list_seq(Node* n, Obj env) {
    Obj b = n->holder;
    if (cdr(b) != IMM_EMPTY_LIST) b = body_head(b, env, FORM_LAMBDA);
    Obj e = car(b);
    if (is_cell_pointer(e) && (car(e) & 7) != TC_SYMBOL_TAG) {
        tail_request.x = e;
        tail_request.env = env;
        tail_request.proc = 0;
        return 0;
    }
    return eval_car(b, env);
}

// A sequence of forms: the statements, then the last in its context.
static inline Obj run_forms(Node* const* k, long count, Obj env) {
    Node* const* last = k + count - 1;
    for (; k != last; ++k) (*k)->run(*k, env);
    return (*last)->run(*last, env);
}

// A body, a begin or a clause's body: its forms in turn.
static Obj run_seq(Node* n, Obj env) { return run_forms(n->seq, n->count, env); }

// The body of code run in its frame, and the calls it leaves in its tail
// positions, until one gives a value; in the chain of active calls as the
// eval loop keeps it, under proc (0 for a lambda applied where it stands).
static Obj enter_body(BodyEntry* be, Obj proc, Obj code, Obj frame) {
    const Activation* outer = active_calls;
    Activation rec;
    rec.proc = proc;
    rec.up = outer;
    active_calls = &rec;
    for (;;) {
        Node* t = be ? body_tree(be) : nullptr;
        if (!t) {
            active_calls = outer;  // the loop's activation takes the call over
            return run_list_body(code, frame, rec.proc);
        }
        Obj r = t->run(t, frame);
        keep_alive(code);  // the body, and so its tree, lives while the tree runs
        if (r) {
            active_calls = outer;
            return r;
        }
        active_calls = outer;
        if (!tail_request.proc) return run_body_expr(tail_request.x, tail_request.env, rec.proc);
        active_calls = &rec;
        if (!tail_request.keep) rec.proc = tail_request.proc;
        code = closure_code(tail_request.proc);
        frame = tail_request.env;
        be = tail_request.entry;
    }
}

Obj run_tree(Node* t, Obj env) { return t->run(t, env); }

// Whether the formals f take the argument expressions a.
static bool takes_args(Obj f, Obj a) {
    while (is_cell(f)) {
        if (!is_pair(f)) break;  // a rest parameter takes the others
        if (!is_list_cell(a)) return false;
        f = cdr(f);
        a = cdr(a);
    }
    if (is_cell(f))
        while (is_list_cell(a)) a = cdr(a);
    return a == IMM_EMPTY_LIST;
}

// Records the callee's code at the call n, once its count is checked.
static __attribute__((noinline)) bool fill_cache(Node* n, Obj code) {
    if (!takes_args(car(code), cdr(car(n->holder)))) return false;
    BodyEntry* be = body_entry(cdr(code));
    if (!be) return false;
    n->cache_epoch = 0;  // an interrupt between the stores finds no record
    std::atomic_signal_fence(std::memory_order_seq_cst);
    n->cache_code = code;
    n->cache_entry = be;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    n->cache_epoch = node_epoch;
    return true;
}

// A call of a closure with N operands, through a local or a global; in a
// tail position the frame is left to the caller. The frame is consed as
// the eval loop conses it.
template <int K>
static inline __attribute__((always_inline)) Obj call_operand(const Operand& o, Obj env) {
    if constexpr (K < 0) return any_operand(o, env);
    else return operand<K>(o, env);
}

// A call's operands from the cell cell of its list on, o the current
// one's, for gather_args and call_primitive.
struct NodeArgs {
    Obj cell;
    const Operand* o;
    __attribute__((always_inline)) Obj value(Obj env) const { return any_operand(*o, env); }
    void advance() {
        cell = cdr(cell);
        ++o;
    }
    void check_end(Obj, Obj) const {}  // decoded from a proper list
};

// The values of a call's N operands (the first two of kinds K0 and K1, or
// any when negative; N = 5 for more than four, the operands past the third
// in ops) as its argument list, consed as they come, as the eval loop
// conses them, with a spine of its own on a re-entry.
template <int N, int K0, int K1>
static inline __attribute__((always_inline)) Obj operand_list(Node* n, Obj env) {
    Obj args = IMM_EMPTY_LIST;
    if constexpr (N >= 1) {
        Obj v = call_operand<K0>(n->arg[0], env);
        Obj tail = args = cons(v, IMM_EMPTY_LIST);
        if constexpr (N >= 2) {
            Obj vals[N > 3 ? 3 : 2];
            vals[0] = v;
            if constexpr (N == 2) vals[1] = 0;  // no stale word for the collector to find
            v = call_operand<K1>(n->arg[1], env);
            tail = link_arg(v, vals, 1, tail, args);
            if constexpr (N >= 3) {
                vals[1] = v;
                v = any_operand(n->arg[2], env);
                tail = link_arg(v, vals, 2, tail, args);
                if constexpr (N > 3) {
                    vals[2] = v;
                    Obj rest;
                    if constexpr (N == 4) {  // as gather_args takes a last value
                        rest = cons(any_operand(n->ops[3], env), IMM_EMPTY_LIST);
                    } else {
                        Obj x = car(n->holder);
                        rest = gather_args(NodeArgs{cdr(cdr(cdr(cdr(x)))), n->ops + 3}, env, x);
                    }
                    link_arg(rest, vals, 3, tail, args, true);
                }
            }
        }
    }
    return args;
}

// A call's frame made: in a tail position handed back to the loop, else
// its body entered. KEEP: the body is part of the call around it (a let),
// so the record of active calls names no procedure of its own.
template <bool TAIL, bool KEEP>
static inline __attribute__((always_inline)) Obj run_frame(BodyEntry* be, Obj proc, Obj code, Obj frame) {
    if constexpr (TAIL) {
        tail_request.env = frame;
        tail_request.proc = proc;
        tail_request.entry = be;
        tail_request.keep = KEEP;
        return 0;
    } else {
        return enter_body(be, KEEP ? 0 : proc, code, frame);
    }
}

// A call of a closure with N operands (of kinds K0 and K1, or any when
// negative), through a local or a global; in a tail position the frame is
// left to the caller. The frame is consed as the eval loop conses it.
static Obj call_direct(Node* n, Obj proc, Obj env);

template <int LOCAL, int N, bool TAIL, int K0, int K1>
static Obj run_call(Node* n, Obj env) {
    Obj proc = LOCAL == 2 ? outer_first(n->op, env) : LOCAL ? *lookup_local(n->op, env) : symbol_value(n->op);
    if (__builtin_expect(!is_closure(proc), 0)) return call_direct(n, proc, env);
    Obj code = closure_code(proc);
    if (__builtin_expect(code != n->cache_code || n->cache_epoch != node_epoch, 0))
        if (!fill_cache(n, code)) return fallback(n, env);
    BodyEntry* be = n->cache_entry;  // before the operands, which may run this node again
    if constexpr (!TAIL) check_eval_stack(car(n->holder), env);
    Obj args = operand_list<N, K0, K1>(n, env);
    return run_frame<TAIL, false>(be, proc, code, acons(car(code), args, closure_env(proc)));
}

// The record of body, the body of a closure the node n makes where it
// stands, as n last saw it; null without memory, when the loop runs it.
static __attribute__((noinline)) BodyEntry* new_cached_entry(Node* n, Obj body) {
    BodyEntry* be = body_entry(body);
    if (be) {
        n->cache_epoch = 0;  // an interrupt between the stores finds no record
        std::atomic_signal_fence(std::memory_order_seq_cst);
        n->cache_code = body;
        n->cache_entry = be;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        n->cache_epoch = node_epoch;
    }
    return be;
}

static inline __attribute__((always_inline)) BodyEntry* cached_entry(Node* n, Obj body) {
    if (__builtin_expect(body == n->cache_code && n->cache_epoch == node_epoch, 1)) return n->cache_entry;
    return new_cached_entry(n, body);
}

// A lambda applied where it stands (what a let becomes) with N operands,
// whose count its formals take: the closure made as the loop makes it,
// the frame, then the body, which in a tail position is part of the call
// around it and otherwise runs under a record of no procedure.
template <int N, bool TAIL>
static Obj run_let(Node* n, Obj env) {
    if constexpr (!TAIL) check_eval_stack(car(n->holder), env);
    Obj proc = eval_lambda(cdr(car(car(n->holder))), env);
    Obj code = closure_code(proc);
    BodyEntry* be = cached_entry(n, cdr(code));
    Obj args = operand_list<N, -1, -1>(n, env);
    return run_frame<TAIL, true>(be, proc, code, acons(car(code), args, closure_env(proc)));
}

template <bool TAIL>
static Handler let_n(long n) {
    switch (n) {
    case 0: return run_let<0, TAIL>;
    case 1: return run_let<1, TAIL>;
    case 2: return run_let<2, TAIL>;
    case 3: return run_let<3, TAIL>;
    case 4: return run_let<4, TAIL>;
    default: return run_let<5, TAIL>;  // the values past the fourth as gather_args takes them
    }
}

// A primitive of two arguments p and q, as the eval loop calls it.
static __attribute__((noinline)) Obj call_two(Obj proc, Obj p, Obj q, Node* n, Obj env) {
    unsigned tc = type_code(proc);
    void* f = primitive_routine(proc);
    if (tc == PK_ARGS2 || tc == PK_ASSOC || tc == PK_ARGS2_OPT) return reinterpret_cast<Prim2>(f)(p, q);
    if (tc == PK_ARGS2_REST) return reinterpret_cast<Prim3>(f)(p, q, IMM_EMPTY_LIST);
    return call_procedure(proc, 2, p, q, IMM_EMPTY_LIST, car(n->holder), env);
}

// Whether proc is called without the eval loop: a cell, but no closure.
static inline bool is_direct(Obj proc) { return is_cell_pointer(proc) && (car(proc) & 7) != TC_CLOSURE_TAG; }

// A fast-path primitive on p and q that are not two fixnums (or whose
// result leaves the fixnums): two reals by inexact_op, anything else by
// the primitive's routine.
template <int OP>
static __attribute__((noinline)) Obj call_inexact_two(Obj proc, Obj p, Obj q, Node* n, Obj env) {
    if (Obj r = inexact_op<FastNumOp(OP)>(p, q)) return r;
    return call_two(proc, p, q, n, env);
}

template <int OP>
static inline Obj call_fast_two(Obj proc, Obj p, Obj q, Node* n, Obj env) {
    if (is_flonum(p) || is_flonum(q)) return call_inexact_two<OP>(proc, p, q, n, env);
    return call_two(proc, p, q, n, env);
}

// + - * < > = <= >= through a global that still holds the primitive, on
// two fixnums here, on anything else by call_fast_two.
template <int OP, int KA, int KB>
static Obj run_fixnum(Node* n, Obj env) {
    Obj proc = symbol_value(n->op);
    if (__builtin_expect(proc != n->expect, 0)) return fallback(n, env);
    Obj p = operand<KA>(n->arg[0], env);
    Obj q = operand<KB>(n->arg[1], env);
    if (__builtin_expect(is_fixnum(p & q), 1)) {
        std::int32_t a = std::int32_t(std::uint32_t(p)), b = std::int32_t(std::uint32_t(q)), r;
        if constexpr (OP == FAST_ADD) {
            if (!__builtin_add_overflow(a, b - 2, &r)) return Obj(std::uint32_t(r));
        } else if constexpr (OP == FAST_SUB) {
            if (!__builtin_sub_overflow(a, b - 2, &r)) return Obj(std::uint32_t(r));
        } else if constexpr (OP == FAST_MUL) {
            long v = fixnum_value(p) * fixnum_value(q);
            if (fixnum_fits(v)) return make_fixnum(v);
        } else if constexpr (OP == FAST_LT) return make_bool(a < b);
        else if constexpr (OP == FAST_GT) return make_bool(a > b);
        else if constexpr (OP == FAST_EQ) return make_bool(a == b);
        else if constexpr (OP == FAST_LE) return make_bool(a <= b);
        else return make_bool(a >= b);
    }
    return call_fast_two<OP>(proc, p, q, n, env);
}

template <int KA, int KB>
static Obj run_prim2(Node* n, Obj env) {
    Obj proc = symbol_value(n->op);
    if (__builtin_expect(!is_direct(proc), 0)) return fallback(n, env);
    Obj p = operand<KA>(n->arg[0], env);
    Obj q = operand<KB>(n->arg[1], env);
    return call_two(proc, p, q, n, env);
}

template <int KA>
static Obj run_prim1(Node* n, Obj env) {
    Obj proc = symbol_value(n->op);
    if (__builtin_expect(!is_direct(proc), 0)) return fallback(n, env);
    Obj p = operand<KA>(n->arg[0], env);
    return call_one(proc, p, car(n->holder), env);
}

// Primitives of one argument whose calls are made here while their
// global still holds them; an argument they refuse goes to their routine.
// KP_CXR: any of the c[ad]+r accessors, by the path its routine word holds.
enum KnownPrim { KP_CAR, KP_CDR, KP_NOT, KP_NULL, KP_PAIR, KP_COUNT, KP_CXR = KP_COUNT };
static Obj known_prims[KP_COUNT];

template <int P, int KA>
static Obj run_known(Node* n, Obj env) {
    Obj proc = symbol_value(n->op);
    if (__builtin_expect(proc != n->expect, 0)) return fallback(n, env);
    Obj p = operand<KA>(n->arg[0], env);
    if constexpr (P == KP_CAR) {
        if (is_pair(p)) return car(p);
    } else if constexpr (P == KP_CDR) {
        if (is_pair(p)) return cdr(p);
    } else if constexpr (P == KP_NOT) {
        return make_bool(p == IMM_FALSE);
    } else if constexpr (P == KP_NULL) {
        return make_bool(p == IMM_EMPTY_LIST);
    } else if constexpr (P == KP_CXR) {
        Obj path = cdr(proc), v = p;
        do {  // every path has a step
            if (!is_pair(v)) return call_one(proc, p, car(n->holder), env);  // which reports it
            v = path & 1 ? cdr(v) : car(v);
            path >>= 1;
        } while (path > 1);
        return v;
    } else {
        return make_bool(is_pair(p));
    }
    return call_one(proc, p, car(n->holder), env);
}

// The value, as a truth, of the fixnum comparison node t.
template <int OP, int KA, int KB>
static inline __attribute__((always_inline)) bool compare_test(Node* t, Obj env) {
    Obj proc = symbol_value(t->op);
    if (__builtin_expect(proc != t->expect, 0)) return is_true(fallback(t, env));
    Obj p = operand<KA>(t->arg[0], env);
    Obj q = operand<KB>(t->arg[1], env);
    if (__builtin_expect(is_fixnum(p & q), 1)) {
        std::int32_t a = std::int32_t(std::uint32_t(p)), b = std::int32_t(std::uint32_t(q));
        if constexpr (OP == FAST_LT) return a < b;
        else if constexpr (OP == FAST_GT) return a > b;
        else if constexpr (OP == FAST_EQ) return a == b;
        else if constexpr (OP == FAST_LE) return a <= b;
        else return a >= b;
    }
    return is_true(call_fast_two<OP>(proc, p, q, t, env));
}

// An if whose test is a fixnum comparison, or with NEG the not of one:
// the test's handlers inlined. arg[0] holds the test's node, arg[1] the
// comparison's under a not.
template <int OP, int KA, int KB, bool NEG>
static Obj run_if_compare(Node* n, Obj env) {
    bool b;
    if constexpr (NEG) {
        Node* t = n->arg[0].node;
        if (__builtin_expect(symbol_value(t->op) != t->expect, 0)) b = is_true(fallback(t, env));
        else b = !compare_test<OP, KA, KB>(n->arg[1].node, env);
    } else {
        b = compare_test<OP, KA, KB>(n->arg[0].node, env);
    }
    Node* k = n->kid[b ? 0 : 1];
    if (!k) return IMM_UNSPECIFIED;
    return k->run(k, env);
}

// and, or: the operands but the last, then the last as a node (kid[0]).
template <bool AND>
static Obj run_and_or(Node* n, Obj env) {
    const Operand* o = n->ops;
    for (long i = 0; i < n->count; ++i) {
        Obj v = any_operand(o[i], env);
        if ((v == IMM_FALSE) == AND) return v;
    }
    return n->kid[0]->run(n->kid[0], env);
}

static Obj run_receiver(Node*, Obj);
static Obj receive(Node* n, Node* r, Obj t, Obj env);

// cond: each test in turn; the body of the first true one (seq holds the
// bodies, 0 for a clause of a test alone; with ARROWS, a receiver where a
// clause has =>).
template <bool ARROWS>
static Obj run_cond(Node* n, Obj env) {
    for (long i = 0; i < n->count; ++i) {
        Obj t = any_operand(n->ops[i], env);
        if (t == IMM_FALSE) continue;
        Node* b = n->seq[i];
        if (!b) return t;
        if constexpr (ARROWS) {
            if (b->run == run_receiver) return receive(n, b, t, env);
        }
        return b->run(b, env);
    }
    return IMM_UNSPECIFIED;
}

// A primitive of three arguments through a global that still holds one.
static Obj run_prim3(Node* n, Obj env) {
    Obj proc = symbol_value(n->op);
    if (__builtin_expect(!is_cell_pointer(proc) || type_code(proc) != PK_ARGS3, 0)) return fallback(n, env);
    Obj p = any_operand(n->arg[0], env);
    Obj q = any_operand(n->arg[1], env);
    Obj r = any_operand(n->arg[2], env);
    return reinterpret_cast<Prim3>(primitive_routine(proc))(p, q, r);
}

// vector-ref, string-ref and vector-set! through a global that still
// holds them: a vector or string and an index in its range here, anything
// else by their routine, which reports it.
static Obj vector_ref_prim, string_ref_prim, vector_set_prim;

static inline bool in_vector(Obj v, Obj k) {
    return is_vector(v) && is_fixnum(k) && std::uint64_t(fixnum_value(k)) < std::uint64_t(vector_length(v));
}

template <bool STRING, int KA, int KB>
static Obj run_indexed(Node* n, Obj env) {
    Obj proc = symbol_value(n->op);
    if (__builtin_expect(proc != n->expect, 0)) return fallback(n, env);
    Obj v = operand<KA>(n->arg[0], env);
    Obj k = operand<KB>(n->arg[1], env);
    if constexpr (STRING) {
        if (__builtin_expect(is_string(v) && is_fixnum(k) && std::uint64_t(fixnum_value(k)) < std::uint64_t(string_length(v)), 1))
            return make_char(string_bytes(v)[fixnum_value(k)]);
    } else {
        if (__builtin_expect(in_vector(v, k), 1)) return vector_elements(v)[fixnum_value(k)];
    }
    return call_two(proc, v, k, n, env);
}

static Obj run_vector_set(Node* n, Obj env) {
    Obj proc = symbol_value(n->op);
    if (__builtin_expect(proc != n->expect, 0)) return fallback(n, env);
    Obj v = any_operand(n->arg[0], env);
    Obj k = any_operand(n->arg[1], env);
    Obj x = any_operand(n->arg[2], env);
    if (__builtin_expect(!in_vector(v, k), 0)) return reinterpret_cast<Prim3>(primitive_routine(proc))(v, k, x);
    vector_store(v, fixnum_value(k), x);
    return IMM_UNSPECIFIED;
}

// ---- binding forms, do, set! and lambda ----

// let* and letrec (and let without bindings): the inits, then the body,
// whose forms need no preparing (decoding checks that) and define nothing.
struct LetForm {
    Operand* inits;
    Node** body;
    long count;  // of the body's forms
};

template <bool EMPTY>
static Obj run_binding_form(Node* n, Obj env) {
    const auto* f = static_cast<const LetForm*>(n->form);
    Obj x = car(n->holder);
    if constexpr (EMPTY) {
        env = acons(IMM_EMPTY_LIST, IMM_EMPTY_LIST, env);
    } else {
        const Operand* inits = f->inits;
        env = binding_frames(car(x), cdr(x), env, [inits](long k, Obj, Obj frame) { return any_operand(inits[k], frame); });
    }
    return run_forms(f->body, f->count, env);
}

// do: the inits, the test, the statements and the steps as nodes; the
// results as a sequence in the do's context.
struct DoForm {
    Operand* inits;
    Operand* steps;
    Node** statements;
    Node** results;
    Operand test;
    long count, results_count;  // statements, results
};

namespace {
struct NodeDo {
    const DoForm* f;
    Obj init(long k, Obj, Obj env) { return any_operand(f->inits[k], env); }
    bool test(Obj env) { return is_true(any_operand(f->test, env)); }
    void statements(Obj env) {
        for (long i = 0; i < f->count; ++i) f->statements[i]->run(f->statements[i], env);
    }
    Obj step(long k, Obj, Obj env) { return any_operand(f->steps[k], env); }
};
}  // namespace

static Obj run_do(Node* n, Obj env) {
    const auto* f = static_cast<const DoForm*>(n->form);
    NodeDo ev = {f};
    env = do_loop(cdr(car(n->holder)), env, ev);
    if (!f->results_count) return IMM_UNSPECIFIED;
    return run_forms(f->results, f->results_count, env);
}

// set! of a local or a global: the place found, then the value stored.
template <bool LOCAL>
static Obj run_set(Node* n, Obj env) {
    Obj* slot = LOCAL ? lookup_local(n->op, env) : symbol_value_word(n->op);
    Obj v = any_operand(n->arg[0], env);
    store_word(slot, v);
    return IMM_UNSPECIFIED;
}

static Obj run_lambda(Node* n, Obj env) { return eval_lambda(cdr(car(n->holder)), env); }

// A named let's entry, ((letrec ((name (lambda ...))) name) operand ...):
// the letrec's frame and the closure made as the loop makes them, then the
// call of the closure with N operands, whose count its formals take.
template <int N, bool TAIL>
static Obj run_named_let(Node* n, Obj env) {
    if constexpr (!TAIL) check_eval_stack(car(n->holder), env);
    Obj lo = cdr(car(car(n->holder)));
    Obj lambda = cdr(n->op);
    Obj frame = binding_frames(FORM_LETREC, lo, env, [lambda](long, Obj, Obj f) { return eval_lambda(lambda, f); });
    Obj proc = car(cdr(car(frame)));
    Obj code = closure_code(proc);
    BodyEntry* be = cached_entry(n, cdr(code));
    Obj args = operand_list<N, -1, -1>(n, env);
    return run_frame<TAIL, false>(be, proc, code, acons(car(code), args, closure_env(proc)));
}

template <bool TAIL>
static Handler named_let_n(long n) {
    switch (n) {
    case 0: return run_named_let<0, TAIL>;
    case 1: return run_named_let<1, TAIL>;
    case 2: return run_named_let<2, TAIL>;
    case 3: return run_named_let<3, TAIL>;
    case 4: return run_named_let<4, TAIL>;
    default: return run_named_let<5, TAIL>;  // the values past the fourth as gather_args takes them
    }
}

// A primitive that folds its arguments from the left (+ * - max ...)
// with three operands, through a global that still holds one: the first
// two combined, then the third evaluated and combined, as the eval loop
// folds them.
static Obj run_assoc3(Node* n, Obj env) {
    Obj proc = symbol_value(n->op);
    if (__builtin_expect(!is_cell_pointer(proc) || type_code(proc) != PK_ASSOC, 0)) return fallback(n, env);
    auto g = reinterpret_cast<Prim2>(primitive_routine(proc));
    Obj p = any_operand(n->arg[0], env);
    Obj q = any_operand(n->arg[1], env);
    Obj r = g(p, q);
    return g(r, any_operand(n->arg[2], env));
}

// ---- case, => receivers, and calls of any count ----

// A primitive through a global that still holds no closure, called with
// no arguments, or past the third with its arguments from the third on
// evaluated as the eval loop evaluates them (call_primitive).
static Obj run_prim0(Node* n, Obj env) {
    Obj proc = symbol_value(n->op);
    if (__builtin_expect(!is_direct(proc), 0)) return fallback(n, env);
    return call_procedure(proc, 0, IMM_UNDEFINED, IMM_UNDEFINED, IMM_EMPTY_LIST, car(n->holder), env);
}

static Obj run_prim_many(Node* n, Obj env) {
    Obj proc = symbol_value(n->op);
    if (__builtin_expect(!is_direct(proc), 0)) return fallback(n, env);
    Obj p = any_operand(n->arg[0], env);
    Obj q = any_operand(n->arg[1], env);
    Obj x = car(n->holder);
    return call_primitive(proc, 3, p, q, NodeArgs{cdr(cdr(cdr(x))), n->ops + 2}, x, env);
}

// A call decoded for a closure whose operator holds a primitive or a
// continuation (a procedure passed as an argument, often): the arguments
// evaluated and passed as the eval loop's call passes them; anything else
// is the list evaluator's to report.
__attribute__((noinline)) static Obj call_direct(Node* n, Obj proc, Obj env) {
    if (!is_direct(proc)) return fallback(n, env);
    Obj x = car(n->holder);
    const Operand* o = n->count > 3 ? n->ops : n->arg;
    if (n->count == 0) return call_procedure(proc, 0, IMM_UNDEFINED, IMM_UNDEFINED, IMM_EMPTY_LIST, x, env);
    Obj p = any_operand(o[0], env);
    if (n->count == 1) return call_one(proc, p, x, env);
    Obj q = any_operand(o[1], env);
    if (n->count == 2) return call_two(proc, p, q, n, env);
    return call_primitive(proc, 3, p, q, NodeArgs{cdr(cdr(cdr(x))), o + 2}, x, env);
}

// The clause body that a => clause has instead: arg[0] is its receiver.
// Only the cond or case around it runs it (receive), never alone.
static Obj run_receiver(Node*, Obj) { return IMM_UNSPECIFIED; }

// The receiver r of a => clause of the cond or case n called on t, as the
// list evaluator calls it (call_receiver): a closure's frame handed back
// to the loop in a tail position, elsewhere its body entered, under a
// record of active calls that names it.
__attribute__((noinline)) static Obj receive(Node* n, Node* r, Obj t, Obj env) {
    Obj x = car(n->holder);
    TailCall c = call_receiver(x, any_operand(r->arg[0], env), t, env);
    if (!c.proc) return c.value;
    Obj code = closure_code(c.proc);
    BodyEntry* be = cached_entry(r, cdr(code));  // null without memory: the loop runs the body
    if (n->ctx == CTX_TAIL) return run_frame<true, false>(be, c.proc, code, c.env);
    check_eval_stack(x, env);
    return run_frame<false, false>(be, c.proc, code, c.env);
}

// How a case clause tests the key: else; its data a proper list of ones
// eqv? only to themselves (no flonum, bignum or ratnum), compared as
// words; or by memv, which also reports data that are no proper list.
enum CaseTest : unsigned char { CASE_ELSE, CASE_EQ, CASE_MEMV };

struct CaseClause {
    Obj data;   // the clause's list of data
    Node* body; // its body, or its receiver (run_receiver)
    CaseTest test;
};

static inline bool case_hit(const CaseClause& c, Obj k) {
    if (c.test == CASE_EQ) {
        for (Obj d = c.data; d != IMM_EMPTY_LIST; d = cdr(d))
            if (car(d) == k) return true;
        return false;
    }
    return c.test == CASE_ELSE || memv(k, c.data) != IMM_FALSE;
}

// case: the key (arg[0]), then the clauses in turn as form_case tests them.
static Obj run_case(Node* n, Obj env) {
    Obj k = any_operand(n->arg[0], env);
    const CaseClause* c = n->clauses;
    for (long i = 0; i < n->count; ++i, ++c) {
        if (!case_hit(*c, k)) continue;
        Node* b = c->body;
        if (b->run == run_receiver) return receive(n, b, k, env);
        return b->run(b, env);
    }
    return IMM_UNSPECIFIED;
}

// ---- choosing handlers ----

// The kind a handler template takes an operand as: the third variable of
// the innermost frame is read the general way there.
static inline int tk(int kind) { return kind == OK_LOCAL2 ? OK_LOCAL : kind; }


template <int OP, int KA>
static Handler fixnum_b(int kb) {
    switch (kb) {
    case OK_LOCAL: return run_fixnum<OP, KA, OK_LOCAL>;
    case OK_OUTER: return run_fixnum<OP, KA, OK_OUTER>;
    case OK_LOCAL0: return run_fixnum<OP, KA, OK_LOCAL0>;
    case OK_LOCAL1: return run_fixnum<OP, KA, OK_LOCAL1>;
    case OK_GLOBAL: return run_fixnum<OP, KA, OK_GLOBAL>;
    case OK_CONST: return run_fixnum<OP, KA, OK_CONST>;
    default: return run_fixnum<OP, KA, OK_NODE>;
    }
}

template <int OP>
static Handler fixnum_a(int ka, int kb) {
    switch (ka) {
    case OK_LOCAL: return fixnum_b<OP, OK_LOCAL>(kb);
    case OK_OUTER: return fixnum_b<OP, OK_OUTER>(kb);
    case OK_LOCAL0: return fixnum_b<OP, OK_LOCAL0>(kb);
    case OK_LOCAL1: return fixnum_b<OP, OK_LOCAL1>(kb);
    case OK_GLOBAL: return fixnum_b<OP, OK_GLOBAL>(kb);
    case OK_CONST: return fixnum_b<OP, OK_CONST>(kb);
    default: return fixnum_b<OP, OK_NODE>(kb);
    }
}

static Handler fixnum_handler(int op, int ka, int kb) {
    ka = tk(ka), kb = tk(kb);
    switch (op) {
    case FAST_ADD: return fixnum_a<FAST_ADD>(ka, kb);
    case FAST_SUB: return fixnum_a<FAST_SUB>(ka, kb);
    case FAST_MUL: return fixnum_a<FAST_MUL>(ka, kb);
    case FAST_LT: return fixnum_a<FAST_LT>(ka, kb);
    case FAST_GT: return fixnum_a<FAST_GT>(ka, kb);
    case FAST_EQ: return fixnum_a<FAST_EQ>(ka, kb);
    case FAST_LE: return fixnum_a<FAST_LE>(ka, kb);
    default: return fixnum_a<FAST_GE>(ka, kb);
    }
}

// A two-operand handler H<KA, KB>::run chosen by the operands' kinds.
template <template <int, int> class H, int KA>
static Handler two_b(int kb) {
    switch (kb) {
    case OK_LOCAL: return H<KA, OK_LOCAL>::run;
    case OK_OUTER: return H<KA, OK_OUTER>::run;
    case OK_LOCAL0: return H<KA, OK_LOCAL0>::run;
    case OK_LOCAL1: return H<KA, OK_LOCAL1>::run;
    case OK_GLOBAL: return H<KA, OK_GLOBAL>::run;
    case OK_CONST: return H<KA, OK_CONST>::run;
    default: return H<KA, OK_NODE>::run;
    }
}

template <template <int, int> class H>
static Handler two_handler(int ka, int kb) {
    ka = tk(ka), kb = tk(kb);
    switch (ka) {
    case OK_LOCAL: return two_b<H, OK_LOCAL>(kb);
    case OK_OUTER: return two_b<H, OK_OUTER>(kb);
    case OK_LOCAL0: return two_b<H, OK_LOCAL0>(kb);
    case OK_LOCAL1: return two_b<H, OK_LOCAL1>(kb);
    case OK_GLOBAL: return two_b<H, OK_GLOBAL>(kb);
    case OK_CONST: return two_b<H, OK_CONST>(kb);
    default: return two_b<H, OK_NODE>(kb);
    }
}

template <int KA, int KB>
struct Prim2Handler {
    static Obj run(Node* n, Obj env) { return run_prim2<KA, KB>(n, env); }
};

template <int KA, int KB>
struct VectorRefHandler {
    static Obj run(Node* n, Obj env) { return run_indexed<false, KA, KB>(n, env); }
};

template <int KA, int KB>
struct StringRefHandler {
    static Obj run(Node* n, Obj env) { return run_indexed<true, KA, KB>(n, env); }
};

static Handler prim2_handler(int ka, int kb) { return two_handler<Prim2Handler>(ka, kb); }

static Handler prim1_handler(int ka) {
    ka = tk(ka);
    switch (ka) {
    case OK_LOCAL: return run_prim1<OK_LOCAL>;
    case OK_OUTER: return run_prim1<OK_OUTER>;
    case OK_LOCAL0: return run_prim1<OK_LOCAL0>;
    case OK_LOCAL1: return run_prim1<OK_LOCAL1>;
    case OK_GLOBAL: return run_prim1<OK_GLOBAL>;
    case OK_CONST: return run_prim1<OK_CONST>;
    default: return run_prim1<OK_NODE>;
    }
}

template <int P>
static Handler known_handler_of(int ka) {
    switch (ka) {
    case OK_LOCAL: return run_known<P, OK_LOCAL>;
    case OK_OUTER: return run_known<P, OK_OUTER>;
    case OK_LOCAL0: return run_known<P, OK_LOCAL0>;
    case OK_LOCAL1: return run_known<P, OK_LOCAL1>;
    case OK_GLOBAL: return run_known<P, OK_GLOBAL>;
    case OK_CONST: return run_known<P, OK_CONST>;
    default: return run_known<P, OK_NODE>;
    }
}

static Handler known_handler(int p, int ka) {
    ka = tk(ka);
    switch (p) {
    case KP_CAR: return known_handler_of<KP_CAR>(ka);
    case KP_CDR: return known_handler_of<KP_CDR>(ka);
    case KP_NOT: return known_handler_of<KP_NOT>(ka);
    case KP_NULL: return known_handler_of<KP_NULL>(ka);
    case KP_CXR: return known_handler_of<KP_CXR>(ka);
    default: return known_handler_of<KP_PAIR>(ka);
    }
}

template <int OP, int KA, bool NEG>
static Handler if_compare_b(int kb) {
    switch (kb) {
    case OK_LOCAL: return run_if_compare<OP, KA, OK_LOCAL, NEG>;
    case OK_OUTER: return run_if_compare<OP, KA, OK_OUTER, NEG>;
    case OK_LOCAL0: return run_if_compare<OP, KA, OK_LOCAL0, NEG>;
    case OK_LOCAL1: return run_if_compare<OP, KA, OK_LOCAL1, NEG>;
    case OK_GLOBAL: return run_if_compare<OP, KA, OK_GLOBAL, NEG>;
    case OK_CONST: return run_if_compare<OP, KA, OK_CONST, NEG>;
    default: return run_if_compare<OP, KA, OK_NODE, NEG>;
    }
}

template <int OP, bool NEG>
static Handler if_compare_a(int ka, int kb) {
    switch (ka) {
    case OK_LOCAL: return if_compare_b<OP, OK_LOCAL, NEG>(kb);
    case OK_OUTER: return if_compare_b<OP, OK_OUTER, NEG>(kb);
    case OK_LOCAL0: return if_compare_b<OP, OK_LOCAL0, NEG>(kb);
    case OK_LOCAL1: return if_compare_b<OP, OK_LOCAL1, NEG>(kb);
    case OK_GLOBAL: return if_compare_b<OP, OK_GLOBAL, NEG>(kb);
    case OK_CONST: return if_compare_b<OP, OK_CONST, NEG>(kb);
    default: return if_compare_b<OP, OK_NODE, NEG>(kb);
    }
}

template <bool NEG>
static Handler if_compare_op(int op, int ka, int kb) {
    ka = tk(ka), kb = tk(kb);
    switch (op) {
    case FAST_LT: return if_compare_a<FAST_LT, NEG>(ka, kb);
    case FAST_GT: return if_compare_a<FAST_GT, NEG>(ka, kb);
    case FAST_EQ: return if_compare_a<FAST_EQ, NEG>(ka, kb);
    case FAST_LE: return if_compare_a<FAST_LE, NEG>(ka, kb);
    default: return if_compare_a<FAST_GE, NEG>(ka, kb);
    }
}

// Whether n is a fixnum comparison node.
static bool is_compare_node(const Node* n) { return n && n->fast_op >= FAST_LT; }

static Handler if_handler(int kt) {
    kt = tk(kt);
    switch (kt) {
    case OK_LOCAL: return run_if<OK_LOCAL>;
    case OK_OUTER: return run_if<OK_OUTER>;
    case OK_LOCAL0: return run_if<OK_LOCAL0>;
    case OK_LOCAL1: return run_if<OK_LOCAL1>;
    case OK_GLOBAL: return run_if<OK_GLOBAL>;
    case OK_CONST: return run_if<OK_CONST>;
    default: return run_if<OK_NODE>;
    }
}

template <int LOCAL, bool TAIL, int K0>
static Handler call_two_kinds(int k1) {
    switch (k1) {
    case OK_LOCAL: return run_call<LOCAL, 2, TAIL, K0, OK_LOCAL>;
    case OK_OUTER: return run_call<LOCAL, 2, TAIL, K0, OK_OUTER>;
    case OK_LOCAL0: return run_call<LOCAL, 2, TAIL, K0, OK_LOCAL0>;
    case OK_LOCAL1: return run_call<LOCAL, 2, TAIL, K0, OK_LOCAL1>;
    case OK_GLOBAL: return run_call<LOCAL, 2, TAIL, K0, OK_GLOBAL>;
    case OK_CONST: return run_call<LOCAL, 2, TAIL, K0, OK_CONST>;
    default: return run_call<LOCAL, 2, TAIL, K0, OK_NODE>;
    }
}

template <int LOCAL, bool TAIL>
static Handler call_n(long n, int k0, int k1) {
    switch (n) {
    case 0: return run_call<LOCAL, 0, TAIL, -1, -1>;
    case 1:
        switch (k0) {
        case OK_LOCAL: return run_call<LOCAL, 1, TAIL, OK_LOCAL, -1>;
        case OK_OUTER: return run_call<LOCAL, 1, TAIL, OK_OUTER, -1>;
        case OK_LOCAL0: return run_call<LOCAL, 1, TAIL, OK_LOCAL0, -1>;
        case OK_LOCAL1: return run_call<LOCAL, 1, TAIL, OK_LOCAL1, -1>;
        case OK_GLOBAL: return run_call<LOCAL, 1, TAIL, OK_GLOBAL, -1>;
        case OK_CONST: return run_call<LOCAL, 1, TAIL, OK_CONST, -1>;
        default: return run_call<LOCAL, 1, TAIL, OK_NODE, -1>;
        }
    case 2:
        switch (k0) {
        case OK_LOCAL: return call_two_kinds<LOCAL, TAIL, OK_LOCAL>(k1);
        case OK_OUTER: return call_two_kinds<LOCAL, TAIL, OK_OUTER>(k1);
        case OK_LOCAL0: return call_two_kinds<LOCAL, TAIL, OK_LOCAL0>(k1);
        case OK_LOCAL1: return call_two_kinds<LOCAL, TAIL, OK_LOCAL1>(k1);
        case OK_GLOBAL: return call_two_kinds<LOCAL, TAIL, OK_GLOBAL>(k1);
        case OK_CONST: return call_two_kinds<LOCAL, TAIL, OK_CONST>(k1);
        default: return call_two_kinds<LOCAL, TAIL, OK_NODE>(k1);
        }
    case 3: return run_call<LOCAL, 3, TAIL, -1, -1>;
    case 4: return run_call<LOCAL, 4, TAIL, -1, -1>;
    default: return run_call<LOCAL, 5, TAIL, -1, -1>;
    }
}

// local: 0 through a global, 1 through a local, 2 through the first
// variable of the frame around the innermost (a named let's own name).
static Handler call_handler(int local, bool tail, long n, int k0, int k1) {
    k0 = tk(k0), k1 = tk(k1);
    if (local == 2) return tail ? call_n<2, true>(n, k0, k1) : call_n<2, false>(n, k0, k1);
    if (local) return tail ? call_n<1, true>(n, k0, k1) : call_n<1, false>(n, k0, k1);
    return tail ? call_n<0, true>(n, k0, k1) : call_n<0, false>(n, k0, k1);
}

// ---- decoding ----

// Whether x, a word of code, is a typed cell that evaluates to itself (a
// flonum, a string, ...).
static bool is_constant_cell(Obj x) {
    if (!is_cell_pointer(x)) return false;
    unsigned c = unsigned(car(x)) & 0x7F;
    return (c & 7) == 7 && self_evaluating_type(c);
}

static Operand read_operand(Obj holder, BodyEntry* e, int depth);

// The operand in the car of holder.
static Operand decode_operand(Obj holder, BodyEntry* e, int depth) {
    Operand o = read_operand(holder, e, depth);
#ifdef KAV_GC_STRESS
    if (o.kind != OK_NODE) note_inline_operand(holder);
#endif
    return o;
}

static Operand read_operand(Obj holder, BodyEntry* e, int depth) {
    Obj x = car(holder);
    if (is_local_ref(x)) {
        bool near = local_ref_depth(x) == 0 && !local_ref_rest(x);
        if (near && local_ref_pos(x) == 0) return {x, nullptr, OK_LOCAL0};
        if (near && local_ref_pos(x) == 1) return {x, nullptr, OK_LOCAL1};
        if (near && local_ref_pos(x) == 2) return {x, nullptr, OK_LOCAL2};
        if (local_ref_pos(x) == 0 && !local_ref_rest(x)) return {x, nullptr, OK_OUTER};
        return {x, nullptr, OK_LOCAL};
    }
    if (is_immediate(x) || is_constant_cell(x)) return {x, nullptr, OK_CONST};
    if (x & 1) return {global_ref_symbol(x), nullptr, OK_GLOBAL};
    if (car(x) == FORM_QUOTE && is_list_cell(cdr(x))) return {car(cdr(x)), nullptr, OK_CONST};
    return {0, decode(holder, CTX_VALUE, e, depth), OK_NODE};
}

// The index among the fast-path primitives of proc, or -1.
static int fast_index(Obj proc) {
    for (int i = 0; i < FAST_COUNT; ++i)
        if (fast_prims[i] == proc) return i;
    return -1;
}

// The call x, held by holder, whose operator first is a memoized reference.
// Whether an operand of the call x is a call of call/cc. A continuation
// captured there copies the frames under it; in a tail position the loop
// evaluates the operands in the frame it has, where a handler would add
// its own, so such a call stays with the loop.
static bool captures_in_operand(Obj x) {
    for (Obj a = cdr(x); is_list_cell(a); a = cdr(a)) {
        Obj o = car(a);
        if (!is_list_cell(o) || !is_global_ref(car(o))) continue;
        Obj p = symbol_value(global_ref_symbol(car(o)));
        if (is_primitive(p) && primitive_routine(p) == reinterpret_cast<void*>(capture_continuation)) return true;
    }
    return false;
}

static Node* decode_call(Obj holder, Obj x, Ctx ctx, BodyEntry* e, int depth) {
    Obj first = car(x);
    long count = 0;
    Obj a = cdr(x);
    for (; is_list_cell(a) && std::size_t(count) <= NODE_EXPOSE_LIMIT; a = cdr(a)) ++count;
    if (a != IMM_EMPTY_LIST) return nullptr;  // improper, or too long to tell
    Obj proc = is_local_ref(first) ? 0 : symbol_value(global_ref_symbol(first));
    if (proc && !is_closure(proc) && !is_direct(proc)) return nullptr;
    bool prim = proc && !is_closure(proc);
    if (!prim && ctx == CTX_TAIL && captures_in_operand(x)) return nullptr;
    // Calls of more than three, and primitive calls of three of kinds
    // without handlers of their own, keep every operand in an array.
    Operand* all = nullptr;
    if (count > 3 || (prim && count == 3 && type_code(proc) != PK_ARGS3 && type_code(proc) != PK_ASSOC)) {
        all = static_cast<Operand*>(take_bytes(e->arrays, sizeof(Operand) * std::size_t(count)));
        if (!all) return nullptr;
    }
    Operand ops[3] = {};
    a = cdr(x);
    for (long i = 0; i < count; ++i, a = cdr(a)) {
        Operand o = decode_operand(a, e, depth + 1);
        if (i < 3) ops[i] = o;
        if (all) all[i] = o;
    }
    Handler run;
    Obj expect = 0;
    int fast = -1, known = -1;
    if (is_local_ref(first)) {
        bool outer = local_ref_depth(first) == 1 && local_ref_pos(first) == 0 && !local_ref_rest(first);
        run = call_handler(outer ? 2 : 1, ctx == CTX_TAIL, count, ops[0].kind, ops[1].kind);
    } else {
        if (!prim) {
            run = call_handler(0, ctx == CTX_TAIL, count, ops[0].kind, ops[1].kind);
        } else if (count == 0) {
            run = run_prim0;
        } else if (all) {
            run = run_prim_many;
        } else if (count == 2) {
            fast = fast_index(proc);
            if (fast >= 0) {
                run = fixnum_handler(fast, ops[0].kind, ops[1].kind);
                expect = proc;
            } else if (proc == vector_ref_prim || proc == string_ref_prim) {
                run = proc == vector_ref_prim ? two_handler<VectorRefHandler>(ops[0].kind, ops[1].kind)
                                              : two_handler<StringRefHandler>(ops[0].kind, ops[1].kind);
                expect = proc;
            } else {
                run = prim2_handler(ops[0].kind, ops[1].kind);
            }
        } else if (count == 3 && proc == vector_set_prim) {
            run = run_vector_set;
            expect = proc;
        } else if (count == 3) {
            run = type_code(proc) == PK_ASSOC ? run_assoc3 : run_prim3;
        } else {
            for (int i = 0; i < KP_COUNT; ++i)
                if (known_prims[i] == proc) known = i;
            if (known < 0 && type_code(proc) == PK_CXR_OR_MATH && cdr(proc) < CXR_PATH_LIMIT) known = KP_CXR;
            if (known >= 0) {
                run = known_handler(known, ops[0].kind);
                expect = proc;
            } else {
                run = prim1_handler(ops[0].kind);
            }
        }
        first = global_ref_symbol(first);
    }
    Node* n = new_node(e, holder, ctx, run);
    n->op = first;
    n->expect = expect;
    n->fast_op = static_cast<signed char>(fast);
    n->known = static_cast<signed char>(known);
    for (long i = 0; i < count && i < 3; ++i) n->arg[i] = ops[i];
    n->ops = all;
    n->count = count;
    return n;
}

// The body of a clause of a cond or case, (test-or-data . b) with b a
// list, whose shape is checked: the receiver of a => clause, else its
// sequence (a begin of its own when more than one form); null when it
// does not decode.
static Node* decode_clause_body(Obj clause, Ctx ctx, BodyEntry* e, int depth) {
    Obj b = cdr(clause);
    if (car(b) == FORM_ARROW) {
        Node* r = new_node(e, cdr(b), ctx, run_receiver);
        r->inner = true;
        r->arg[0] = decode_operand(cdr(b), e, depth);
        return r;
    }
    Node** seq;
    long n;
    if (!decode_sequence(b, ctx == CTX_TAIL ? CTX_TAIL : CTX_VALUE, e, depth, &seq, &n)) return nullptr;
    if (n == 1 && cdr(b) == IMM_EMPTY_LIST) return seq[0];
    Node* k = new_node(e, clause, ctx, run_seq);
    k->inner = true;
    k->seq = seq;
    k->count = n;
    return k;
}

// Whether the case data d are a proper list whose elements are eqv? only
// to themselves.
static bool eq_data(Obj d) {
    for (std::size_t k = 0; is_pair(d); d = cdr(d), ++k) {
        Obj v = car(d);
        if (k > NODE_EXPOSE_LIMIT || (is_number(v) && !is_fixnum(v))) return false;
    }
    return d == IMM_EMPTY_LIST;
}

// (case key clause ...), x, whose shape form_case would find right.
static Node* decode_case(Obj holder, Obj x, Ctx ctx, BodyEntry* e, int depth) {
    Obj o = cdr(x);
    if (!is_list_cell(o)) return nullptr;
    long count = 0;
    Obj c = cdr(o);
    for (; is_pair(c); c = cdr(c), ++count) {
        Obj clause = car(c);
        if (std::size_t(count) > NODE_EXPOSE_LIMIT || !is_list_cell(clause) || !is_pair(clause)) return nullptr;
        Obj b = cdr(clause);
        if (!is_list_cell(b) || (car(b) == FORM_ARROW && !is_list_cell(cdr(b)))) return nullptr;
    }
    if (c != IMM_EMPTY_LIST) return nullptr;
    CaseClause* clauses = nullptr;
    if (count > 0) {
        clauses = static_cast<CaseClause*>(take_bytes(e->arrays, sizeof(CaseClause) * std::size_t(count)));
        if (!clauses) return nullptr;
    }
    Operand key = decode_operand(o, e, depth + 1);
    c = cdr(o);
    for (long i = 0; i < count; ++i, c = cdr(c)) {
        Obj clause = car(c);
        Obj d = car(clause);
        clauses[i].data = d;
        clauses[i].test = d == FORM_ELSE ? CASE_ELSE : eq_data(d) ? CASE_EQ : CASE_MEMV;
        clauses[i].body = decode_clause_body(clause, ctx, e, depth + 1);
        if (!clauses[i].body) return nullptr;
    }
#ifdef KAV_GC_STRESS
    note_clause_words(x);
#endif
    Node* n = new_node(e, holder, ctx, run_case);
    n->arg[0] = key;
    n->clauses = clauses;
    n->count = count;
    return n;
}

// The length of the proper list l, or -1 (also for one too long to tell,
// which may be circular: decoding runs with interrupts deferred).
static long proper_length(Obj l) {
    long n = 0;
    for (; is_list_cell(l); l = cdr(l))
        if (std::size_t(++n) > NODE_EXPOSE_LIMIT) return -1;
    return l == IMM_EMPTY_LIST ? n : -1;
}

// Whether forms, and the begins among them, hold nothing that may define
// (a define, or a call not yet run, maybe a macro use), now or later.
static bool never_defines(Obj forms, int depth = 0) {
    if (depth > NODE_DEPTH_LIMIT || proper_length(forms) < 0) return false;  // too deep or long to tell
    for (; is_list_cell(forms); forms = cdr(forms)) {
        Obj x = car(forms);
        if (!is_pair(x)) continue;
        Obj h = car(x);
        if (h == FORM_DEFINE || is_symbol_cell(h)) return false;
        if (h == FORM_BEGIN && !never_defines(cdr(x), depth + 1)) return false;
    }
    return true;
}

// Whether the body of o = (bindings-or-formals . body) runs as a plain
// sequence on every run: readying it never changes it, and it defines
// nothing to scan for.
static bool plain_body(Obj o) {
    Obj b = cdr(o);
    if (!is_list_cell(b) || may_define(car(b))) return false;
    if (cdr(b) == IMM_EMPTY_LIST) return true;  // a lone form that is no begin or define
    return never_defines(cdr(b));
}

// The count operands of the list a into n: the first three in arg, and
// all of them in ops when there are more; false without memory.
static bool decode_operands(Obj a, long count, Node* n, BodyEntry* e, int depth) {
    if (count > 3) {
        n->ops = static_cast<Operand*>(take_bytes(e->arrays, sizeof(Operand) * std::size_t(count)));
        if (!n->ops) return false;
    }
    for (long i = 0; i < count; ++i, a = cdr(a)) {
        Operand o = decode_operand(a, e, depth + 1);
        if (i < 3) n->arg[i] = o;
        if (count > 3) n->ops[i] = o;
    }
    return true;
}

// let* and letrec with bindings, and let without: x = (marker . o).
static Node* decode_binding_form(Obj holder, Obj x, Ctx ctx, BodyEntry* e, int depth) {
    Obj first = car(x), o = cdr(x);
    if (!is_list_cell(o) || !plain_body(o)) return nullptr;
    Obj bindings = car(o);
    long count = proper_length(bindings);
    bool empty = bindings == IMM_EMPTY_LIST;
    if (!empty && (first == FORM_LET || count <= 0)) return nullptr;  // a let not yet rewritten, or no list
    auto* f = static_cast<LetForm*>(take_bytes(e->arrays, sizeof(LetForm)));
    auto* inits = count > 0 ? static_cast<Operand*>(take_bytes(e->arrays, sizeof(Operand) * std::size_t(count))) : nullptr;
    if (!f || (count > 0 && !inits)) return nullptr;
    long k = 0;
    for (Obj c = bindings; c != IMM_EMPTY_LIST; c = cdr(c), ++k) {
        Obj b = car(c);
        if (!is_pair(b) || !is_symbol_cell(car(b)) || !is_list_cell(cdr(b)) || !is_code_pair(cdr(b))) return nullptr;
        inits[k] = decode_operand(cdr(b), e, depth + 1);
    }
    f->inits = inits;
    if (!decode_sequence(cdr(o), ctx == CTX_TAIL ? CTX_TAIL : CTX_VALUE, e, depth + 1, &f->body, &f->count)) return nullptr;
    Node* n = new_node(e, holder, ctx, empty ? run_binding_form<true> : run_binding_form<false>);
    n->form = f;
    return n;
}

// do: x = (do bindings (test result ...) statement ...), each binding with
// its step by now (the loop gives one to a variable without).
static Node* decode_do(Obj holder, Obj x, Ctx ctx, BodyEntry* e, int depth) {
    Obj o = cdr(x);
    if (!is_list_cell(o) || !is_list_cell(cdr(o)) || !is_code_pair(car(cdr(o)))) return nullptr;
    Obj bindings = car(o), tc = car(cdr(o));
    long count = proper_length(bindings);
    if (count < 0 || proper_length(tc) < 1) return nullptr;
    for (Obj c = bindings; c != IMM_EMPTY_LIST; c = cdr(c)) {
        Obj b = car(c);
        if (!is_list_cell(b) || !is_pair(b) || !is_symbol_cell(car(b)) || !is_list_cell(cdr(b)) || !is_code_pair(cdr(b)))
            return nullptr;
        if (proper_length(cdr(cdr(b))) != 1) return nullptr;
    }
    if (proper_length(cdr(cdr(o))) < 0) return nullptr;
    long statements = 0;
    for (Obj c = cdr(cdr(o)); is_list_cell(c); c = cdr(c))
        if (is_cell_pointer(car(c))) ++statements;
    auto* f = static_cast<DoForm*>(take_bytes(e->arrays, sizeof(DoForm)));
    std::size_t ops = sizeof(Operand) * std::size_t(count ? count : 1);
    auto* inits = static_cast<Operand*>(take_bytes(e->arrays, ops));
    auto* steps = static_cast<Operand*>(take_bytes(e->arrays, ops));
    auto** stmts = static_cast<Node**>(take_bytes(e->arrays, sizeof(Node*) * std::size_t(statements ? statements : 1)));
    if (!f || !inits || !steps || !stmts) return nullptr;
    long k = 0;
    for (Obj c = bindings; c != IMM_EMPTY_LIST; c = cdr(c), ++k) {
        Obj b = car(c);
        inits[k] = decode_operand(cdr(b), e, depth + 1);
        steps[k] = decode_operand(cdr(cdr(b)), e, depth + 1);
    }
    f->test = decode_operand(tc, e, depth + 1);
    k = 0;
    for (Obj c = cdr(cdr(o)); is_list_cell(c); c = cdr(c))
        if (is_cell_pointer(car(c))) stmts[k++] = decode(c, CTX_STATEMENT, e, depth + 1);
    f->inits = inits;
    f->steps = steps;
    f->statements = stmts;
    f->count = statements;
    f->results = nullptr;
    f->results_count = 0;
    if (cdr(tc) != IMM_EMPTY_LIST &&
        !decode_sequence(cdr(tc), ctx == CTX_TAIL ? CTX_TAIL : CTX_VALUE, e, depth + 1, &f->results, &f->results_count))
        return nullptr;
    Node* n = new_node(e, holder, ctx, run_do);
    n->form = f;
    return n;
}

// set! of a memoized local or global.
static Node* decode_set(Obj holder, Obj x, Ctx ctx, BodyEntry* e, int depth) {
    Obj o = cdr(x);
    if (!is_list_cell(o) || !is_code_pair(cdr(o))) return nullptr;
    Obj t = car(o);
    bool local = is_local_ref(t);
    if (!local && !is_global_ref(t)) return nullptr;
    Node* n = new_node(e, holder, ctx, local ? run_set<true> : run_set<false>);
    n->op = local ? t : global_ref_symbol(t);
    n->arg[0] = decode_operand(cdr(o), e, depth + 1);
    return n;
}

// A named let's entry x = ((letrec ((name (lambda formals . body))) name) operand ...).
static Node* decode_named_let(Obj holder, Obj x, Ctx ctx, BodyEntry* e, int depth) {
    Obj lo = cdr(car(x));
    if (!is_list_cell(lo) || !is_list_cell(car(lo)) || cdr(car(lo)) != IMM_EMPTY_LIST) return nullptr;
    Obj b = car(car(lo));
    if (!is_pair(b) || !is_symbol_cell(car(b)) || !is_list_cell(cdr(b)) || cdr(cdr(b)) != IMM_EMPTY_LIST) return nullptr;
    Obj lambda = car(cdr(b));
    if (!is_cell_pointer(lambda) || car(lambda) != FORM_LAMBDA || !is_list_cell(cdr(lambda))) return nullptr;
    Obj ref = is_list_cell(cdr(lo)) && cdr(cdr(lo)) == IMM_EMPTY_LIST ? car(cdr(lo)) : IMM_FALSE;
    if (!is_local_ref(ref) || local_ref_depth(ref) != 0 || local_ref_pos(ref) != 0 || local_ref_rest(ref)) return nullptr;
    long count = proper_length(cdr(x));
    if (count < 0 || !takes_args(car(cdr(lambda)), cdr(x))) return nullptr;
    Node* n = new_node(e, holder, ctx, ctx == CTX_TAIL ? named_let_n<true>(count) : named_let_n<false>(count));
    n->op = lambda;
    return decode_operands(cdr(x), count, n, e, depth) ? n : nullptr;
}

// The node of the position in the car of holder when it decodes to more
// than a list node; null otherwise.
static Node* decode_position(Obj holder, Ctx ctx, BodyEntry* e, int depth) {
    if (depth > NODE_DEPTH_LIMIT || reads_exposed(holder)) return nullptr;
    Obj x = car(holder);
    if (is_local_ref(x)) {
        Handler run = run_local;
        if (local_ref_depth(x) == 0 && !local_ref_rest(x)) {
            unsigned pos = local_ref_pos(x);
            run = pos == 0 ? run_local0 : pos == 1 ? run_local1 : pos == 2 ? run_local2 : run_local;
        }
        Node* n = new_node(e, holder, ctx, run);
        n->op = x;
        return n;
    }
    if (is_immediate(x) || is_constant_cell(x)) {
        Node* n = new_node(e, holder, ctx, run_const);
        n->op = x;
        return n;
    }
    if (x & 1) {
        Node* n = new_node(e, holder, ctx, run_global);
        n->op = global_ref_symbol(x);
        return n;
    }
    Obj first = car(x);
    if (first == FORM_QUOTE) {
        if (!is_list_cell(cdr(x))) return nullptr;
        Node* n = new_node(e, holder, ctx, run_const);
        n->op = car(cdr(x));
        return n;
    }
    if (first == FORM_IF) {
        Obj o = cdr(x);
        if (!is_list_cell(o) || !is_list_cell(cdr(o))) return nullptr;
        Ctx branch = ctx == CTX_TAIL ? CTX_TAIL : CTX_VALUE;
        Operand test = decode_operand(o, e, depth + 1);
        Obj r = cdr(o);
        Node* then = decode(r, branch, e, depth + 1);
        Node* alt = is_list_cell(cdr(r)) ? decode(cdr(r), branch, e, depth + 1) : nullptr;
        Handler run = if_handler(test.kind);
        Operand under = {};
        Node* t = test.kind == OK_NODE ? test.node : nullptr;
        if (is_compare_node(t)) {
            run = if_compare_op<false>(t->fast_op, t->arg[0].kind, t->arg[1].kind);
        } else if (t && t->known == KP_NOT && t->arg[0].kind == OK_NODE && is_compare_node(t->arg[0].node)) {
            Node* c = t->arg[0].node;
            run = if_compare_op<true>(c->fast_op, c->arg[0].kind, c->arg[1].kind);
            under = t->arg[0];
        }
        Node* n = new_node(e, holder, ctx, run);
        n->arg[0] = test;
        n->arg[1] = under;
        n->kid[0] = then;
        n->kid[1] = alt;
        return n;
    }
    if (is_global_ref(first) || is_local_ref(first)) return decode_call(holder, x, ctx, e, depth);
    if (is_cell_pointer(first) && car(first) == FORM_LETREC) return decode_named_let(holder, x, ctx, e, depth);
    if (first == FORM_LET || first == FORM_LET_STAR || first == FORM_LETREC)
        return decode_binding_form(holder, x, ctx, e, depth);
    if (first == FORM_DO) return decode_do(holder, x, ctx, e, depth);
    if (first == FORM_SET) return decode_set(holder, x, ctx, e, depth);
    if (first == FORM_LAMBDA) {
        Node* n = new_node(e, holder, ctx, run_lambda);
        return n;
    }
    Ctx last = ctx == CTX_TAIL ? CTX_TAIL : CTX_VALUE;
    if (is_cell_pointer(first) && car(first) == FORM_LAMBDA) {
        Obj o = cdr(first);
        if (!is_list_cell(o) || !is_pair(o) || !is_list_cell(cdr(o))) return nullptr;
        long count = proper_length(cdr(x));
        if (count < 0 || !takes_args(car(o), cdr(x))) return nullptr;
        Node* n = new_node(e, holder, ctx, ctx == CTX_TAIL ? let_n<true>(count) : let_n<false>(count));
        return decode_operands(cdr(x), count, n, e, depth) ? n : nullptr;
    }
    if (first == FORM_BEGIN) {
        Node** seq;
        long count;
        if (!decode_sequence(cdr(x), last, e, depth + 1, &seq, &count)) return nullptr;
        Node* n = new_node(e, holder, ctx, run_seq);
        n->seq = seq;
        n->count = count;
        return n;
    }
    if (first == FORM_AND || first == FORM_OR) {
        long count = proper_length(cdr(x));
        if (count <= 0) return nullptr;
        auto* ops = static_cast<Operand*>(take_bytes(e->arrays, sizeof(Operand) * std::size_t(count)));
        if (!ops) return nullptr;
        Obj c = cdr(x);
        for (long i = 0; i < count - 1; ++i, c = cdr(c)) ops[i] = decode_operand(c, e, depth + 1);
        Node* n = new_node(e, holder, ctx, first == FORM_AND ? run_and_or<true> : run_and_or<false>);
        n->ops = ops;
        n->count = count - 1;
        n->kid[0] = decode(c, last, e, depth + 1);
        return n;
    }
    if (first == FORM_COND) {
        long count = 0;
        bool arrows = false;
        Obj c = cdr(x);
        for (; is_list_cell(c); c = cdr(c)) {
            Obj clause = car(c);
            if (!is_list_cell(clause) || std::size_t(count) > NODE_EXPOSE_LIMIT) return nullptr;
            Obj b = cdr(clause);
            if (b != IMM_EMPTY_LIST && !is_list_cell(b)) return nullptr;
            if (b != IMM_EMPTY_LIST && car(b) == FORM_ARROW) {
                if (!is_list_cell(cdr(b))) return nullptr;
                arrows = true;
            }
            ++count;
        }
        if (c != IMM_EMPTY_LIST || count == 0) return nullptr;
        auto* ops = static_cast<Operand*>(take_bytes(e->arrays, sizeof(Operand) * std::size_t(count)));
        auto** bodies = static_cast<Node**>(take_bytes(e->arrays, sizeof(Node*) * std::size_t(count)));
        if (!ops || !bodies) return nullptr;
        c = cdr(x);
        for (long i = 0; i < count; ++i, c = cdr(c)) {
            Obj clause = car(c);
            ops[i] = decode_operand(clause, e, depth + 1);
            bodies[i] = nullptr;
            if (cdr(clause) == IMM_EMPTY_LIST) continue;
            bodies[i] = decode_clause_body(clause, ctx, e, depth + 1);
            if (!bodies[i]) return nullptr;
        }
#ifdef KAV_GC_STRESS
        note_clause_words(x);
#endif
        Node* n = new_node(e, holder, ctx, arrows ? run_cond<true> : run_cond<false>);
        n->ops = ops;
        n->seq = bodies;
        n->count = count;
        return n;
    }
    if (first == FORM_CASE) return decode_case(holder, x, ctx, e, depth);
    return nullptr;
}

static Node* decode(Obj holder, Ctx ctx, BodyEntry* e, int depth) {
#ifdef KAV_GC_STRESS
    std::size_t mark = pending_words_used;
#endif
    Node* n = decode_position(holder, ctx, e, depth);
    if (!n) {
        n = new_node(e, holder, ctx, run_list);
        n->retry = 1;  // its first run is the list evaluator's first, maybe
    }
#ifdef KAV_GC_STRESS
    claim_inline_operands(mark, n);
#endif
    return n;
}

// The tree of the body list b: null when it cannot run from one, as a
// body that may define, which is scanned at every call.
// The statements of the list b and its last form (in the context last),
// into a new array; false when b is no proper list.
static bool decode_sequence(Obj b, Ctx last, BodyEntry* e, int depth, Node*** seq, long* count) {
    if (proper_length(b) <= 0) return false;
    long n = 0;
    Obj c = b;
    for (; is_list_cell(c); c = cdr(c))
        if (is_cell_pointer(car(c)) || cdr(c) == IMM_EMPTY_LIST) ++n;
    auto** s = static_cast<Node**>(take_bytes(e->arrays, sizeof(Node*) * std::size_t(n)));
    if (!s) return false;
    long i = 0;
    for (c = b; cdr(c) != IMM_EMPTY_LIST; c = cdr(c))
        if (is_cell_pointer(car(c))) s[i++] = decode(c, CTX_STATEMENT, e, depth);
    s[i] = decode(c, last, e, depth);
    *seq = s;
    *count = n;
    return true;
}

// The tree of the body list b: null when it cannot run from one, as a
// body that may define, which is scanned at every call.
static Node* decode_body_list(Obj b, BodyEntry* e) {
    if (proper_length(b) <= 0) return nullptr;
    if (cdr(b) == IMM_EMPTY_LIST) return decode(b, CTX_TAIL, e, 0);
    if (may_define(car(b))) return nullptr;
    for (Obj c = b; is_list_cell(c); c = cdr(c))
        if (is_exposed(c)) return nullptr;
    Node** seq;
    long count;
    if (!decode_sequence(b, CTX_TAIL, e, 0, &seq, &count)) return nullptr;
    Node* n = new_node(e, b, CTX_TAIL, run_seq);
    n->seq = seq;
    n->count = count;
    n->body = true;
    return n;
}

Node* decode_body(BodyEntry* e) {
    if (!nodes_enabled) return nullptr;
    bool outer = defer_interrupts();  // a tree is published whole or not at all
    decode_failed = false;
#ifdef KAV_GC_STRESS
    pending_used = pending_words_used = 0;
#endif
    Node* t = decode_body_list(e->body, e);
#ifdef KAV_GC_STRESS
    if (t && !decode_failed) publish_watches(nullptr, nullptr);
#endif
    if (t && !decode_failed) e->root = t;
    else e->retry = e->calls >= NODE_RETRY_LIMIT ? UINT_MAX : e->calls * 2, t = nullptr;
    allow_interrupts(outer);
    return t;
}

void init_nodes() {
    if (const char* s = std::getenv("KAV_NODES")) {
        if (!std::strcmp(s, "off")) nodes_enabled = false;
        else if (!std::strcmp(s, "on")) nodes_enabled = true;
    }
    add_after_marking(drop_dead_bodies);
#ifdef KAV_GC_STRESS
    watched_store_check = check_watched_store;
    if (const char* s = std::getenv("KAV_WATCH_PROBE")) {
        static const char* const kinds[] = {"", "position", "spine", "operator", "operand"};
        for (int k = WATCH_POSITION; k <= WATCH_OPERAND; ++k)
            if (!std::strcmp(s, kinds[k])) watch_probe = WatchKind(k);
    }
#endif
    static const char* const names[KP_COUNT] = {"car", "cdr", "not", "null?", "pair?"};
    for (int i = 0; i < KP_COUNT; ++i) known_prims[i] = symbol_value(intern(names[i], long(std::strlen(names[i]))));
    vector_ref_prim = symbol_value(intern("vector-ref", 10));
    string_ref_prim = symbol_value(intern("string-ref", 10));
    vector_set_prim = symbol_value(intern("vector-set!", 11));
}
