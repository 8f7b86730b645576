// The kinds of copies: a recording by its extension in any case or by its
// container's first bytes under any name, a key log by its first line in
// either form (past comments and a byte-order mark, as the decoder reads
// it), and everything else a written page, short or empty.
#include <gtest/gtest.h>

#include <string>

#include "app/copy_kind.hpp"

namespace plor {
namespace {

struct KindCase {
    const char* name;
    std::string head;
    CopyKind kind;
};

TEST(CopyKind, IsToldByTheNameOrTheFirstBytes) {
    const std::string riff = std::string("RIFF\x24\x08\0\0WAVEfmt ", 16);
    const KindCase cases[] = {
        {"sent.wav", "", CopyKind::Recording},
        {"SENT.FLAC", "", CopyKind::Recording},
        {"a.ogg", "", CopyKind::Recording},
        {"a.oga", "", CopyKind::Recording},
        {"a.Opus", "", CopyKind::Recording},
        {"a.mp3", "", CopyKind::Recording},
        {"candidate", riff, CopyKind::Recording},
        {"-", "fLaC\0\0\0\x22", CopyKind::Recording},
        {"copy.txt", "OggS\0\x02", CopyKind::Recording},
        {"copy", "ID3\x04", CopyKind::Recording},
        {"copy", "\xFF\xFB\x90\x64", CopyKind::Recording},
        {"keys.txt", "down 120\nup 60\n", CopyKind::KeyLog},
        {"keys", "\n  DOWN\t95\r\nUP 40\r\n", CopyKind::KeyLog},
        {"keys", "MARK,120\nSPACE,60\n", CopyKind::KeyLog},
        {"keys", "space,3000\nmark,80\n", CopyKind::KeyLog},
        {"copy.txt", "NOW IS THE TIME\n", CopyKind::Written},
        {"copy.txt", "down the road 12 miles\n", CopyKind::Written},
        {"copy.txt", "UP 5 AND 6\n", CopyKind::Written},
        {"keys", "up 5", CopyKind::KeyLog},
        {"keys", "MARK, 120\n", CopyKind::KeyLog},
        {"keys.txt", "# keyed by hand\n# on 3 May\n\ndown 0\nup 60\n", CopyKind::KeyLog},
        {"keys", "\xEF\xBB\xBFMARK,60\r\n", CopyKind::KeyLog},
        {"copy.txt", "# not a log\nDOWN THE ROAD\n", CopyKind::Written},
        {"copy", std::string("FORM\0\0\0\0AIFC", 12), CopyKind::Recording},
        {"copy", "caff\0\x01", CopyKind::Recording},
        {"dir.wav/copy", "THE QUICK", CopyKind::Written},
        {"copy.txt", "RIFF", CopyKind::Written},
        {"copy.txt", "", CopyKind::Written},
        {"wav", "", CopyKind::Written},
        {"copy.wav.txt", "THE QUICK", CopyKind::Written},
    };
    for (const KindCase& c : cases) EXPECT_EQ(copyKindOf(c.name, c.head), c.kind) << c.name << ": " << c.head;
}

}  // namespace
}  // namespace plor
