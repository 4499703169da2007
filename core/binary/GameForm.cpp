// The binary form of a whole game, over the header and move tree forms.

#include "core/binary/GameForm.h"

#include "core/binary/GameHeaderForm.h"
#include "core/binary/MoveTreeForm.h"
#include "core/chess/Game.h"
#include "core/util/BinaryStream.h"
#include "platform/File.h"

#include <climits>
#include <cstdint>

namespace talvorn {

namespace {

constexpr uint32_t kReservedWord = 0;

// Skips the end block by its length. The block closes every game written,
// so a missing or short one means the data was cut.
bool SkipEndBlock(CFile& stream)
{
    if (GetBytesLeft(stream) < 4) return false;
    const uint64_t length = ReadRaw32(stream);
    if (length > GetBytesLeft(stream)) {
        stream.Seek(0, SeekFrom::End);
        return false;
    }
    stream.Seek(static_cast<int64_t>(length), SeekFrom::Current);
    return true;
}

// Whether the form holds the whole tree: the writer leaves out variations
// nested too deeply and those beyond the 255th of a move.
bool FitsTheForm(const CMoveLine& line, int depth)
{
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line.GetAt(i);
        if (node.GetVariationCount() == 0) continue;
        if (depth >= kMaxVariationDepth || node.GetVariationCount() > kMaxStoredVariations) return false;
        for (int v = 0; v < node.GetVariationCount(); ++v)
            if (!FitsTheForm(*node.GetVariation(v), depth + 1)) return false;
    }
    return true;
}

} // namespace

void WriteGameForm(CFile& stream, const CGame& game)
{
    // Ordinals count the nodes of the whole tree; when part of it is left
    // out, the ordinal could name another node, so the start is stored.
    const int ordinal = FitsTheForm(game.GetMainLine(), 0) ? game.GetCurrentNodeOrdinal() : 0;
    WriteRaw32(stream, static_cast<uint32_t>(ordinal));
    WriteRaw32(stream, kReservedWord);
    WriteGameHeader(stream, game.Header());
    WriteGameTree(stream, game);
    WriteRaw32(stream, 0); // an empty end block
}

bool ReadGameForm(CFile& stream, CGame& game)
{
    const uint32_t ordinal = ReadRaw32(stream);
    ReadRaw32(stream);
    CGameHeader header = game.Header();
    ReadGameHeader(stream, header);
    game.LoadHeader(header);
    const bool sound = ReadGameTree(stream, game) && SkipEndBlock(stream);
    // A damaged tree may lack nodes the ordinal counted, so the game then
    // stays at its start. An ordinal beyond the tree changes nothing.
    if (sound && ordinal <= static_cast<uint32_t>(INT_MAX)) game.GoToNodeOrdinal(static_cast<int>(ordinal));
    game.NotifyHeaderChanged();
    return sound;
}

void WriteGameTree(CFile& stream, const CGame& game)
{
    WriteMoveTree(stream, game.IsSetUp(), game.GetStartPosition(), game.GetRootNode().m_annotations,
                  game.GetMainLine());
}

bool ReadGameTree(CFile& stream, CGame& game)
{
    bool setUp = false;
    CPosition start;
    CMoveLine moves;
    const bool sound = ReadMoveTree(stream, setUp, start, game.GetRootNode().m_annotations, moves);
    game.SetStart(setUp, start);
    game.ReplaceMoves(std::move(moves));
    return sound;
}

void WriteGameStart(CFile& stream, const CGame& game)
{
    WriteStartBlock(stream, game.IsSetUp(), game.GetStartPosition());
}

bool ReadGameStart(CFile& stream, CGame& game)
{
    bool setUp = false;
    CPosition start;
    const bool sound = ReadStartBlock(stream, setUp, start);
    game.SetStart(setUp, start);
    game.ReplaceMoves(CMoveLine());
    return sound;
}

} // namespace talvorn
