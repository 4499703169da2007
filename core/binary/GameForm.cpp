// CGame's binary game form, over the header and move tree forms.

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

void CGame::Write(CFile& stream) const
{
    // Ordinals count the nodes of the whole tree; when part of it is left
    // out, the ordinal could name another node, so the start is stored.
    const int ordinal = FitsTheForm(m_mainLine, 0) ? GetCurrentNodeOrdinal() : 0;
    WriteRaw32(stream, static_cast<uint32_t>(ordinal));
    WriteRaw32(stream, kReservedWord);
    WriteGameHeader(stream, m_header);
    WriteTree(stream);
    WriteRaw32(stream, 0); // an empty end block
}

bool CGame::Read(CFile& stream)
{
    const uint32_t ordinal = ReadRaw32(stream);
    ReadRaw32(stream);
    ReadGameHeader(stream, m_header);
    const bool sound = ReadTree(stream) && SkipEndBlock(stream);
    // A damaged tree may lack nodes the ordinal counted, so the game then
    // stays at its start. An ordinal beyond the tree changes nothing.
    if (sound && ordinal <= static_cast<uint32_t>(INT_MAX)) GoToNodeOrdinal(static_cast<int>(ordinal));
    m_headerListeners.Notify([this](CGameHeaderListener& l) { l.OnHeaderChanged(*this); });
    return sound;
}

void CGame::WriteTree(CFile& stream) const
{
    WriteMoveTree(stream, m_setUp, m_startPosition, m_rootNode.m_annotations, m_mainLine);
}

bool CGame::ReadTree(CFile& stream)
{
    bool setUp = false;
    CPosition start;
    CMoveLine moves;
    const bool sound = ReadMoveTree(stream, setUp, start, m_rootNode.m_annotations, moves);
    SetStart(setUp, start);
    ReplaceMoves(std::move(moves));
    return sound;
}

void CGame::WriteStart(CFile& stream) const { WriteStartBlock(stream, m_setUp, m_startPosition); }

bool CGame::ReadStart(CFile& stream)
{
    bool setUp = false;
    CPosition start;
    const bool sound = ReadStartBlock(stream, setUp, start);
    SetStart(setUp, start);
    ReplaceMoves(CMoveLine());
    return sound;
}

void CGame::SetStart(bool setUp, const CPosition& start)
{
    m_setUp = setUp;
    m_startPosition = start;
    m_startMoveNumber = start.GetMoveNumber();
}

void CGame::ReplaceMoves(CMoveLine&& moves)
{
    // The path leaves the old lines before they go.
    m_path.assign(1, {&m_mainLine, 0});
    m_mainLine = std::move(moves);
    m_mainLine.SetParent(nullptr, 0);
    m_currentPosition = m_startPosition;
    NotifyMoved();
    NotifyChanged();
}

} // namespace talvorn
