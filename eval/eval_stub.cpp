// Temporary: replaced by the eval loop.
#include "../toplevel/toplevel.h"
#include "eval.h"

Cell lookup_scratch;
char* stack_limit = nullptr;
Obj* lookup_local(Obj, Obj) { return nullptr; }
Obj* lookup_variable(Obj, Obj) { return nullptr; }
Obj eval_car(Obj cell, Obj) { return car(cell); }
// Hands the expression back unevaluated, as eval_car hands back the bare car.
Obj eval_expr(Obj x, Obj) { return x; }
void check_stack(const char*) {}
Obj apply(Obj, Obj, Obj) { return IMM_UNSPECIFIED; }
Obj apply0(Obj) { return IMM_UNSPECIFIED; }
bool procedure_p_test(Obj) { return false; }
Obj capture_continuation(Obj) { return IMM_UNSPECIFIED; }
// The header declares this noreturn, so the body leaves by a jump where its neighbours return a
// placeholder.
void resume_continuation(Obj, Obj) { jump_to_top_level(-2); }
long continuation_block_words(Obj) { return 0; }
void register_eval_primitives() {}
