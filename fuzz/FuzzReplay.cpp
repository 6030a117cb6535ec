// A fuzz target as a test of the normal build: runs the target's entry point once for each file
// of the folders (or each file) it is given, in name order, as libFuzzer runs one input, without
// libFuzzer. A check that no longer holds aborts the run, and the input it met is the last one
// named on standard error. The first folder holds the target's seeds and must hold one at least:
// a target replayed over its kept findings alone would pass whatever its reader does. A later
// folder that does not exist holds nothing (a target with no kept findings).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path &place)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error))
        return {place};
    std::vector<std::filesystem::path> inputs;
    for (std::filesystem::directory_iterator it(place, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            inputs.push_back(it->path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

bool runOne(const std::filesystem::path &input)
{
    std::ifstream file(input, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A buffer of the input's own size, as libFuzzer gives, so that a read past its end is seen.
    const std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::fprintf(stderr, "input %s\n", input.c_str());
    std::fflush(stderr);
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <seeds folder> [folder or file]...\n", argv[0]);
        return 2;
    }
    if (inputsIn(argv[1]).empty()) {
        std::fprintf(stderr, "FAIL: no seeds in %s (they are written by fuzz_seeds)\n", argv[1]);
        return 1;
    }
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path &input : inputsIn(argv[i])) {
            if (!runOne(input))
                return 1;
            ++count;
        }
    }
    std::printf("PASS: %zu inputs\n", count);
    return 0;
}
