/*
 * Collects opening lines in two sorted maps, one from position key to record and one from code to
 * name, and writes them out as the table and names files. AddTable splits text into fields and
 * hands them to AddLine, which replays the moves and updates both maps. The build methods just
 * walk the maps, so the output order comes from the map keys, and lines may be added in any order
 * except for ties.
 */
#include "databases/eco/EcoTableBuilder.h"

#include "core/binary/PackedBoard.h"
#include "core/chess/GameHeader.h"
#include "core/pgn/PgnReader.h"
#include "databases/eco/EcoTextLines.h"
#include "platform/AtomicFile.h"
#include "platform/Utf8.h"

namespace talvorn {

bool CEcoTableBuilder::AddLine(std::wstring_view code, std::wstring_view name, std::wstring_view moves)
{
    ++m_report.read;
    const int value = code.size() == 3 ? ParseEcoCode(code) : 0;
    PgnGameParts parts;
    std::wstring text(moves);
    // PGN movetext ends with a result; "*" is the one for an unfinished game.
    text += L" *";
    // Set-up games are refused because the replay below begins at the standard start position.
    if (value == 0 || !ParsePgnGameParts(text, parts) || parts.unresolvedMoves != 0 || parts.setUp ||
        parts.mainLine.IsEmpty()) {
        ++m_report.rejected;
        return false;
    }
    CPosition position;
    position.SetStartPosition();
    for (int i = 0; i < parts.mainLine.GetSize(); ++i) {
        CMoveUndo undo;
        position.MakeMove(parts.mainLine[i].GetMove(), undo);
    }
    const Choice choice{value, parts.mainLine.GetSize(), std::wstring(name)};
    uint8_t board[64];
    EcoBoardOfPosition(position, m_sideToMoveKeyed, board);
    std::vector<uint8_t> stored(kEcoBoardSize);
    EncodePackedBoard192(board, stored.data());
    // On a known key try_emplace changes nothing. The stored board needs no update then, as equal
    // keys come from equal boards.
    const auto [entry, added] = m_positions.try_emplace(PackEcoKey(board), choice, stored);
    if (!added) {
        ++m_report.merged;
        // The strict comparison keeps the earlier line on a tie. With lines of 6, 4 and 4
        // half-moves the second one stays.
        if (choice.moves < entry->second.first.moves) entry->second.first = choice;
    }
    // Names are chosen apart from positions, so a line that lost its position above can still name
    // its code.
    const auto [named, fresh] = m_names.try_emplace(value, choice);
    if (!fresh && choice.moves < named->second.moves) named->second = choice;
    return true;
}

void CEcoTableBuilder::AddTable(std::string_view text)
{
    bool first = true;
    ForEachEcoTextLine(text, [&](std::string_view line) {
        const bool header = first && line.rfind("eco\t", 0) == 0;
        // Cleared even by an empty line, so a header is recognised on the very first line alone.
        first = false;
        if (line.empty() || header) return;
        const size_t tab1 = line.find('\t');
        // Passes a missing first tab on; npos + 1 would wrap to 0 and search from the start again.
        const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) {
            // Counted here because AddLine, which does the counting otherwise, is not reached.
            ++m_report.read;
            ++m_report.rejected;
            return;
        }
        AddLine(Utf8ToWide(line.substr(0, tab1)), Utf8ToWide(line.substr(tab1 + 1, tab2 - tab1 - 1)),
                Utf8ToWide(line.substr(tab2 + 1)));
    });
}

std::vector<uint8_t> CEcoTableBuilder::BuildTable() const
{
    std::vector<uint8_t> bytes(kEcoHeaderSize, 0);
    bytes.reserve(kEcoHeaderSize + m_positions.size() * kEcoRecordSize);
    // The map's order is the key order the lookups search in.
    for (const auto& [key, entry] : m_positions) {
        const int code = entry.first.code;
        // High byte first, as Load reads it: 64000 is stored as FA 00.
        bytes.push_back(static_cast<uint8_t>(code >> 8));
        bytes.push_back(static_cast<uint8_t>(code));
        bytes.insert(bytes.end(), entry.second.begin(), entry.second.end());
    }
    return bytes;
}

std::string CEcoTableBuilder::BuildNames() const
{
    std::string text;
    for (const auto& [code, choice] : m_names)
        text += WideToUtf8(FormatEcoCode(code)) + "\t" + WideToUtf8(choice.name) + "\n";
    return text;
}

void CEcoTableBuilder::Write(const std::wstring& tablePath, const std::wstring& namesPath) const
{
    const std::vector<uint8_t> table = BuildTable();
    // The files are replaced one after the other, table first, not as a pair.
    ReplaceFileAtomically(tablePath, [&](CFile& file) { file.Write(table.data(), table.size()); });
    const std::string names = BuildNames();
    ReplaceFileAtomically(namesPath, [&](CFile& file) { file.Write(names.data(), names.size()); });
}

} // namespace talvorn
