// The composer's outer loop: QSOs are drawn until one has the length asked
// for and every required character, then the quiz is drawn from the facts
// it gives; and the examiner's key.
#include "compose/compose.hpp"

#include <algorithm>

#include "compose/heard_length.hpp"
#include "compose/required_characters.hpp"
#include "text/decimal.hpp"
#include "text/report_head.hpp"
#include "text/sent_text.hpp"

namespace plor::compose {
namespace {

constexpr int MaxDraws = 1'000'000;

// How far, in hundredths, the recording may be from the minutes asked: two
// where the goal is three, so that rounding the minutes told never shows
// more.
constexpr std::uint64_t HeardToleranceHundredths = 2;

// True when `heard` is within the tolerance of `asked` ticks.
bool heardFits(std::uint64_t heard, std::uint64_t asked) {
    const std::uint64_t off = heard > asked ? heard - asked : asked - heard;
    return off * 100 <= asked * HeardToleranceHundredths;
}

// The stream of chance of an exam: the seed, the speed and the minutes
// together, each through splitmix64, so that one seed at two speeds or two
// lengths draws as two seeds do.
Random randomOf(const ComposeSettings& settings) {
    Random mixer(settings.seed);
    const std::uint64_t seeded = mixer.next();
    Random speed(seeded ^ static_cast<std::uint64_t>(settings.speed));
    const std::uint64_t sped = speed.next();
    Random minutes(sped ^ static_cast<std::uint64_t>(settings.minutes));
    return Random(minutes.next());
}

// The two calls, then eight more facts drawn from the rest, in the order
// the text gives them: half of them, where the text has so many, from the
// overs after the two that open it, so that a long text is asked about
// from end to end. Fewer than ten facts with one answer each leave the
// draw to be made again.
std::optional<std::vector<Fact>> drawQuiz(Random& random, std::vector<Fact> facts) {
    if (facts.size() < QuizQuestions || facts[0].kind != "call" || facts[1].kind != "call") return std::nullopt;
    constexpr std::size_t OpeningOvers = 2;
    std::vector<std::size_t> opening, later;
    for (std::size_t at = 2; at < facts.size(); ++at) (facts[at].over > OpeningOvers ? later : opening).push_back(at);
    random.shuffle(opening);
    random.shuffle(later);
    const std::size_t others = QuizQuestions - 2;
    std::size_t fromLater = std::min(later.size(), others / 2);
    if (opening.size() < others - fromLater) fromLater = others - opening.size();
    std::vector<bool> asked(facts.size(), false);
    asked[0] = asked[1] = true;
    for (std::size_t at = 0; at < fromLater; ++at) asked[later[at]] = true;
    for (std::size_t at = 0; at < others - fromLater; ++at) asked[opening[at]] = true;
    std::vector<Fact> quiz;
    for (std::size_t at = 0; at < facts.size(); ++at)
        if (asked[at]) quiz.push_back(std::move(facts[at]));
    return quiz;
}

void writeNumbered(OutputStream& out, std::size_t number, const std::string& text) {
    for (const std::string& line : hangingLines(std::to_string(number) + ". ", text, LineWidth)) {
        out.write(line);
        out.put('\n');
    }
}

// The test as the report lists it: each sent character, a `_` after each
// that takes two slots, in rows of 25 under the ruler.
void writeRows(const ComposedExam& exam, OutputStream& out) {
    SentText sent;
    if (!sent.add(exam.text)) return;
    out.write("      ....5...10...15...20...25\n");
    // A row is begun at every 25th slot, the last one too, as the report
    // begins it.
    SlotCount slot = 0;
    writeRowPrefix(out, slot);
    for (char c : sent.characters()) {
        const int width = sentWidth(static_cast<unsigned char>(c));
        for (int part = 0; part < width; ++part) {
            out.put(part == 0 ? c : Filler);
            if (++slot % RowLength != 0) continue;
            out.put('\n');
            writeRowPrefix(out, slot);
        }
    }
    out.put('\n');
}

}  // namespace

std::optional<ComposedExam> composeExam(const ComposeSettings& settings) {
    if (settings.minutes < minMinutes(settings.speed)) return std::nullopt;
    // The slots a text is drawn to start at 5 x S x M, the report's length,
    // and follow what each text drawn is heard to last: a text's heard
    // length over its slots depends on its characters and its spaces, and
    // at 5 wpm on the Farnsworth spacing.
    SlotCount least = lengthInSlots(settings.speed, settings.minutes);
    const std::uint64_t asked =
        static_cast<std::uint64_t>(settings.minutes) * heardLength(SentText(), settings.speed).ticksPerMinute;
    Random random = randomOf(settings);
    // The month is drawn first, and then kept whether given or not, so that
    // the month drawn, given, gives the same text.
    const int drawnMonth = random.between(1, 12);
    ComposedExam exam;
    exam.settings = settings;
    exam.settings.month = settings.month >= 1 && settings.month <= 12 ? settings.month : drawnMonth;
    // A draw fails when its words cannot make the length, leave out a
    // character, or answer fewer than ten questions once; each takes some
    // microseconds. The bound only keeps a fault from hanging the run.
    for (int drawn = 0; drawn < MaxDraws; ++drawn) {
        std::optional<Qso> qso = drawQso(random, least, least + MaxOver, exam.settings.month);
        if (!qso || !sentTallies(qso->text).holdsRequiredSet()) continue;
        SentText sent;
        if (!sent.add(qso->text)) continue;
        const HeardLength heard = heardLength(sent, settings.speed);
        if (!heardFits(heard.ticks, asked)) {
            const SlotCount scaled = static_cast<SlotCount>(
                (static_cast<std::uint64_t>(qso->slots) * asked + heard.ticks / 2) / heard.ticks);
            least = scaled > MinSlots ? scaled : MinSlots;
            continue;
        }
        std::optional<std::vector<Fact>> quiz = drawQuiz(random, qso->facts);
        if (!quiz) continue;
        exam.facts = std::move(qso->facts);
        exam.overs = std::move(qso->overs);
        exam.slots = qso->slots;
        exam.heardMinutes = heardMinutes(heard);
        exam.quiz = std::move(*quiz);
        exam.text = std::move(qso->text);
        return exam;
    }
    return std::nullopt;
}

void writeExamText(const ComposedExam& exam, OutputStream& out) { out.write(exam.text); }

std::string examHead(const ComposedExam& exam) {
    const ComposeSettings& s = exam.settings;
    return "Exam " + std::to_string(s.seed) + ": " + std::to_string(s.speed) + " wpm, " +
           std::string(exam.heardMinutes.view()) + " minutes as recorded, " + std::to_string(exam.slots) + " slots";
}

void writeKey(const ComposedExam& exam, OutputStream& out) {
    out.write("Key to exam " + std::to_string(exam.settings.seed) + "\n" + examHead(exam) + "\n\n");
    writeRows(exam, out);
    out.write("\nQuestions\n");
    std::size_t number = 0;
    for (const Fact& fact : exam.quiz) writeNumbered(out, ++number, fact.question);
    out.write("\nAnswers\n");
    number = 0;
    for (const Fact& fact : exam.quiz) {
        out.writeNumber(++number, 0);
        out.write(". ");
        out.write(fact.answer);
        for (const std::string& form : acceptedForms(fact)) out.write(" | " + form);
        out.put('\n');
    }
}

std::vector<std::string> acceptedForms(const Fact& fact) {
    const std::string& answer = fact.answer;
    std::vector<std::string> forms;
    const auto ends = [&answer](std::string_view end) {
        return answer.size() > end.size() && answer.compare(answer.size() - end.size(), end.size(), end) == 0;
    };
    if (fact.kind == "call" || fact.kind == "club" || fact.kind == "relative") {
        for (std::string_view mark : {"/P", "/M", "/MM", "/QRP"})
            if (ends(mark)) forms.push_back(answer.substr(0, answer.size() - mark.size()));
    } else if (fact.kind == "qth") {
        // The town: after OF in an offset, before the comma of its region.
        const std::size_t of = answer.find(" OF ");
        std::string town = of == std::string::npos ? answer : answer.substr(of + 4);
        town = town.substr(0, town.find(','));
        if (town != answer) forms.push_back(town);
    } else if (fact.kind == "price") {
        if (answer[0] == '$')
            forms.push_back(answer.substr(1));
        else if (answer.find(' ') != std::string::npos)
            forms.push_back(answer.substr(0, answer.find(' ')));
    }
    return forms;
}

std::vector<std::string> hangingLines(const std::string& first, const std::string& text, std::size_t width) {
    std::vector<std::string> lines(1, first);
    const std::string indent(first.size(), ' ');
    std::size_t at = 0;
    bool fresh = true;
    while (at < text.size()) {
        std::size_t space = text.find(' ', at);
        if (space == std::string::npos) space = text.size();
        const std::string word = text.substr(at, space - at);
        if (!fresh && lines.back().size() + 1 + word.size() > width) {
            lines.push_back(indent);
            fresh = true;
        }
        if (!fresh) lines.back() += ' ';
        lines.back() += word;
        fresh = false;
        at = space + 1;
    }
    return lines;
}

}  // namespace plor::compose
