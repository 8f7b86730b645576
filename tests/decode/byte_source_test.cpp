// The byte sources the readers take an input from: a pipe keeps its head to
// be read again and its last bytes to be looked at, goes forward by reading
// and refuses to go back past its head; a file is read from where its
// stream stood, anywhere, its length from there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "decode/byte_source.hpp"

namespace plor::decode {
namespace {

std::vector<unsigned char> patterned(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<unsigned char>((at * 131 + at / 251) & 0xFF);
    return bytes;
}

std::vector<unsigned char> readOf(ByteSource& source, std::size_t count) {
    std::vector<unsigned char> got(count);
    got.resize(source.read(got.data(), count));
    return got;
}

std::vector<unsigned char> slice(const std::vector<unsigned char>& bytes, std::size_t from, std::size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

TEST(StreamBytes, APipeIsReadAgainInItsHeadAndForwardPastIt) {
    const std::vector<unsigned char> bytes = patterned(3 * HeadBytes);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size(); at += 5000)
            if (write(ends[1], bytes.data() + at, std::min<std::size_t>(5000, bytes.size() - at)) < 0) break;
        close(ends[1]);
    });
    std::FILE* file = fdopen(ends[0], "rb");
    ASSERT_NE(file, nullptr);
    {
        StreamBytes source(file);
        EXPECT_FALSE(source.length());
        const Bytes head = source.head(1000);
        ASSERT_EQ(head.size, 1000U);
        EXPECT_EQ(std::vector<unsigned char>(head.data, head.data + head.size), slice(bytes, 0, 1000));
        EXPECT_EQ(source.position(), 0U);
        EXPECT_EQ(readOf(source, 700), slice(bytes, 0, 700));
        // Back inside the head, then on across its end into the stream.
        ASSERT_TRUE(source.seek(100));
        EXPECT_EQ(readOf(source, 2000), slice(bytes, 100, 2000));
        // Forward by reading what lies between.
        ASSERT_TRUE(source.seek(HeadBytes + 12345));
        EXPECT_EQ(readOf(source, 10), slice(bytes, HeadBytes + 12345, 10));
        // Past the head, the start is gone.
        EXPECT_FALSE(source.seek(0));
        const std::vector<unsigned char> rest = readOf(source, bytes.size());
        EXPECT_EQ(rest.size(), bytes.size() - (HeadBytes + 12355));
        EXPECT_FALSE(source.failed());
        const Bytes last = source.lastBytes(LastBytesKept);
        ASSERT_EQ(last.size, LastBytesKept);
        EXPECT_EQ(std::vector<unsigned char>(last.data, last.data + last.size),
                  slice(bytes, bytes.size() - LastBytesKept, LastBytesKept));
    }
    writer.join();
    std::fclose(file);
}

TEST(StreamBytes, AFileIsReadFromWhereItsStreamStood) {
    const std::vector<unsigned char> bytes = patterned(100000);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fseek(file, 5000, SEEK_SET), 0);
    StreamBytes source(file);
    EXPECT_EQ(source.length(), std::optional<std::uint64_t>(95000));
    const Bytes head = source.head(16);
    EXPECT_EQ(std::vector<unsigned char>(head.data, head.data + head.size), slice(bytes, 5000, 16));
    ASSERT_TRUE(source.seek(90000));
    EXPECT_EQ(readOf(source, 10000), slice(bytes, 95000, 5000));
    ASSERT_TRUE(source.seek(10));
    EXPECT_EQ(readOf(source, 20), slice(bytes, 5010, 20));
    const Bytes last = source.lastBytes(300);
    EXPECT_EQ(std::vector<unsigned char>(last.data, last.data + last.size), slice(bytes, 100000 - 300, 300));
    std::fclose(file);
}

TEST(MemoryBytes, GoesAnywhereInItsBytesAndNoFurther) {
    const std::vector<unsigned char> bytes = patterned(1000);
    MemoryBytes source(bytes);
    EXPECT_EQ(source.length(), std::optional<std::uint64_t>(1000));
    ASSERT_TRUE(source.seek(990));
    EXPECT_EQ(readOf(source, 100), slice(bytes, 990, 10));
    EXPECT_TRUE(source.seek(1000));
    EXPECT_FALSE(source.seek(1001));
    EXPECT_EQ(source.position(), 1000U);
}

}  // namespace
}  // namespace plor::decode
