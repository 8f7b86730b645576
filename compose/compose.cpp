// The composer's outer loop: QSOs are drawn from the seed until one has the
// length asked for and every required character, then the quiz is drawn
// from the facts it gives.
#include "compose/compose.hpp"

#include "text/sent_text.hpp"

namespace plor::compose {
namespace {

constexpr int MaxDraws = 1'000'000;

bool holdsRequiredSet(std::string_view text) {
    TallyTable tallies;
    for (char c : text) tallies.add(foldByte(static_cast<unsigned char>(c)));
    return tallies.holdsRequiredSet();
}

// The two calls, then eight more facts drawn from the rest, in the order
// the text gives them.
std::vector<Fact> drawQuiz(Random& random, std::vector<Fact> facts) {
    std::vector<std::size_t> others;
    for (std::size_t at = 2; at < facts.size(); ++at) others.push_back(at);
    random.shuffle(others);
    std::vector<bool> asked(facts.size(), false);
    asked[0] = asked[1] = true;
    for (std::size_t at = 0; at + 2 < QuizQuestions && at < others.size(); ++at)
        asked[others[at]] = true;
    std::vector<Fact> quiz;
    for (std::size_t at = 0; at < facts.size(); ++at)
        if (asked[at]) quiz.push_back(std::move(facts[at]));
    return quiz;
}

}  // namespace

std::optional<ComposedExam> composeExam(const ComposeSettings& settings) {
    if (settings.minutes < minMinutes(settings.speed)) return std::nullopt;
    const SlotCount least = lengthInSlots(settings.speed, settings.minutes);
    Random random(settings.seed);
    // A draw fails when its words cannot make the length, or leave out a
    // character; each takes some microseconds, and at the shortest length,
    // 120 slots, one in some hundreds succeeds (at most 33 ms a seed over
    // 2000 seeds). The bound only keeps a fault from hanging the run.
    for (int drawn = 0; drawn < MaxDraws; ++drawn) {
        std::optional<Qso> qso = writeQso(random, least, least + MaxOver);
        if (!qso || !holdsRequiredSet(qso->text)) continue;
        ComposedExam exam;
        exam.slots = qso->slots;
        exam.quiz = drawQuiz(random, std::move(qso->facts));
        exam.text = std::move(qso->text);
        return exam;
    }
    return std::nullopt;
}

void writeExamText(const ComposedExam& exam, OutputStream& out) { out.write(exam.text); }

void writeQuiz(const ComposedExam& exam, OutputStream& out) {
    out.write("Questions\n");
    std::uint64_t number = 0;
    for (const Fact& fact : exam.quiz) {
        out.writeNumber(++number, 0);
        out.write(". ");
        out.write(fact.question);
        out.write(" ____\n");
    }
    out.write("Answers\n");
    number = 0;
    for (const Fact& fact : exam.quiz) {
        out.writeNumber(++number, 0);
        out.write(". ");
        out.write(fact.answer);
        out.put('\n');
    }
}

}  // namespace plor::compose
