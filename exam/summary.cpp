// The summary. At five slots to the word, a test sent at 5, 13 and 20 words
// per minute goes out at 25, 65 and 100 slots a minute; the minutes are the
// exact quotients, rounded to two decimals.
#include "exam/summary.hpp"

#include "text/decimal.hpp"

#include <cstdint>
#include <string_view>

namespace plor::exam {
namespace {

constexpr std::string_view AllPresent = "All required characters are contained in this test.\n";
constexpr std::string_view PresentHead = "The following characters are in this test:\n";
constexpr std::string_view AbsentHead = "The following characters are not in this test:\n";

// One line of the required characters whose presence is `present`, each
// followed by a space.
void writeCharacterList(const TallyTable& tallies, bool present, OutputStream& report) {
    for (char c : RequiredSet) {
        if (tallies.isPresent(static_cast<unsigned char>(c)) != present) continue;
        report.put(c);
        report.put(' ');
    }
    report.write("\n");
}

void writeVerdict(const TallyTable& tallies, OutputStream& report) {
    report.write("\n");
    report.write("\n");
    if (tallies.holdsRequiredSet()) {
        report.write(AllPresent);
        return;
    }
    report.write(PresentHead);
    writeCharacterList(tallies, true, report);
    report.write(AbsentHead);
    writeCharacterList(tallies, false, report);
}

void writeLengthAndDurations(SlotCount slots, OutputStream& report) {
    report.write("\n");
    report.write("This test contains ");
    report.writeNumber(static_cast<std::uint64_t>(slots), 5);
    report.write(" characters\n");
    report.write("\n");
    for (int wpm : ReportedSpeeds) {
        report.write("This test lasts ");
        writeDecimal(
            report,
            formatHundredths(static_cast<std::uint64_t>(slots), static_cast<std::uint64_t>(slotsPerMinute(wpm))), 8);
        report.write(" minutes at ");
        report.writeNumber(static_cast<std::uint64_t>(wpm), 2);
        report.write(" wpm.\n");
    }
}

}  // namespace

void writeSummary(const TallyTable& tallies, SlotCount slots, OutputStream& report) {
    writeVerdict(tallies, report);
    writeLengthAndDurations(slots, report);
}

}  // namespace plor::exam
