// The outputs of one run, as one transaction: the job's output (a file,
// standard output or the console) and the further outputs it declares (a
// composed exam's quiz and sheet, a grading's CSV). Before any work every
// output is compared by identity with every other output, every input and
// the files that standard output and standard error write to; then each is
// opened, an existing file as a new file beside it. Only when every output
// is complete are the new files renamed over the old ones: either every
// file is replaced or none is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.hpp"

namespace plor {

/// Which output failed, and the system's error number when it tells why.
struct OutputFailure {
    OutputFailure(std::size_t failed, int why, const char* refused = nullptr)
        : at(failed), error(why), refusal(refused) {}

    std::size_t at = 0;
    int error = 0;
    /// Why it was refused, when plor refused it (error 0).
    const char* refusal = nullptr;
    /// Where the whole output is kept, when its copy into a file with other
    /// hard links failed part-way.
    std::string keptAt;
};

/// Why plor refuses an output before anything is written, a sentence each.
namespace refusal {
inline constexpr const char* IsAnInput =
    "It is also an input of this run, and an output never overwrites what the run reads.";
inline constexpr const char* IsAnotherOutput = "It is the same file as another output of this run.";
inline constexpr const char* IsStandardOutputsFile =
    "It is the file that standard output writes to, where plor's messages or another output go.";
inline constexpr const char* IsStandardErrorsFile =
    "It is the file that standard error writes to, where plor's messages and notes go.";
inline constexpr const char* LeadsToClosedStream = "It leads to a standard stream that was closed when plor started.";
inline constexpr const char* NotToStandardOutput = "Only the run's output and a quiz may go to standard output.";
inline constexpr const char* StandardOutputClosed = "Standard output was closed when plor started.";
inline constexpr const char* StandardOutputTaken = "Another output of this run goes to standard output.";
inline constexpr const char* StandardOutputIsAnInput = "Standard output writes to an input of this run.";
inline constexpr const char* StandardStreamsShareAFile =
    "Standard output and standard error are one file (> log 2>&1), so plor's messages would land "
    "inside the output; send standard error elsewhere (2>other.log), or name an output file.";
}  // namespace refusal

class OutputSet {
public:
    OutputSet() = default;
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;
    ~OutputSet() { abandon(); }

    /// Declares an output, numbered in the order declared: `name` as typed,
    /// or null for the console. With `mayBeStandardOutput`, "-" or the very
    /// file standard output writes to is standard output (OUTPUT, a quiz);
    /// without, standard output's file is refused like any other stream's.
    std::size_t add(const char* name, OutputKind kind, bool mayBeStandardOutput);

    /// Whether the output `at` goes to standard output (the status messages
    /// then go to standard error).
    bool toStandardOutput(std::size_t at) const { return outputs_[at].standard; }
    /// Whether the output `at` is a new file that commit renames over its
    /// name (else it is written in place).
    bool replaces(std::size_t at) const { return outputs_[at].file && outputs_[at].file->replaces(); }
    bool anyToStandardOutput() const;
    /// Whether any output is a named file, whose writes must fail rather
    /// than end the run when standard output's reader leaves.
    bool anyFile() const;

    /// Compares the outputs with each other, with the run's inputs (what was
    /// opened of each) and with the standard streams, and opens every one;
    /// on the first that may not or cannot be opened, nothing is left
    /// changed and that one is told.
    [[nodiscard]] std::optional<OutputFailure> open(const std::vector<FileIdentity>& inputs);

    /// Where the output `at` is written, unbuffered: its writer hands it
    /// whole blocks. Null before open.
    std::FILE* stream(std::size_t at) const { return outputs_[at].stream; }

    /// Ends every output: flushes and closes each, and only when every
    /// named file is complete renames the new files over the old ones, in
    /// the order declared. Standard output and the console are no part of
    /// that: a reader of standard output that left (head, less) keeps no
    /// file from being completed. Told: the first output that failed, a
    /// named file before standard output.
    [[nodiscard]] std::optional<OutputFailure> commit();

    /// Closes every output and removes the new files: the old files stay as
    /// they were.
    void abandon();

private:
    struct Output {
        const char* name = nullptr;
        OutputKind kind = OutputKind::Text;
        bool standard = false;
        bool refusesStandardOutput = false;
        std::unique_ptr<OutputFile> file;
        std::FILE* stream = nullptr;
    };

    std::optional<OutputFailure> check(std::size_t at, const std::vector<FileIdentity>& inputs) const;

    std::vector<Output> outputs_;
};

}  // namespace plor
