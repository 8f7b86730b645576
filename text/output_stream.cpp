// Block writes to the report file, with the first failure remembered.
#include "text/output_stream.hpp"

namespace plor {

void OutputStream::writeNumber(std::uint64_t value, int width) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int pad = width - static_cast<int>(end - p); pad > 0; --pad) put(' ');
    write(p, static_cast<std::size_t>(end - p));
}

bool OutputStream::flush() {
    drain();
    return !failed_;
}

void OutputStream::drain() {
    writeThrough(buffer_, used_);
    used_ = 0;
}

void OutputStream::writeThrough(const char* text, std::size_t size) {
    // After a failure nothing more is written: the report is already lost,
    // and a device such as a full disk would only fail again.
    if (failed_ || size == 0) return;
    if (std::fwrite(text, 1, size, file_) != size) failed_ = true;
}

}  // namespace plor
