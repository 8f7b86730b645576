// The report's buffered writer on its own: writes that fill its buffer
// exactly, pass its end or exceed its capacity, room reserved at the edge,
// numbers in their widths, and a file that refuses a block, after which
// nothing more may reach it. Then long texts through the listing, whose rows
// land on every position of the buffer's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/alphabet.hpp"
#include "text/output_stream.hpp"
#include "support/reference_listing.hpp"
#include "support/report_capture.hpp"

namespace plor {
namespace {

constexpr std::size_t Capacity = OutputStream::Capacity;

// A file that keeps what each write hands it, a write call at a time, and
// that can refuse one call (the first is call 0) and take the rest again.
class RecordingFile {
public:
    explicit RecordingFile(std::optional<std::size_t> refusedCall = std::nullopt) : refusedCall_(refusedCall) {
        cookie_io_functions_t io{nullptr, &RecordingFile::take, nullptr, nullptr};
        file_ = fopencookie(this, "w", io);
        // Unbuffered, so that every fwrite reaches take() as one call.
        if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
    }
    ~RecordingFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    std::FILE* file() const { return file_; }
    /// The size of every write call, the refused one included.
    const std::vector<std::size_t>& calls() const { return calls_; }
    /// The bytes of the calls that were taken.
    const std::string& text() const { return text_; }

private:
    static ssize_t take(void* cookie, const char* data, std::size_t size) {
        auto* self = static_cast<RecordingFile*>(cookie);
        self->calls_.push_back(size);
        if (self->refusedCall_ == self->calls_.size() - 1) {
            errno = EIO;
            return 0;
        }
        self->text_.append(data, size);
        return static_cast<ssize_t>(size);
    }

    std::optional<std::size_t> refusedCall_;
    std::vector<std::size_t> calls_;
    std::string text_;
    std::FILE* file_;
};

// Bytes that differ from one piece to the next and along each piece, so that
// a byte lost, doubled or moved shows.
std::string pieceText(std::size_t size, std::size_t piece) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 131 + piece * 71) % 251 + 1);
    return text;
}

struct EdgeCase {
    const char* name;
    std::vector<std::size_t> pieces;  // sizes of successive write calls
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class OutputStreamEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(OutputStreamEdges, DeliverEveryByteInOrder) {
    RecordingFile out;
    ASSERT_NE(out.file(), nullptr);
    OutputStream report(out.file());
    std::string written;
    for (std::size_t k = 0; k < GetParam().pieces.size(); ++k) {
        std::string piece = pieceText(GetParam().pieces[k], k);
        report.write(piece);
        written += piece;
        // What reached the file is the start of what was written, and no
        // more than a buffer's worth waits; while it fits, all of it waits.
        ASSERT_EQ(written.compare(0, out.text().size(), out.text()), 0) << "after piece " << k;
        ASSERT_LE(written.size() - out.text().size(), Capacity) << "after piece " << k;
        if (written.size() <= Capacity) {
            ASSERT_EQ(out.text().size(), 0u) << "after piece " << k;
        }
    }
    EXPECT_TRUE(report.flush());
    EXPECT_FALSE(report.failed());
    EXPECT_EQ(out.text().size(), written.size());
    EXPECT_TRUE(out.text() == written);
    for (std::size_t size : out.calls()) EXPECT_GT(size, 0u);
}

INSTANTIATE_TEST_SUITE_P(Writes, OutputStreamEdges,
                         testing::Values(EdgeCase{"Nothing", {}}, EdgeCase{"EmptyWrites", {0, 5, 0, 0}},
                                         EdgeCase{"FillExactly", {Capacity}},
                                         EdgeCase{"FillExactlyInTwo", {Capacity - 1, 1}},
                                         EdgeCase{"PassTheEndByOne", {Capacity - 1, 2}},
                                         EdgeCase{"OneByteAfterAFullBuffer", {Capacity, 1}},
                                         EdgeCase{"FullBufferAfterOneByte", {1, Capacity}},
                                         EdgeCase{"FullBuffersInARow", {Capacity, Capacity, Capacity}},
                                         EdgeCase{"OneWriteOverCapacity", {Capacity + 1}},
                                         EdgeCase{"OverCapacityBetweenSmallWrites", {10, 3 * Capacity + 5, 10}},
                                         EdgeCase{"OverCapacityAfterAFullBuffer", {Capacity, Capacity + 1, Capacity}}),
                         [](const auto& param) { return std::string(param.param.name); });

// The point of the buffer: the file sees whole blocks, not a call per piece.
TEST(OutputStreamBlocks, SmallWritesReachTheFileInWholeBlocks) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{25}}) {
        RecordingFile out;
        OutputStream report(out.file());
        std::string written;
        for (std::size_t k = 0; written.size() < 5 * Capacity + 3; ++k) {
            std::string text = pieceText(piece, k);
            if (piece == 1)
                report.put(text[0]);
            else
                report.write(text);
            written += text;
        }
        ASSERT_TRUE(report.flush());
        EXPECT_TRUE(out.text() == written) << "pieces of " << piece;
        ASSERT_FALSE(out.calls().empty());
        // Each call a buffer's worth, short of it by less than a piece.
        const std::size_t leastBlock = Capacity - piece + 1;
        for (std::size_t k = 0; k < out.calls().size(); ++k) {
            EXPECT_LE(out.calls()[k], Capacity) << "pieces of " << piece << ", call " << k;
            if (k + 1 < out.calls().size()) {
                EXPECT_GE(out.calls()[k], leastBlock) << "pieces of " << piece << ", call " << k;
            }
        }
        EXPECT_LE(out.calls().size(), written.size() / leastBlock + 1) << "pieces of " << piece;
    }
}

