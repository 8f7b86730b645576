// A small driver of the recording for the benchmark, for use where the
// plor program cannot record yet: it does what a recording run does (reads
// the text in 64 KiB blocks, checks the size, writes the WAV file through a
// OutputStream, closes it) with no option parsing and no guards.
//
//   plor_record_bench SPEED TEXT OUTPUT.wav
#include <cstdio>
#include <optional>

#include "text/output_stream.hpp"
#include "record/record_settings.hpp"
#include "record/recording.hpp"
#include "text/sent_text.hpp"

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: plor_record_bench SPEED TEXT OUTPUT.wav\n", stderr);
        return 2;
    }
    std::optional<plor::record::Speed> speed = plor::record::parseSpeed(argv[1]);
    if (!speed) {
        std::fputs("plor_record_bench: not a speed\n", stderr);
        return 2;
    }
    std::FILE* input = std::fopen(argv[2], "rb");
    if (input == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    plor::SentText text(plor::record::MaxRecordedCharacters);
    static unsigned char block[64 * 1024];
    std::size_t size = 0;
    while ((size = std::fread(block, 1, sizeof block, input)) > 0 && text.add(block, size)) {}
    std::fclose(input);

    plor::record::RecordSettings settings;
    settings.speed = *speed;
    if (plor::record::checkRecording(text, settings) != plor::record::RecordCheck::Fits) {
        std::fputs("plor_record_bench: the recording would pass 4 GiB\n", stderr);
        return 1;
    }
    std::FILE* output = std::fopen(argv[3], "wb");
    if (output == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    // The OutputStream already hands the file whole 64 KiB blocks; a C
    // library buffer on top would only split each into two writes.
    std::setvbuf(output, nullptr, _IONBF, 0);
    bool written = false;
    {
        plor::OutputStream out(output);
        written = plor::record::writeRecording(text, settings, out);
    }
    if (std::fclose(output) != 0) written = false;
    if (!written) {
        std::fputs("plor_record_bench: unable to write the recording\n", stderr);
        return 1;
    }
    std::fprintf(stderr, "This recording lasts %8.2f minutes at %2d wpm, characters at %2d wpm.\n",
                 plor::record::sendingMinutes(text, settings.speed), settings.speed.overall, settings.speed.character);
    return 0;
}
