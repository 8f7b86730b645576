// The report head: a fixed banner, kept as it always was so that scripts
// that look for it keep working, and a ruler over the 25 slots of a row.
#include "text/report_head.hpp"

#include <cstdint>
#include <string_view>

namespace plor {
namespace {

constexpr std::string_view Banner = "- ORSENTIK ver 2.0,  04/15/89 -\n";
constexpr std::string_view Ruler = "      ....5...10...15...20...25\n";

}  // namespace

void writeReportHead(OutputStream& report) {
    report.write(Banner);
    report.write("\n");
    report.write(Ruler);
}

void writeRowPrefix(OutputStream& report, SlotCount firstSlot) {
    report.writeNumber(static_cast<std::uint64_t>(firstSlot), 5);
    report.put(' ');
}

}  // namespace plor
