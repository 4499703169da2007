#include "databases/native/PositionIndexParts.h"

#include "databases/native/PositionKey.h"

#include <utility>

namespace talvorn {

namespace {

// Calls visit(position, ply, mainLine) for the start and every position of
// the line and its variations; position is the one at the line's start and
// comes back unchanged.
template <class Visit>
void VisitLine(const CMoveLine& line, CPosition& position, int ply, bool mainLine, const Visit& visit)
{
    if (mainLine) visit(position, ply, true);
    std::vector<std::pair<ChessMove, CMoveUndo>> played;
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line[i];
        for (int v = 0; v < node.GetVariationCount(); ++v)
            VisitLine(*node.GetVariation(v), position, ply + i, false, visit);
        CMoveUndo undo;
        position.MakeMove(node.GetMove(), undo);
        played.emplace_back(node.GetMove(), undo);
        visit(position, ply + i + 1, mainLine);
    }
    for (auto it = played.rbegin(); it != played.rend(); ++it)
        position.UnmakeMove(it->first, it->second);
}

} // namespace

void CollectGameRecords(const CGame& game, int number, int plies, std::vector<PositionRecord>& out,
                        BoosterSignature* signature)
{
    const size_t start = out.size();
    CPosition position(game.GetStartPosition());
    if (signature != nullptr) *signature = BoosterSignature();
    VisitLine(game.GetMainLine(), position, 0, true, [&](const CPosition& reached, int ply, bool mainLine) {
        if (signature != nullptr && mainLine) AddPositionToSignature(*signature, reached);
        PositionRecord record;
        if (EncodePositionKey(reached, record.Key(), PositionRecord::kKeyBytes) == 0) return;
        record.SetGame(number);
        record.SetFlags(ply <= plies ? PositionRecord::kWithinPlies : 0);
        out.push_back(record);
    });
    // One record per key, flagged when any of its records is: sorted, the
    // flagged one of a key comes last.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
    size_t kept = start;
    for (size_t i = start; i < out.size(); ++i) {
        if (kept > start && out[kept - 1].SameKey(out[i]))
            out[kept - 1] = out[i];
        else
            out[kept++] = out[i];
    }
    out.resize(kept);
}

int PositionIndexThreads(int games, int asked)
{
    if (asked > 0) return std::max(1, std::min(asked, std::max(games, 1)));
    constexpr int kGamesPerThread = 2000;
    constexpr int kMostThreads = 8;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(games / kGamesPerThread, 1, std::min(cores, kMostThreads));
}

} // namespace talvorn
