// Bytes per second of the listing core on an English-like text held in
// memory, with the report thrown away: the speed of plor's own work, apart
// from reading and writing files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "exam/slot_listing.hpp"
#include "text/output_stream.hpp"

namespace {

// A seeded mix of words, digits, marks, spaces and line ends.
std::string englishLikeText(std::size_t size) {
    static const char* const words[] = {
        "the",   "of",  "and",   "to",      "in",       "a",       "is",      "that", "for",    "it",  "as",   "was",
        "with",  "be",  "by",    "on",      "not",      "he",      "this",    "are",  "or",     "his", "from", "at",
        "which", "But", "Radio", "Amateur", "QTH",      "Licence", "station", "copy", "signal", "73",  "1989", "5",
        "W1AW",  "de",  "CQ",    "report,", "weather.", "name?",   "-",       "@",    "$",      "/"};
    std::mt19937 random(1989);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof words / sizeof *words - 1);
    std::string text;
    text.reserve(size + 16);
    int column = 0;
    while (text.size() < size) {
        std::string word = words[pick(random)];
        text += word;
        column += static_cast<int>(word.size()) + 1;
        if (column > 64) {
            text += "\r\n";
            column = 0;
        } else {
            text += ' ';
        }
    }
    text.resize(size);
    return text;
}

void listText(benchmark::State& state, plor::exam::SlotKernel kernel) {
    const std::string text = englishLikeText(1 << 20);
    std::FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        plor::OutputStream report(sink);
        plor::exam::SlotListing listing(report, kernel);
        for (std::size_t at = 0; at < text.size(); at += 128 * 1024)
            listing.list(reinterpret_cast<const unsigned char*>(text.data()) + at, 128 * 1024);
        if (!report.flush()) std::abort();
        benchmark::DoNotOptimize(listing.slots());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    std::fclose(sink);
}

void BM_ListPortable(benchmark::State& state) { listText(state, plor::exam::SlotKernel::Portable); }
void BM_ListVector(benchmark::State& state) { listText(state, plor::exam::SlotKernel::Vector); }
void BM_ListWide(benchmark::State& state) { listText(state, plor::exam::SlotKernel::Wide); }

// On a shared machine other work only ever adds time, so the fastest of many
// short repetitions is the steadiest figure.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(BM_ListPortable)
    ->Repetitions(30)
    ->MinTime(0.02)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ListVector)->Repetitions(30)->MinTime(0.02)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_ListWide)->Repetitions(30)->MinTime(0.02)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
