// The grading's steps, and the progress of a long grading on a terminal.
#include "app/grade_job.hpp"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <new>
#include <memory>
#include <string_view>

#include "app/copy_kind.hpp"
#include "decode/decode_input.hpp"
#include "grade/copy_prosigns.hpp"
#include "grade/grading_report.hpp"
#include "grade/sending_report.hpp"
#include "text/shown_text.hpp"
#include "text/unsent_notes.hpp"

namespace plor {
namespace {

// Shows on standard error, once a grading has taken a second, how much of
// its alignment is done, and clears the line at the end. Only on a terminal:
// elsewhere standard error keeps only the messages.
class TerminalProgress final : public grade::AlignmentProgress {
public:
    explicit TerminalProgress(const char* name) : name_(name), start_(Clock::now()), shown_(isTerminal(stderr)) {}
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // The line is cleared with spaces, which every terminal has.
    ~TerminalProgress() override {
        if (width_ > 0) std::fprintf(stderr, "\r%*s\r", width_, "");
    }

    void tell(std::int64_t done, std::int64_t total) override {
        if (!shown_) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        width_ =
            std::fprintf(stderr, "\rgrading %s: %3d%%", showName(name_).c_str(), static_cast<int>(done * 100 / total));
        std::fflush(stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    const char* name_;
    Clock::time_point start_;
    Clock::time_point last_{};
    bool shown_;
    int width_ = 0;
};

// Why a text that was read could not be graded, for its message.
const char* whyNotGraded(TextEnd end) {
    return end == TextEnd::TooLong ? status::TooManyToGrade : status::TooLargeToHold;
}

// The quiz's key is the grading's own input, told in the messages' style.
constexpr const char* OpenKey = "open key file";
constexpr const char* ReadKey = "read key file";
constexpr const char* NoAnswersInKey = "It has no Answers block of numbered answers.";

// Reads a candidate's page (or the key) whole into `page`, its last line
// taken at the end.
TextEnd readPage(std::FILE* file, const char* name, bool unsent, grade::CandidatePage& page, bool& noted) {
    TextEnd end = readWhole(file, name, unsent, page, noted);
    if (end == TextEnd::Read && !page.finish()) end = TextEnd::TooLong;
    return end;
}

// Takes a copy as it is read. Its first block tells its kind: a written page
// goes on into the candidate's page, and past the notes on what it does not
// send; a recording or a key log is held whole, as bytes, for the decoder.
class CopyKeeper {
public:
    CopyKeeper(const char* name, grade::CandidatePage& page, std::vector<unsigned char>& keyed, bool unsent)
        : name_(name), page_(page), keyed_(keyed) {
        if (!unsent) return;
        notes_.emplace(stderr, name);
        // A written zero is graded as 0, so it is sent.
        notes_->takeAsSent(grade::WrittenZeros, std::size(grade::WrittenZeros));
    }

    bool add(const unsigned char* bytes, std::size_t size) {
        if (!decided_) decide(bytes, size);
        if (keyedCopy_) {
            if (keyed_.size() + size > MaxKeyedCopyBytes) return false;
            keyed_.insert(keyed_.end(), bytes, bytes + size);
            return true;
        }
        if (notes_) notes_->see(bytes, size);
        return page_.add(bytes, size);
    }

    bool keyed() {
        if (!decided_) decide(nullptr, 0);
        return keyedCopy_;
    }

    /// Whether every note was written.
    bool finishNotes() { return !notes_ || (keyedCopy_ ? true : notes_->finish()); }

private:
    void decide(const unsigned char* bytes, std::size_t size) {
        decided_ = true;
        if (size == 0) {
            keyedCopy_ = copyKindOf(name_, {}) != CopyKind::Written;
            return;
        }
        const std::string_view head(reinterpret_cast<const char*>(bytes), std::min(size, CopyHeadBytes));
        keyedCopy_ = copyKindOf(name_, head) != CopyKind::Written;
    }

    const char* name_;
    grade::CandidatePage& page_;
    std::vector<unsigned char>& keyed_;
    std::optional<UnsentNotes> notes_;
    bool decided_ = false;
    bool keyedCopy_ = false;
};

// What the decoder found, as the sending test grades it: each character
// with its elements as called (one too near the boundary between a dit and
// a dah to call is left uncalled), the gaps in the units followed there.
grade::KeyedCopy keyedCopyOf(const decode::Decoding& decoding) {
    grade::KeyedCopy copy;
    copy.unitSeconds = decoding.timing.unitSeconds;
    if (!decoding.found) return copy;
    for (std::size_t at = 0; at < decoding.characters.size(); ++at) {
        const decode::Character& decoded = decoding.characters[at];
        grade::KeyedCharacter character;
        character.text = decoded.text;
        character.startSeconds = decoded.start;
        character.endSeconds = decoded.end;
        const std::size_t first = decoded.firstElement;
        for (std::size_t element = first; element < first + decoded.elementCount; ++element) {
            const decode::Element& called = decoding.elements[element];
            const grade::KeyedKind kind = called.call == decode::Call::Dit   ? grade::KeyedKind::Dit
                                          : called.call == decode::Call::Dah ? grade::KeyedKind::Dah
                                                                             : grade::KeyedKind::Unclear;
            character.elements.push_back({kind, called.units});
            if (element > first) character.elementGaps.push_back(decoding.gaps[element - 1].units);
        }
        if (at > 0 && first > 0) {
            character.gapBefore = decoded.wordBefore ? grade::KeyedGap::Word : grade::KeyedGap::Character;
            character.gapUnits = decoding.gaps[first - 1].units;
        }
        copy.characters.push_back(std::move(character));
    }
    return copy;
}

// Why a keyed copy's input cannot be decoded, in the decoder's words.
std::string whyNotDecoded(const decode::DecodeInput& input) {
    using decode::InputProblem;
    switch (input.problem) {
        case InputProblem::None: break;
        case InputProblem::NotAudio: return status::NotAudio;
        case InputProblem::BadKeyLog: return status::badKeyLogLine(input.badLine, input.keyLogFault);
        case InputProblem::TooLong: return status::TooLongToDecode;
        case InputProblem::RateTooLow: return status::RateTooLowToDecode;
        case InputProblem::NoAudioReader: return status::NoAudioReader;
        case InputProblem::AudioNotBuilt: return status::AudioNotBuilt;
        case InputProblem::ReadFailed: return status::UnreadableCopy;
    }
    return {};
}

constexpr const char* TooLongToGradeAsSent = "Its sending and the test are too long to align, element by element.";

}  // namespace

std::optional<std::string> GradeJob::readCopy(std::FILE* file, const char* name, TextEnd& end) {
    page_ = grade::CandidatePage(grade::MaxGradedCharacters);
    sending_.reset();
    std::vector<unsigned char> bytes;
    CopyKeeper keeper(name, page_, bytes, command_.unsent);
    end = readWhole(file, name, false, keeper, noted_);
    noted_ = keeper.finishNotes() && noted_;
    if (end != TextEnd::Read) return std::nullopt;
    if (!keeper.keyed()) {
        if (!page_.finish()) end = TextEnd::TooLong;
        return std::nullopt;
    }
    const decode::DecodeInput input = decode::readDecodeInput(bytes);
    bytes = std::vector<unsigned char>();
    if (input.problem != decode::InputProblem::None) return whyNotDecoded(input);
    // A recording that holds no Morse is a sending of nothing: every
    // character of the test is missed.
    std::optional<grade::SendingGrading> sending =
        grade::gradeSending(test_, keyedCopyOf(decode::decodeInput(input, std::nullopt)));
    if (!sending) return std::string(TooLongToGradeAsSent);
    sentCopy_ = SentText(grade::MaxGradedCharacters);
    if (!sentCopy_.add(sending->copy)) return std::string(status::TooManyToGrade);
    sending_ = std::move(sending);
    return std::nullopt;
}

void GradeJob::gradeCopyRead(const char* name) {
    if (!sending_) return gradePage(name);
    TerminalProgress progress(name);
    grading_ = grade::gradeSentCopy(test_, sentCopy_, *sending_, &progress);
}

grade::SessionCopy::Figures GradeJob::figures() const {
    if (sending_) return grade::sentFiguresOf(grading_, *sending_, command_.grading);
    return grade::figuresOf(grading_, command_.grading);
}

void GradeJob::writeGrading(OutputStream& out) const {
    if (sending_) return grade::writeSendingReport(test_, sentCopy_, grading_, *sending_, command_.grading, out);
    grade::writeGradingReport(test_, page_.copy(), grading_, command_.grading, out, key_.has_value());
}

Failed GradeJob::open(Inputs& inputs) {
    input_ = inputs.open(command_.input, status::OpenInput);
    if (input_ == nullptr)
        return status_.tellFailure(status::OpenInput, command_.input, status::whyNotOpened(inputs.error()));
    for (const char* name : command_.copies) {
        std::FILE* copy = inputs.open(name, status::OpenCopy);
        FileIdentity later;
        if (copy == nullptr) {
            const char* why = status::whyNotOpened(inputs.error());
            if (!isSession()) return status_.tellFailure(status::OpenCopy, name, why);
            status_.tellProblem(status::OpenCopy, name, why);
            copyFailed_ = true;
        } else if (isSession() && isDiskFile(copy) && !isStandardStream(name)) {
            // Opened again at its turn, known by what it is now; standard
            // input, which has no name to open again, stays open.
            later = inputs.setAside(copy);
            copy = nullptr;
        }
        copyFiles_.push_back(copy);
        later_.push_back(later);
    }
    if (command_.quiz != nullptr) {
        keyFile_ = inputs.open(command_.quiz, OpenKey);
        if (keyFile_ == nullptr)
            return status_.tellFailure(OpenKey, command_.quiz, status::whyNotOpened(inputs.error()));
    }
    return std::nullopt;
}

Failed GradeJob::readKey() {
    const char* name = command_.quiz;
    // The key's questions are text, not a copy: only its answers are kept,
    // and it is never too long for that.
    grade::CandidatePage key(SentText::MaxCharacters, grade::AnswersRead::UnderHeading);
    bool noted = true;
    const TextEnd end = readPage(keyFile_, name, false, key, noted);
    if (end == TextEnd::ReadFailed) return status_.tellFailure(ReadKey, name);
    if (end != TextEnd::Read) return status_.tellFailure(ReadKey, name, whyNotGraded(end));
    if (!key.answers() || key.answers()->byNumber.empty()) return status_.tellFailure(ReadKey, name, NoAnswersInKey);
    key_ = key.answers();
    return std::nullopt;
}

void GradeJob::gradePage(const char* name) {
    TerminalProgress progress(name);
    grading_ = grade::gradePage(test_, page_, &progress);
    if (key_ && page_.answers()) grading_.quiz = grade::gradeAnswers(*key_, *page_.answers());
}

Failed GradeJob::prepare() {
    TextEnd end = readWhole(input_, command_.input, command_.unsent, test_, noted_);
    if (end == TextEnd::ReadFailed) return status_.tellFailure(status::ReadInput, command_.input);
    if (end != TextEnd::Read) return status_.tellFailure(status::GradeInput, command_.input, whyNotGraded(end));
    if (keyFile_ != nullptr) {
        if (Failed failed = readKey()) return failed;
    }
    if (isSession()) return std::nullopt;

    const char* name = command_.copies.front();
    const std::optional<std::string> why = readCopy(copyFiles_.front(), name, end);
    if (end == TextEnd::ReadFailed) return status_.tellFailure(status::ReadCopy, name);
    if (end != TextEnd::Read) return status_.tellFailure(status::GradeCopy, name, whyNotGraded(end));
    if (why) return status_.tellFailure(status::GradeCopy, name, why->c_str());
    gradeCopyRead(name);
    session_.push_back({name, figures()});
    return std::nullopt;
}

bool GradeJob::gradeCopyAt(std::size_t index) {
    const char* name = command_.copies[index];
    std::FILE* file = copyFiles_[index];
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> reopened(nullptr, std::fclose);
    if (file == nullptr && later_[index].kind == FileIdentity::None) return false;  // told when it would not open
    if (file == nullptr) {
        // The copy set aside at the start: the same file, or none.
        reopened.reset(openInput(name));
        const int error = errno;
        if (!reopened || !sameFile(identityOf(reopened.get()), later_[index])) {
            status_.tellProblem(status::OpenCopy, name,
                                reopened ? status::ChangedSinceStart : status::whyNotOpened(error));
            copyFailed_ = true;
            return false;
        }
        file = reopened.get();
    }
    TextEnd end = TextEnd::Read;
    const std::optional<std::string> why = readCopy(file, name, end);
    if (end == TextEnd::Read && why) {
        status_.tellProblem(status::GradeCopy, name, why->c_str());
        copyFailed_ = true;
        return false;
    }
    if (end != TextEnd::Read) {
        if (end == TextEnd::ReadFailed)
            status_.tellProblem(status::ReadCopy, name);
        else
            status_.tellProblem(status::GradeCopy, name, whyNotGraded(end));
        copyFailed_ = true;
        return false;
    }
    // A copy too large for the memory there is is not graded; the others
    // still are.
    try {
        gradeCopyRead(name);
    } catch (const std::bad_alloc&) {
        grading_ = grade::Grading{};
        status_.tellProblem(status::GradeCopy, name, status::OutOfMemory);
        copyFailed_ = true;
        return false;
    }
    return true;
}

WriteEnd GradeJob::write(OutputStream& out) {
    if (!isSession()) {
        writeGrading(out);
        return WriteEnd::Written;
    }
    const std::size_t count = command_.copies.size();
    for (std::size_t index = 0; index < count; ++index) {
        const char* name = command_.copies[index];
        if (index > 0) out.put('\n');
        grade::writeCopyHeading(name, index + 1, count, out);
        if (!gradeCopyAt(index)) {
            grade::writeNotGraded(out);
            session_.push_back({name, std::nullopt});
            continue;
        }
        writeGrading(out);
        session_.push_back({name, figures()});
        grading_ = grade::Grading{};  // the alignment is not kept past its report
        // A session of long copies must not grade on into an output that
        // took no more, unless a CSV asked for still needs every grading.
        if (out.failed() && command_.summary == nullptr) return WriteEnd::OutputFailed;
    }
    grade::writeSessionSummary(session_, out);
    return out.failed() ? WriteEnd::OutputFailed : WriteEnd::Written;
}

// The CSV is binary: its CR LF line ends are the format's, on every system.
// It is never standard output, which holds the gradings.
std::vector<FurtherOutput> GradeJob::furtherOutputs() {
    if (command_.summary == nullptr) return {};
    return {{command_.summary, OutputKind::Binary, status::OpenSummary, status::WriteSummary, false,
             [this](OutputStream& csv) {
                 grade::SessionTest test;
                 test.name = command_.input;
                 test.rules = command_.grading;
                 const std::size_t warmUp = grade::warmUpOf(test_);
                 test.characters = static_cast<std::int64_t>(test_.size() - warmUp);
                 test.slots = test_.slots();
                 for (std::size_t at = 0; at < warmUp; ++at)
                     test.slots -= sentWidth(static_cast<unsigned char>(test_.characters()[at]));
                 grade::writeSummaryCsv(test, session_, csv);
                 return !csv.failed();
             }}};
}

int GradeJob::tell() {
    if (copyFailed_ && noted_) return status_.tellAbnormalEnd();
    return tellNormalEnd();
}

}  // namespace plor
