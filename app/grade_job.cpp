// The grading's steps, and the progress of a long grading on a terminal.
#include "app/grade_job.hpp"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <new>
#include <memory>

#include "grade/grading_report.hpp"
#include "text/shown_text.hpp"

namespace plor {
namespace {

// Shows on standard error, once a grading has taken a second, how much of
// its alignment is done, and clears the line at the end. Only on a terminal:
// elsewhere standard error keeps only the messages.
class TerminalProgress final : public grade::AlignmentProgress {
public:
    explicit TerminalProgress(const char* name)
        : name_(name), start_(Clock::now()), shown_(isTerminal(stderr)) {}
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // The line is cleared with spaces, which every terminal has.
    ~TerminalProgress() override {
        if (width_ > 0) std::fprintf(stderr, "\r%*s\r", width_, "");
    }

    void tell(std::int64_t done, std::int64_t total) override {
        if (!shown_) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        width_ = std::fprintf(stderr, "\rgrading %s: %3d%%", showName(name_).c_str(),
                              static_cast<int>(done * 100 / total));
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

}  // namespace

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
        } else if (isSession() && isDiskFile(copy)) {
            // Opened again at its turn, known by what it is now.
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
    grade::CandidatePage key(SentText::MaxCharacters);
    bool noted = true;
    const TextEnd end = readPage(keyFile_, name, false, key, noted);
    if (end == TextEnd::ReadFailed) return status_.tellFailure(ReadKey, name);
    if (end != TextEnd::Read) return status_.tellFailure(ReadKey, name, whyNotGraded(end));
    if (!key.answers() || key.answers()->byNumber.empty())
        return status_.tellFailure(ReadKey, name, NoAnswersInKey);
    key_ = key.answers();
    return std::nullopt;
}

void GradeJob::gradePage(const char* name) {
    TerminalProgress progress(name);
    grading_ = grade::gradeCopy(test_, page_.copy(), &progress);
    if (key_ && page_.answers()) grading_.quiz = grade::gradeAnswers(*key_, *page_.answers());
}

Failed GradeJob::prepare() {
    TextEnd end = readWhole(input_, command_.input, command_.unsent, test_, noted_);
    if (end == TextEnd::ReadFailed) return status_.tellFailure(status::ReadInput, command_.input);
    if (end != TextEnd::Read)
        return status_.tellFailure(status::GradeInput, command_.input, whyNotGraded(end));
    if (keyFile_ != nullptr) {
        if (Failed failed = readKey()) return failed;
    }
    if (isSession()) return std::nullopt;

    const char* name = command_.copies.front();
    end = readPage(copyFiles_.front(), name, command_.unsent, page_, noted_);
    if (end == TextEnd::ReadFailed) return status_.tellFailure(status::ReadCopy, name);
    if (end != TextEnd::Read) return status_.tellFailure(status::GradeCopy, name, whyNotGraded(end));
    gradePage(name);
    session_.push_back({name, grade::figuresOf(grading_, command_.grading)});
    return std::nullopt;
}

bool GradeJob::gradeCopyAt(std::size_t index) {
    const char* name = command_.copies[index];
    std::FILE* file = copyFiles_[index];
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> reopened(nullptr, std::fclose);
    if (file == nullptr && later_[index].kind == FileIdentity::None)
        return false;  // told when it would not open
    if (file == nullptr) {
        // The copy set aside at the start: the same file, or none.
        reopened.reset(openInput(name));
        const int error = errno;
        if (!reopened || !sameFile(identityOf(reopened.get()), later_[index])) {
            status_.tellProblem(status::OpenCopy, name, reopened ? nullptr : status::whyNotOpened(error));
            copyFailed_ = true;
            return false;
        }
        file = reopened.get();
    }
    page_ = grade::CandidatePage(grade::MaxGradedCharacters);
    const TextEnd end = readPage(file, name, command_.unsent, page_, noted_);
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
        gradePage(name);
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
        grade::writeGradingReport(test_, page_.copy(), grading_, command_.grading, out, key_.has_value());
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
        grade::writeGradingReport(test_, page_.copy(), grading_, command_.grading, out, key_.has_value());
        session_.push_back({name, grade::figuresOf(grading_, command_.grading)});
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
