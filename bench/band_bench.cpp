// Samples per second of the band conditions: a five-minute practice text at
// 13 wpm recorded at the default tone and rate into memory, clean and with
// each condition, so that each one's cost shows against the clean recording
// (whose per-sample cost is a copy). Each condition's figure is of the whole
// chain: timeline, keying stages, renderer, sound, WAV container.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "record/recording.hpp"
#include "text/output_stream.hpp"
#include "text/sent_text.hpp"

namespace {

// `PARIS ` sent 13 times a minute for five minutes.
const plor::SentText& practiceText() {
    static const plor::SentText text = [] {
        plor::SentText sent;
        std::string words;
        for (int n = 0; n < 5 * 13; ++n) words += "PARIS ";
        static_cast<void>(sent.add(words));
        return sent;
    }();
    return text;
}

void recordWith(benchmark::State& state, void (*set)(plor::record::BandConditions&)) {
    plor::record::RecordSettings settings;
    settings.speed = {13, 13};
    set(settings.band);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    std::uint64_t samples = 0;
    for (auto _ : state) {
        plor::OutputStream out(sink);
        if (!plor::record::writeRecording(practiceText(), settings, out)) state.SkipWithError("not written");
        samples += 5 * 60 * 22050;  // nearly: the silence at the ends aside
    }
    std::fclose(sink);
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

void BM_Clean(benchmark::State& state) {
    recordWith(state, [](plor::record::BandConditions&) {});
}
void BM_Noise(benchmark::State& state) {
    recordWith(state, [](plor::record::BandConditions& band) { band.noiseDb = 6; });
}
void BM_Fading(benchmark::State& state) {
    recordWith(state, [](plor::record::BandConditions& band) { band.fading = plor::record::Fading{8, 80, true}; });
}
void BM_Qrm(benchmark::State& state) {
    recordWith(state, [](plor::record::BandConditions& band) { band.qrm = plor::record::Qrm{300, -6}; });
}
void BM_HandKey(benchmark::State& state) {
    recordWith(state, [](plor::record::BandConditions& band) { band.jitterPercent = 8; });
}
void BM_Everything(benchmark::State& state) {
    recordWith(state, [](plor::record::BandConditions& band) {
        band.noiseDb = 6;
        band.fading = plor::record::Fading{8, 80, true};
        band.qrm = plor::record::Qrm{300, -6};
        band.jitterPercent = 8;
        band.wordSpaceUnits = 3;
    });
}

}  // namespace

BENCHMARK(BM_Clean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qrm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Everything)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
