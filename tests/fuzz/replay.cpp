// Runs a fuzz target over given inputs without libFuzzer: every file named,
// and every file in every directory named, once each, in name order.
// Arguments that begin with '-' are libFuzzer's and are passed over.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Drives whichever fuzz target is linked in through its two entry points, all in one process.
// After a single set-up call, main takes the arguments in the order given and passes regular files
// to replay_file, which loads each one whole and hands it to the target. A path that cannot be
// opened ends the run with status 2.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

static int replayed = 0;

static void replay_file(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::perror(path);
        std::exit(2);
    }
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // The extra byte keeps the request above zero, as malloc(0) may return null: an empty file
    // asks for 1 byte and is replayed with size 0.
    auto* data = static_cast<std::uint8_t*>(std::malloc(std::size_t(n) + 1));
    if (std::fread(data, 1, std::size_t(n), f) != std::size_t(n)) std::exit(2);
    std::fclose(f);
    LLVMFuzzerTestOneInput(data, std::size_t(n));
    std::free(data);
    ++replayed;
}

// Byte order, not numeric: "in10" comes before "in2".
static int by_name(const dirent** a, const dirent** b) { return std::strcmp((*a)->d_name, (*b)->d_name); }

int main(int argc, char** argv) {
    // Must come before any replay: in harness.h this starts the thread that each input waits on.
    LLVMFuzzerInitialize(&argc, &argv);
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        struct stat st;
        if (stat(argv[i], &st) != 0) {
            std::perror(argv[i]);
            return 2;
        }
        if (!S_ISDIR(st.st_mode)) {
            replay_file(argv[i]);
            continue;
        }
        dirent** names;
        int n = scandir(argv[i], &names, nullptr, by_name);
        for (int k = 0; k < n; ++k) {
            char path[4096];
            std::snprintf(path, sizeof path, "%s/%s", argv[i], names[k]->d_name);
            // The dot test drops "." and ".." along with hidden files; subdirectories are not
            // descended into, while stat follows links to regular files.
            if (names[k]->d_name[0] != '.' && stat(path, &st) == 0 && S_ISREG(st.st_mode)) replay_file(path);
            // scandir allocates each entry as well as the array, so skipped names are freed too.
            std::free(names[k]);
        }
        std::free(names);
    }
    std::fprintf(stderr, "replayed %d inputs\n", replayed);
    return 0;
}