struct ReserveCase {
    const char* name;
    std::size_t before;  // bytes written first
    std::size_t room;    // asked of reserve
    std::size_t used;    // then committed
};

void PrintTo(const ReserveCase& c, std::ostream* os) { *os << c.name; }

class OutputStreamReserve : public testing::TestWithParam<ReserveCase> {};

TEST_P(OutputStreamReserve, GivesRoomInsideTheBuffer) {
    const ReserveCase& c = GetParam();
    RecordingFile out;
    OutputStream report(out.file());
    // On an empty stream the room starts where the buffer does.
    const char* bufferStart = report.reserve(0);
    std::string before = pieceText(c.before, 0);
    report.write(before);

    char* room = report.reserve(c.room);
    ASSERT_GE(room, bufferStart);
    ASSERT_LE(room + c.room, bufferStart + Capacity) << "the room runs past the buffer's end";
    std::string filled = pieceText(c.room, 1);
    std::copy(filled.begin(), filled.end(), room);
    report.commit(c.used);
    report.write("end");

    ASSERT_TRUE(report.flush());
    EXPECT_TRUE(out.text() == before + filled.substr(0, c.used) + "end");
}

INSTANTIATE_TEST_SUITE_P(Edges, OutputStreamReserve,
                         testing::Values(ReserveCase{"WholeBufferWhenEmpty", 0, Capacity, Capacity},
                                         ReserveCase{"WholeBufferAfterOneByte", 1, Capacity, Capacity},
                                         ReserveCase{"ExactlyTheRoomLeft", Capacity - 32, 32, 32},
                                         ReserveCase{"OneByteMoreThanLeft", Capacity - 31, 32, 32},
                                         ReserveCase{"LessUsedThanReserved", Capacity - 31, 32, 7},
                                         ReserveCase{"LastByte", Capacity - 1, 1, 1},
                                         ReserveCase{"AfterAFullBuffer", Capacity, 1, 1},
                                         ReserveCase{"NothingUsed", Capacity - 3, 32, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// printf's "%*d" for unsigned values, written anywhere in the buffer,
// including across its end.
TEST(OutputStreamNumbers, MatchPrintfInEveryWidthAndAcrossTheBufferEnd) {
    const std::uint64_t values[] = {
        0, 7, 9, 10, 99, 100, 12345, 99999, 100000, 4294967296, std::numeric_limits<std::uint64_t>::max()};
    const int widths[] = {0, 1, 5, 6, 20, 25};
    const std::size_t befores[] = {0, Capacity - 1, Capacity - 2, Capacity - 10, Capacity - 19};
    for (std::size_t before : befores) {
        for (std::uint64_t value : values) {
            for (int width : widths) {
                RecordingFile out;
                OutputStream report(out.file());
                std::string prefix = pieceText(before, 0);
                report.write(prefix);
                report.writeNumber(value, width);
                ASSERT_TRUE(report.flush());
                char expected[64];
                std::snprintf(expected, sizeof expected, "%*" PRIu64, width, value);
                ASSERT_EQ(out.text().size(), before + std::string(expected).size());
                EXPECT_EQ(out.text().substr(before), expected)
                    << value << " in " << width << " columns after " << before << " bytes";
            }
        }
    }
}

struct RefusalCase {
    const char* name;
    std::vector<std::size_t> pieces;
    std::size_t refusedCall;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class OutputStreamRefusal : public testing::TestWithParam<RefusalCase> {};

// The file refuses one call and would take the next: the stream must stop at
// the refusal all the same, since the report already has a hole in it.
TEST_P(OutputStreamRefusal, IsRememberedAndNothingFollowsIt) {
    const RefusalCase& c = GetParam();
    RecordingFile out(c.refusedCall);
    OutputStream report(out.file());
    std::string written;
    for (std::size_t k = 0; k < c.pieces.size(); ++k) {
        EXPECT_EQ(report.failed(), out.calls().size() > c.refusedCall) << "before piece " << k;
        std::string piece = pieceText(c.pieces[k], k);
        report.write(piece);
        written += piece;
    }
    EXPECT_FALSE(report.flush());
    EXPECT_TRUE(report.failed());
    ASSERT_EQ(out.calls().size(), c.refusedCall + 1);

    // The calls before the refusal were taken whole.
    std::size_t taken = 0;
    for (std::size_t k = 0; k < c.refusedCall; ++k) taken += out.calls()[k];
    EXPECT_TRUE(out.text() == written.substr(0, taken));

    // Whatever is written from then on, nothing reaches the file.
    report.write(pieceText(3 * Capacity, 9));
    for (int k = 0; k < 100; ++k) report.put('x');
    report.writeNumber(12345, 10);
    std::copy_n("abc", 3, report.reserve(3));
    report.commit(3);
    EXPECT_FALSE(report.flush());
    EXPECT_FALSE(report.flush());
    EXPECT_TRUE(report.failed());
    EXPECT_EQ(out.calls().size(), c.refusedCall + 1);
    EXPECT_EQ(out.text().size(), taken);
}

INSTANTIATE_TEST_SUITE_P(Files, OutputStreamRefusal,
                         testing::Values(RefusalCase{"FirstBlock", {Capacity, 1, 100, Capacity}, 0},
                                         RefusalCase{"SecondBlock", {Capacity, Capacity, Capacity, 5}, 1},
                                         RefusalCase{"WriteOverCapacity", {10, 3 * Capacity, 10}, 1},
                                         RefusalCase{"FinalFlush", {10, 20}, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// Ten megabytes through the listing and the report's buffer, the counted
// characters spread thin or packed: the report must be the plain reference
// listing, byte for byte.
struct LongTextCase {
    const char* name;
    char counted;
    std::size_t every;  // one counted character in this many bytes
};

void PrintTo(const LongTextCase& c, std::ostream* os) { *os << c.name; }

class OutputStreamLongTexts : public testing::TestWithParam<LongTextCase> {};

TEST_P(OutputStreamLongTexts, GiveTheReferenceListing) {
    const LongTextCase& c = GetParam();
    static const char Uncounted[] = " \n\t_;\x80\xff\r";
    std::string text(10 * 1000 * 1000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = i % c.every == c.every - 1 ? c.counted : Uncounted[i % (sizeof Uncounted - 1)];

    test::ReferenceListing expected = test::referenceListing(text);
    test::Analysis result = test::analyse(text, false);
    EXPECT_EQ(result.end, exam::ListingEnd::TextEnded);
    ASSERT_EQ(result.report.size(), expected.text.size());
    EXPECT_TRUE(result.report == expected.text) << test::firstDifference(expected.text, result.report);
    EXPECT_EQ(result.slots, expected.slots);
    for (char required : RequiredSet) {
        auto folded = static_cast<unsigned char>(required);
        EXPECT_EQ(result.tallies.isPresent(folded), expected.counts[folded] != 0) << required;
    }
    EXPECT_TRUE(result.tallies.isPresent(foldByte(static_cast<unsigned char>(c.counted))));
}

INSTANTIATE_TEST_SUITE_P(Listings, OutputStreamLongTexts,
                         testing::Values(LongTextCase{"OneLetterIn200Bytes", 'e', 200},
                                         LongTextCase{"OneDigitIn200Bytes", '7', 200},
                                         LongTextCase{"EveryByteALetter", 'e', 1}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace plor
