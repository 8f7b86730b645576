// A program for the signal tests: opens the outputs OUTPUT... as one set,
// then copies into each what arrives through the named pipe FIFO until the
// writer closes it, and commits them. The tests signal it while it waits on
// the pipe, with the new files in place.
//
//   plor_output_holder FIFO OUTPUT...
#include <cstdio>
#include <cstring>
#include <string>

#include "app/output_set.hpp"

int main(int argc, char* argv[]) {
    if (argc < 3) return 2;
    plor::OutputSet outputs;
    for (int k = 2; k < argc; ++k) outputs.add(argv[k], plor::OutputKind::Binary, false);
    if (outputs.open({})) return 3;
    std::FILE* fifo = std::fopen(argv[1], "rb");
    if (fifo == nullptr) return 4;
    std::string text;
    char block[4096];
    while (std::size_t got = std::fread(block, 1, sizeof block, fifo)) text.append(block, got);
    std::fclose(fifo);
    for (int k = 2; k < argc; ++k) {
        std::FILE* out = outputs.stream(static_cast<std::size_t>(k - 2));
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) return 5;
    }
    return outputs.commit() ? 6 : 0;
}
