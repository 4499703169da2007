#pragma once
// A lesson's script events in words, for a person following a lesson outside
// the media window (kvplay): the events are gathered and decoded as the
// window does, split commands joined, and applied to a game of the reader's
// own from the first new or set game on, so a move reads as the board shows
// it ("1.e4", "1...e5" in the program's notation) and a comment as its text.

#include "core/chess/Game.h"
#include "core/chess/MoveTextFormatter.h"
#include "views/media/BoardScriptCommand.h"
#include "views/media/BoardScriptText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn::media {

class CLessonEventReader {
public:
    // What the event does, or nothing for a piece of a split command that is
    // not its last.
    std::optional<std::wstring> Read(std::u16string_view type, std::u16string_view text);

private:
    std::wstring Describe(const std::vector<uint8_t>& bytes);
    // The current move with its number, or "the start".
    std::wstring CurrentMoveText() const;

    CScriptGatherer m_gatherer;
    CScriptSnapshot m_snapshot;
    CGame m_game;
    CMoveTextFormatter m_formatter;
};

} // namespace talvorn::media
