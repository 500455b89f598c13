// The c[ad]+r accessors and the wrapper of the double-valued functions:
// the calling convention whose routine may be null.
#include "../numbers/numbers.h"
#include "../storage/signal.h"
#include "../storage/storage.h"
#include "internal.h"

// The letters between the leading c and the final r apply right to left.
static Obj cxr(Obj v, Obj name_cell) {
    const char* name = string_chars(name_cell);
    for (long i = string_length(name_cell) - 2; i >= 1; --i) {
        check_pair(v, ERR_ARG1, name);
        v = name[i] == 'a' ? car(v) : cdr(v);
    }
    return v;
}

Obj call_cxr_or_math(Obj prim, Obj v) {
    PrimD f = reinterpret_cast<PrimD>(primitive_routine(prim));
    if (!f) return cxr(v, primitive_name_cell(prim));
    const char* name = primitive_name(prim);
    if (r7rs_mode) return r7rs_math(f, v, name);
    double d;
    if (is_fixnum(v)) d = double(fixnum_value(v));
    else if (is_real_flonum(v)) d = flonum_value(v);
    else signal_error(v, ERR_ARG1, name);
    return make_flonum(f(d), 0.0);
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

void register_cxr_primitives() { register_primitives(cxr_table); }
