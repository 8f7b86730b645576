// The grading of a 64 KiB text against a copy with 1% errors (wrong, missed
// and extra mixed): the reduction of both texts, the solid copy, the
// alignment and the report (thrown away), and each of the middle two alone.
// The goal for the whole is at most a second. Besides, the alignment with
// the copy's ends free of a 16 KiB test against a copy that has nothing to
// do with it, where every column has many paths of least cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "text/output_stream.hpp"
#include "grade/alignment.hpp"
#include "grade/grading.hpp"
#include "grade/grading_report.hpp"
#include "text/sent_text.hpp"
#include "grade/solid_copy.hpp"

namespace {

// A seeded mix of words, call signs, digits, marks, spaces and line ends.
std::string examLikeText(std::size_t size, unsigned seed = 1989) {
    static const char* const words[] = {
        "the",   "of",  "and",     "to",       "in",      "a",    "is",     "that", "for",  "it",   "as",   "was",
        "with",  "be",  "by",      "on",       "not",     "he",   "this",   "are",  "or",   "his",  "from", "at",
        "which", "RST", "QTH",     "rig",      "antenna", "copy", "signal", "73",   "579,", "1989", "5",    "W1AW",
        "de",    "CQ",  "report,", "weather.", "name?",   "-8",   "@",      "$",    "/",    "K1XYZ"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof words / sizeof *words - 1);
    std::string text;
    int column = 0;
    while (text.size() < size) {
        const std::string word = words[pick(random)];
        text += word;
        column += static_cast<int>(word.size()) + 1;
        text += column > 64 ? "\n" : " ";
        if (column > 64) column = 0;
    }
    text.resize(size);
    return text;
}

// The copy a candidate would make: one character in a hundred wrong, missed
// or extra, in equal parts.
std::string copyWithErrors(std::string_view sent) {
    std::mt19937 random(73);
    std::uniform_int_distribution<int> percent(0, 299);
    std::uniform_int_distribution<std::size_t> anyCharacter(0, plor::RequiredSet.size() - 1);
    std::string copy;
    for (char c : sent) {
        switch (percent(random)) {
            case 0: copy += plor::RequiredSet[anyCharacter(random)]; break;
            case 1: break;
            case 2:
                copy += c;
                copy += plor::RequiredSet[anyCharacter(random)];
                break;
            default: copy += c;
        }
    }
    return copy;
}

struct Texts {
    std::string test;
    std::string copy;
};

const Texts& texts() {
    static const Texts made = [] {
        Texts t;
        t.test = examLikeText(64 * 1024);
        plor::SentText sent;
        if (!sent.add(reinterpret_cast<const unsigned char*>(t.test.data()), t.test.size())) std::abort();
        t.copy = copyWithErrors(sent.characters());
        return t;
    }();
    return made;
}

plor::SentText reduce(const std::string& text) {
    plor::SentText sent;
    if (!sent.add(reinterpret_cast<const unsigned char*>(text.data()), text.size())) std::abort();
    return sent;
}

void BM_GradeWhole(benchmark::State& state) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        const plor::SentText test = reduce(texts().test);
        const plor::SentText copy = reduce(texts().copy);
        const plor::grade::Grading grading = plor::grade::gradeCopy(test, copy);
        plor::OutputStream report(sink);
        plor::grade::writeGradingReport(test, copy, grading, plor::grade::GradingRules{}, report);
        if (!report.flush()) std::abort();
        benchmark::DoNotOptimize(grading.errors.total());
    }
    const plor::SentText test = reduce(texts().test);
    const plor::SentText copy = reduce(texts().copy);
    const plor::grade::Grading grading = plor::grade::gradeCopy(test, copy);
    state.counters["test_characters"] = static_cast<double>(test.characters().size());
    state.counters["copy_characters"] = static_cast<double>(copy.characters().size());
    state.counters["errors"] = static_cast<double>(grading.errors.total());
    state.counters["solid_slots"] = static_cast<double>(grading.solidCopy.slots);
    std::fclose(sink);
}

void BM_SolidCopy(benchmark::State& state) {
    const plor::SentText test = reduce(texts().test);
    const plor::SentText copy = reduce(texts().copy);
    for (auto _ : state)
        benchmark::DoNotOptimize(plor::grade::findSolidCopy(test.characters(), copy.characters()).slots);
}

void BM_Alignment(benchmark::State& state) {
    const plor::SentText test = reduce(texts().test);
    const plor::SentText copy = reduce(texts().copy);
    for (auto _ : state) benchmark::DoNotOptimize(plor::grade::alignCopy(test.characters(), copy.characters()).size());
}

void BM_UnrelatedCopyFreeEnds(benchmark::State& state) {
    const plor::SentText test = reduce(examLikeText(16 * 1024));
    const plor::SentText copy = reduce(examLikeText(16 * 1024, 256));
    for (auto _ : state)
        benchmark::DoNotOptimize(plor::grade::alignCopyFreeEnds(test.characters(), copy.characters()).edits.size());
}

// On a shared machine other work only ever adds time, so the fastest of
// several repetitions is the steadiest figure.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(BM_GradeWhole)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SolidCopy)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Alignment)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UnrelatedCopyFreeEnds)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
