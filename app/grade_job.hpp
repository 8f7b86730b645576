// The grading of candidates' copies against the exam text: one copy, or a
// session of several, each headed by its name, then their summary, and the
// summary as CSV when asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/run_sequence.hpp"
#include "grade/candidate_page.hpp"
#include "grade/grading.hpp"
#include "grade/sending_grading.hpp"
#include "grade/session_summary.hpp"
#include "text/sent_text.hpp"

namespace plor {

class GradeJob : public JobSteps {
public:
    static constexpr OutputKind Output = OutputKind::Text;

    using JobSteps::JobSteps;

    /// A copy of a session that cannot be opened is told and left out; a
    /// lone copy that cannot be is a failure.
    [[nodiscard]] Failed open(Inputs& inputs);
    /// The test is read whole before any output is opened, and so is a lone
    /// copy, which is graded then: a grading that cannot be done leaves the
    /// output as it was. A session's copies are read and graded one at a
    /// time as they are written, so that only one is held at a time.
    [[nodiscard]] Failed prepare();
    [[nodiscard]] WriteEnd write(OutputStream& out);
    /// The session's summary as CSV, when asked for.
    std::vector<FurtherOutput> furtherOutputs();
    [[nodiscard]] int tell();

private:
    bool isSession() const { return command_.copies.size() > 1; }
    /// Reads the copy `index` and grades it; false, once told, when it
    /// cannot be read, is too long, or needs more memory than there is.
    bool gradeCopyAt(std::size_t index);
    /// Grades the page just read into grading_: its copy, and its answers
    /// by the key when there is one.
    void gradePage(const char* name);
    /// Reads the quiz's key, the last Answers block of its file.
    [[nodiscard]] Failed readKey();
    /// Reads a copy: a written page into page_, or a keyed one (a
    /// recording or a key log) decoded and graded as sent into sending_.
    /// Nothing, or why it cannot be graded, the message's reason.
    [[nodiscard]] std::optional<std::string> readCopy(std::FILE* file, const char* name, TextEnd& end);
    /// Grades the copy just read: the page, or the sending.
    void gradeCopyRead(const char* name);
    grade::SessionCopy::Figures figures() const;
    void writeGrading(OutputStream& out) const;
    std::FILE* input_ = nullptr;
    std::vector<std::FILE*> copyFiles_;  // null for a copy that did not open or is set aside
    std::vector<FileIdentity> later_;    // what a copy set aside is; kind None for the others
    SentText test_{grade::MaxGradedCharacters};
    std::FILE* keyFile_ = nullptr;
    grade::CandidatePage page_{grade::MaxGradedCharacters};
    std::optional<grade::NumberedAnswers> key_;
    grade::Grading grading_;
    /// The sending test of a keyed copy, and its decoded text as sent.
    std::optional<grade::SendingGrading> sending_;
    SentText sentCopy_{grade::MaxGradedCharacters};
    std::vector<grade::SessionCopy> session_;
    bool copyFailed_ = false;
};

}  // namespace plor
