/*
 * Turns script events into readable lines by playing them on a game of its own. Read collects
 * pieces through m_gatherer, and once a command is complete Describe applies it through m_snapshot
 * to m_game and words the result from the state the game is then in. Events therefore have to be
 * passed in lesson order, as each line builds on what the earlier ones left behind.
 */
#include "views/media/LessonEventReader.h"

#include "core/chess/AnnotationList.h"
#include "core/chess/MoveEntryAction.h"
#include "platform/MemFile.h"

namespace talvorn::media {

namespace {

// Little-endian, with 0 for bytes past the end, so a short record gives the same type and
// parameter here as in ReadCommand. The bytes 0, 1, 0, 0 make 256.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word = 0;
    for (size_t index = 0; index < 4 && at + index < bytes.size(); ++index)
        word |= static_cast<uint32_t>(bytes[at + index]) << (8 * index);
    return word;
}

std::wstring SquareText(int square)
{
    // Squares are numbered file by file: 12 is file 12 / 8 = 1 and rank index 12 % 8 = 4, which
    // gives "b5".
    return {static_cast<wchar_t>(L'a' + square / 8), static_cast<wchar_t>(L'1' + square % 8)};
}

// The move-entry action of a played move where it is not a plain overwrite.
std::wstring ActionText(uint32_t parameter)
{
    const uint32_t variation = parameter & 63;
    // For 259 the action is 256 and the variation 3, giving "in place of variation 3".
    switch (parameter & ~63u) {
    case 128: return {};
    case 256: return L" (in place of variation " + std::to_wstring(variation) + L")";
    case 512: return L" (new variation)";
    case 1024: return L" (in place of the next move)";
    case 2048: return L" (new main line)";
    case 4096: return L" (into variation " + std::to_wstring(variation) + L")";
    default: return L" (action " + std::to_wstring(parameter & ~63u) + L")";
    }
}

std::optional<CAnnotationList> Annotations(const std::vector<uint8_t>& bytes)
{
    // The first 8 bytes are type and parameter; a shorter record would put begin() + 8 past the
    // end.
    if (bytes.size() < 8) return std::nullopt;
    CMemFile file(std::vector<unsigned char>(bytes.begin() + 8, bytes.end()));
    CAnnotationList list;
    if (!list.Read(file)) return std::nullopt;
    return list;
}

} // namespace

std::optional<std::wstring> CLessonEventReader::Read(std::u16string_view type, std::u16string_view text)
{
    const std::optional<std::vector<uint8_t>> bytes = m_gatherer.OnEvent(type, text);
    if (bytes) return Describe(*bytes);
    // A piece that is merely waiting and one that was dropped both return nothing here, so no line
    // appears for either. A lost piece shows up only when the closing F event can't be decoded.
    if (!type.empty() && type[0] == u'P') return std::nullopt;
    return L"unreadable " + std::wstring(type.begin(), type.end()) + L" event";
}

std::wstring CLessonEventReader::Describe(const std::vector<uint8_t>& bytes)
{
    const uint32_t type = Word(bytes, 0);
    const uint32_t parameter = Word(bytes, 4);
    // Taken before Apply, whose true does not tell whether a move was played; one ply more
    // afterwards does.
    const int plyBefore = m_game.GetCurrentPly();
    const bool applied = m_snapshot.Apply(bytes, &m_game);
    // Before the first new or set game the window ignores every command.
    const std::wstring ignored = applied ? L"" : L" (not applied)";
    switch (type) {
    case 1: return L"new game" + ignored;
    case 2: return applied ? L"set game, at " + CurrentMoveText() : L"set game" + ignored;
    case 3: return applied ? L"go to " + CurrentMoveText() : L"go to node " + std::to_wstring(parameter) + ignored;
    case 4: {
        // A move the game refuses (illegal, or a variation it lacks) leaves the ply.
        if (applied && m_game.GetCurrentPly() == plyBefore + 1) return CurrentMoveText() + ActionText(parameter);
        // A refused move is not in the game, so its squares come from the record: bytes 8 and 9,
        // right after the header, masked as in the command's own Read.
        const std::wstring move = bytes.size() >= 10 ? SquareText(bytes[8] & 63) + SquareText(bytes[9] & 63) : L"?";
        return L"move " + move + ActionText(parameter) + L" (not played)";
    }
    case 6: return L"set annotations" + ignored;
    case 7: return L"delete line" + ignored;
    case 8: return L"promote line" + ignored;
    case 9: return L"delete previous moves" + ignored;
    case 10: return L"delete remaining moves" + ignored;
    case 11: return L"remove annotations" + ignored;
    case 12: {
        // The snapshot does not hand out the command it parsed, so the list is read again from the
        // bytes. As in the command itself, the text after the move is preferred to the text before
        // it.
        const std::optional<CAnnotationList> list = Annotations(bytes);
        const std::wstring after = list ? list->GetTextAfter() : L"";
        const std::wstring text = !after.empty() ? after : list ? list->GetTextBefore() : L"";
        return (parameter != 0 ? L"intro: " : L"comment: ") + text + ignored;
    }
    default: return L"command of type " + std::to_wstring(type) + L" (does nothing)";
    }
}

std::wstring CLessonEventReader::CurrentMoveText() const
{
    // At ply 0 there is no move to format.
    if (m_game.GetCurrentPly() == 0) return L"the start";
    const CPosition& after = m_game.GetCurrentPosition();
    // After Black's move White is to move, one move number on.
    const int number = after.GetSideToMove() == 0 ? after.GetMoveNumber() - 1 : after.GetMoveNumber();
    std::wstring text;
    m_formatter.FormatMoveWithNumber(m_game.GetCurrentMove(), number, text);
    return text;
}

} // namespace talvorn::media
