// libFuzzer target: any bytes through every listing kernel the processor
// runs, fed in pieces whose sizes the input chooses, must give exactly the
// reference listing and note exactly the characters it counted. Any difference aborts, so the fuzzer reports it as a
// crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "exam/slot_listing.hpp"
#include "support/reference_listing.hpp"
#include "support/report_capture.hpp"
#include "support/slot_kernels.hpp"

using namespace plor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes choose the piece size; all of them are the text.
    std::size_t piece = 1 + (size >= 2 ? std::size_t{data[0]} | std::size_t{data[1]} << 8 : 0);
    std::string text(reinterpret_cast<const char*>(data), size);
    test::ReferenceListing expected = test::referenceListing(text);
    for (exam::SlotKernel kernel : test::kernelsHere()) {
        test::PieceListing listed = test::listInPieces(text, kernel, [piece] { return piece; });
        const TallyTable& tallies = listed.tallies;
        if (listed.text != expected.text) {
            std::fprintf(stderr, "listing differs from the reference\n");
            std::abort();
        }
        for (char c : RequiredSet) {
            auto folded = static_cast<unsigned char>(c);
            if (tallies.isPresent(folded) != (expected.counts[folded] != 0)) {
                std::fprintf(stderr, "%c noted unlike the reference\n", c);
                std::abort();
            }
        }
    }
    return 0;
}
