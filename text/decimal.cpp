// Two-decimal quotients, in integers.
#include "text/decimal.hpp"

namespace plor {

DecimalText formatHundredths(std::uint64_t numerator, std::uint64_t denominator) {
    // The whole part, then the remainder in hundredths, rounded half up. The
    // remainder is below the denominator, so its hundredths are computed
    // without overflow as long as 200 times the denominator fits.
    std::uint64_t whole = numerator / denominator;
    const std::uint64_t remainder = numerator % denominator;
    std::uint64_t hundredths = (remainder * 200 + denominator) / (2 * denominator);
    if (hundredths == 100) {
        ++whole;
        hundredths = 0;
    }
    DecimalText decimal{};
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (count > 0) decimal.text[decimal.size++] = digits[--count];
    decimal.text[decimal.size++] = '.';
    decimal.text[decimal.size++] = static_cast<char>('0' + hundredths / 10);
    decimal.text[decimal.size++] = static_cast<char>('0' + hundredths % 10);
    return decimal;
}

void writeDecimal(OutputStream& out, const DecimalText& decimal, std::size_t width) {
    for (std::size_t pad = decimal.size; pad < width; ++pad) out.put(' ');
    out.write(decimal.view());
}

}  // namespace plor
