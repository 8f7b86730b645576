// A program for the interrupt test: opens the output OUTPUT, then copies
// into it what arrives through the named pipe FIFO until the writer closes
// it, and commits. The test signals it while it waits on the pipe, with the
// unfinished output in place.
//
//   plor_output_holder OUTPUT FIFO
#include <cstdio>

#include "app/platform.hpp"

int main(int argc, char* argv[]) {
    if (argc != 3) return 2;
    plor::OutputFile output;
    if (!output.open(argv[1], plor::OutputKind::Binary, {})) return 3;
    std::FILE* fifo = std::fopen(argv[2], "rb");
    if (fifo == nullptr) return 4;
    char block[4096];
    while (std::size_t got = std::fread(block, 1, sizeof block, fifo))
        if (std::fwrite(block, 1, got, output.stream()) != got) return 5;
    std::fclose(fifo);
    return output.commit() ? 0 : 6;
}
