// Object hashing: object-hash and object-unhash.
#include "../eval/eval.h"
#include "../toplevel/toplevel.h"
#include "storage.h"

// Placeholder until hashing lands.
void register_hash_primitives() {}
