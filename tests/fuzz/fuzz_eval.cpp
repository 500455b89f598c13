// Fuzz target: arbitrary bytes read and evaluated at top level, datum after
// datum, as the prompt would; errors return to the loop. Procedures that
// reach outside the process are rebound to a stub, and every input runs on
// a budget of cells, spent as a keyboard interrupt would be.
#include "harness.h"

const char* fuzz_setup_text =
    "(define (fuzz-off . args) #f)\n"
    "(define system fuzz-off) (define delete-file fuzz-off) (define rename-file fuzz-off)\n"
    "(define chdir fuzz-off) (define quit fuzz-off) (define tmpnam fuzz-off)\n"
    "(define exit fuzz-off) (define emergency-exit fuzz-off)\n"
    "(define open-output-file fuzz-off) (define open-io-file fuzz-off)\n"
    "(define call-with-output-file fuzz-off)\n"
    "(define open-input-file fuzz-off) (define call-with-input-file fuzz-off)\n"
    "(define load fuzz-off) (define try-load fuzz-off)\n"
    "(define graphics-mode! fuzz-off) (define save-graphics! fuzz-off)\n"
    // A symbol's name string stays unchanged from one input to the next.
    "(define symbol->string (let ((s symbol->string)) (lambda (x) (string-copy (s x)))))\n";

static void eval_input() { fuzz::eval_port(fuzz::text_port(fuzz::input_data, fuzz::input_size)); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start(eval_input);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::run(data, size);
    return 0;
}
