/*
 * Serialises a game to bytes and compares them with the snapshot taken when it last counted as
 * unchanged, so an undone edit compares equal again, while the forced flag overrides that
 * comparison.
 */
#include "app/GameChangeGuard.h"

#include "core/binary/GameForm.h"
#include "core/binary/GameHeaderForm.h"
#include "core/chess/Game.h"
#include "platform/MemFile.h"

namespace talvorn {

namespace {

// Header, start position, moves and annotations; not the current move.
std::vector<unsigned char> Contents(const CGame& game)
{
    CMemFile stream;
    WriteGameHeader(stream, game.Header());
    WriteGameTree(stream, game);
    return stream.TakeBytes();
}

} // namespace

void CGameChangeGuard::MarkUnchanged(const CGame& game)
{
    m_snapshot = Contents(game);
    m_forced = false;
}

bool CGameChangeGuard::IsChanged(const CGame& game) const { return m_forced || Contents(game) != m_snapshot; }

bool CGameChangeGuard::MayReplace(const CGame& current, const std::function<ReplaceAnswer()>& ask,
                                  const std::function<bool()>& save)
{
    if (!IsChanged(current)) return true;
    switch (ask()) {
    case ReplaceAnswer::Save:
        // A failed save leaves the snapshot and the forced flag alone, so the game still counts as
        // changed and the next attempt asks again.
        if (!save()) return false;
        break;
    case ReplaceAnswer::Discard: break;
    case ReplaceAnswer::Cancel: return false;
    }
    MarkUnchanged(current);
    return true;
}

} // namespace talvorn
