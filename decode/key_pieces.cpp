// The piece splitting: a long recording's frames decided in pieces cut at
// its long gaps, all at once, and the pieces joined into one timeline.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "decode/key_search.hpp"
#include "base/parts.hpp"

namespace plor::decode {
namespace {

// A long recording's frames are decided in pieces, all at once: cut in the
// middle of the long gaps the reading before found, each piece at least
// PieceUnits long, and each decided over OverlapUnits more on both sides,
// of which only its own frames are kept. The model's best segmentation
// forgets where it started within a character or two, so the overlap
// decides the frames near a cut as the whole recording's run would, and a
// piece needs no state given at its ends. The cuts follow from the data
// alone, never from the cores, so the timeline is the same on any machine.
constexpr double PieceUnits = 300;
constexpr double OverlapUnits = 40;
// A gap at least this long is a word's or longer, where a cut falls far
// from any mark.
constexpr double CutGapUnits = 5;

struct Piece {
    std::size_t begin = 0, end = 0;  // the frames decided
    std::size_t from = 0, to = 0;    // the frames kept
};

// The pieces of `frames` frames, cut in the middle of the long gaps of
// `reading`. A piece decided starts on the grid of the cells the whole
// recording's run would have (`cellFrames` frames a cell), so that a mark's
// stretches are the same in both.
std::vector<Piece> cutIntoPieces(const std::vector<KeySpan>& reading, double unitSeconds, double frameSeconds,
                                 std::size_t frames, std::size_t cellFrames) {
    const auto unitsToFrames = [&](double units) {
        return static_cast<std::size_t>(std::ceil(units * unitSeconds / frameSeconds));
    };
    const std::size_t least = unitsToFrames(PieceUnits), overlap = unitsToFrames(OverlapUnits);
    std::vector<std::size_t> cuts{0};
    for (const KeySpan& span : reading) {
        if (span.down || span.length < CutGapUnits * unitSeconds) continue;
        const auto cut = static_cast<std::size_t>(std::llround((span.start + span.length / 2) / frameSeconds));
        if (cut >= cuts.back() + least && cut + least / 2 <= frames) cuts.push_back(cut);
    }
    cuts.push_back(frames);
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        Piece piece;
        piece.from = cuts[i];
        piece.to = cuts[i + 1];
        piece.begin = piece.from > overlap ? (piece.from - overlap) / cellFrames * cellFrames : 0;
        piece.end = std::min(frames, piece.to + overlap);
        pieces.push_back(piece);
    }
    return pieces;
}

// The frames [begin, end) of a model and of its units, as a search takes
// them: the prefix sums keep their values, since only their differences
// count, so each sum over frames is the very one of the whole. Every
// field a frame of FrameModel has is sliced here: one left out fails the
// test that holds the pieces to the whole run.
FrameModel pieceOf(const FrameModel& model, std::size_t begin, std::size_t end) {
    FrameModel piece;
    piece.frameBlocks = model.frameBlocks;
    const auto first = static_cast<std::ptrdiff_t>(begin), last = static_cast<std::ptrdiff_t>(end + 1);
    piece.sums.assign(model.sums.begin() + first, model.sums.begin() + last);
    piece.amplitude.assign(model.amplitude.begin() + first, model.amplitude.begin() + last);
    piece.noise.assign(model.noise.begin() + first, model.noise.begin() + last);
    piece.least.assign(model.least.begin() + first, model.least.begin() + last);
    return piece;
}

// A span in whole frames of the recording, and what the model took it for.
struct FrameSpan {
    std::size_t start = 0, length = 0;
    bool down = false;
    SpanKind kind = SpanKind::EndGap;
};
}  // namespace

// A span cut at a piece's edge and continued in the next, of the same
// state, is one span; a gap joined at a cut, which lies in the middle of a
// long gap, ends a character if either part did.
std::vector<KeySpan> decideInPieces(KeySearch search, const FrameModel& model, const std::vector<double>& unitFrames,
                                    const KeyPriors& priors, double frameSeconds, const std::vector<KeySpan>& reading,
                                    double unitSeconds, Segmentation segmentation, std::vector<SpanKind>* kinds) {
    if (segmentation == Segmentation::Whole) return search(model, unitFrames, priors, frameSeconds, 0, kinds);
    const std::size_t frames = model.sums.size() - 1;
    const std::vector<Piece> pieces =
        cutIntoPieces(reading, unitSeconds, frameSeconds, frames, cellFramesOf(unitFrames[frames / 2], frameSeconds));
    if (pieces.size() <= 1) return search(model, unitFrames, priors, frameSeconds, 0, kinds);
    std::vector<std::vector<FrameSpan>> kept(pieces.size());
    std::vector<char> told(pieces.size(), 0);
    runParts(pieces.size(), [&](std::size_t i) {
        const Piece& piece = pieces[i];
        const std::vector<double> units(unitFrames.begin() + static_cast<std::ptrdiff_t>(piece.begin),
                                        unitFrames.begin() + static_cast<std::ptrdiff_t>(piece.end + 1));
        std::vector<SpanKind> pieceKinds;
        const std::vector<KeySpan> decided = search(pieceOf(model, piece.begin, piece.end), units, priors, frameSeconds,
                                                    unitFrames[frames / 2], &pieceKinds);
        told[i] = !pieceKinds.empty();
        std::size_t at = piece.begin;
        for (std::size_t k = 0; k < decided.size(); ++k) {
            const KeySpan& span = decided[k];
            const auto length = static_cast<std::size_t>(std::llround(span.length / frameSeconds));
            const std::size_t from = std::max(at, piece.from), to = std::min(at + length, piece.to);
            const SpanKind kind =
                k < pieceKinds.size() ? pieceKinds[k] : (span.down ? SpanKind::Dit : SpanKind::EndGap);
            if (from < to) kept[i].push_back(FrameSpan{from, to - from, span.down, kind});
            at += length;
        }
    });
    const bool tellsKinds = std::find(told.begin(), told.end(), 1) != told.end();
    std::vector<FrameSpan> joined;
    for (const std::vector<FrameSpan>& spans : kept)
        for (const FrameSpan& span : spans) {
            if (!joined.empty() && joined.back().down == span.down) {
                joined.back().length += span.length;
                if (span.kind == SpanKind::EndGap) joined.back().kind = SpanKind::EndGap;
            } else {
                joined.push_back(span);
            }
        }
    std::vector<KeySpan> timeline;
    timeline.reserve(joined.size());
    if (kinds != nullptr) kinds->clear();
    for (const FrameSpan& span : joined) {
        timeline.push_back(KeySpan{static_cast<double>(span.start) * frameSeconds,
                                   static_cast<double>(span.length) * frameSeconds, span.down});
        if (kinds != nullptr && tellsKinds) kinds->push_back(span.kind);
    }
    return timeline;
}

}  // namespace plor::decode
