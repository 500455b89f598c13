// The console: the stream behind the console input port, and the prompt.
#include <cstdio>

#include "toplevel.h"

std::FILE* console_input_stream() { return stdin; }

void write_prompt(const char* prompt) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
}

void console_shutdown() {}
