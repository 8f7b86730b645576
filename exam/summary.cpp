// The summary. At five slots to the word, a test sent at 5, 13 and 20 words
// per minute goes out at 25, 65 and 100 slots a minute.
#include "exam/summary.hpp"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace plor {
namespace {

constexpr std::string_view AllPresent = "All required characters are contained in this test.\n";
constexpr std::string_view PresentHead = "The following characters are in this test:\n";
constexpr std::string_view AbsentHead = "The following characters are not in this test:\n";

struct SendingSpeed {
    int slotsPerMinute;
    std::string_view label;  // the rest of the line after the minutes
};

constexpr SendingSpeed Speeds[] = {
    {25, " minutes at  5 wpm.\n"},
    {65, " minutes at 13 wpm.\n"},
    {100, " minutes at 20 wpm.\n"},
};

// One line of the required characters whose presence is `present`, each
// followed by a space.
void writeCharacterList(const TallyTable& tallies, bool present, ReportStream& report) {
    for (char c : RequiredSet) {
        if (tallies.isPresent(static_cast<unsigned char>(c)) != present) continue;
        report.put(c);
        report.put(' ');
    }
    report.write("\n");
}

void writeVerdict(const TallyTable& tallies, ReportStream& report) {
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

void writeLengthAndDurations(SlotCount slots, ReportStream& report) {
    report.write("\n");
    report.write("This test contains ");
    report.writeNumber(static_cast<std::uint64_t>(slots), 5);
    report.write(" characters\n");
    report.write("\n");
    for (const SendingSpeed& speed : Speeds) {
        MinutesText minutes = formatMinutes(slots, speed.slotsPerMinute);
        report.write("This test lasts ");
        for (auto pad = minutes.size; pad < 8; ++pad) report.put(' ');
        report.write(minutes.view());
        report.write(speed.label);
    }
}

}  // namespace

MinutesText formatMinutes(SlotCount slots, int slotsPerMinute) {
    // Whole minutes, then the remainder in hundredths, rounded half up; the
    // remainder is below the divisor, so nothing here can overflow.
    auto count = static_cast<std::uint64_t>(slots);
    auto divisor = static_cast<std::uint64_t>(slotsPerMinute);
    std::uint64_t whole = count / divisor;
    std::uint64_t hundredths = (count % divisor * 200 + divisor) / (2 * divisor);
    if (hundredths == 100) {
        ++whole;
        hundredths = 0;
    }
    MinutesText minutes{};
    int size = std::snprintf(minutes.text, sizeof minutes.text, "%llu.%02llu",
                             static_cast<unsigned long long>(whole),
                             static_cast<unsigned long long>(hundredths));
    minutes.size = static_cast<std::size_t>(size);
    return minutes;
}

void writeSummary(const TallyTable& tallies, SlotCount slots, ReportStream& report) {
    writeVerdict(tallies, report);
    writeLengthAndDurations(slots, report);
}

}  // namespace plor
