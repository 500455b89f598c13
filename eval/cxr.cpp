// The c[ad]+r accessors and the wrapper of the double-valued functions:
// the calling convention whose routine word may hold an access path.
#include "../numbers/numbers.h"
#include "../storage/signal.h"
#include "../storage/storage.h"
#include "internal.h"

// The path of a c[ad]+r name: its letters between the leading c and the
// final r apply right to left, so the last one is the lowest bit.
static Obj cxr_path(const char* name) {
    Obj path = 1;
    for (const char* l = name + 1; l[1]; ++l) path = path << 1 | (*l == 'd');
    return path;
}

[[noreturn]] static void cxr_failed(Obj prim, Obj v) { signal_error(v, ERR_ARG1, primitive_name(prim)); }

static Obj call_math(Obj prim, Obj v) {
    PrimD f = reinterpret_cast<PrimD>(primitive_routine(prim));
    const char* name = primitive_name(prim);
    if (r7rs_mode) return r7rs_math(f, v, name);
    double d;
    if (is_fixnum(v)) d = double(fixnum_value(v));
    else if (is_real_flonum(v)) d = flonum_value(v);
    else signal_error(v, ERR_ARG1, name);
    return make_flonum(f(d), 0.0);
}

// An accessor's routine word is its path, one bit a step from the lowest
// (1 for cdr) below a leading 1.
Obj cxr_or_math(Obj prim, Obj v) {
    Obj path = cdr(prim);
    if (__builtin_expect(path >= CXR_PATH_LIMIT, 0)) return call_math(prim, v);
    do {  // every path has a step
        if (!is_pair(v)) cxr_failed(prim, v);  // the name is looked up only on failure
        v = path & 1 ? cdr(v) : car(v);
        path >>= 1;
    } while (path > 1);
    return v;
}

static const PrimEntry<PK_CXR_OR_MATH> cxr_table[] = {
    {"car", nullptr},    {"cdr", nullptr},    {"caar", nullptr},   {"cadr", nullptr},   {"cdar", nullptr},
    {"cddr", nullptr},   {"caaar", nullptr},  {"caadr", nullptr},  {"cadar", nullptr},  {"caddr", nullptr},
    {"cdaar", nullptr},  {"cdadr", nullptr},  {"cddar", nullptr},  {"cdddr", nullptr},  {"caaaar", nullptr},
    {"caaadr", nullptr}, {"caadar", nullptr}, {"caaddr", nullptr}, {"cadaar", nullptr}, {"cadadr", nullptr},
    {"caddar", nullptr}, {"cadddr", nullptr}, {"cdaaar", nullptr}, {"cdaadr", nullptr}, {"cdadar", nullptr},
    {"cdaddr", nullptr}, {"cddaar", nullptr}, {"cddadr", nullptr}, {"cdddar", nullptr}, {"cddddr", nullptr},
    {nullptr, nullptr},
};

// Each accessor's routine word is the path its name spells.
void register_cxr_primitives() {
    for (const PrimEntry<PK_CXR_OR_MATH>* e = cxr_table; e->name; ++e)
        make_primitive(e->name, PK_CXR_OR_MATH, reinterpret_cast<void*>(cxr_path(e->name)));
}
