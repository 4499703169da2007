#pragma once
// Builds a classification table and its names file from opening lines
// ("CODE<TAB>NAME<TAB>MOVES", the moves in PGN): each line's end position
// becomes a record with the line's code. Lines that reach the same position
// keep one record, that of the line with the fewest moves (the earlier line
// on a tie); each code is named after its shortest line the same way.

#include "databases/eco/EcoClassifier.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

struct CEcoBuildReport {
    int read = 0;
    int rejected = 0; // bad code, moves that don't read, no moves
    int merged = 0;   // lines whose position another line already gave
};

class CEcoTableBuilder {
public:
    explicit CEcoTableBuilder(bool sideToMoveKeyed = true) : m_sideToMoveKeyed(sideToMoveKeyed) { }

    // False when the line is rejected.
    bool AddLine(std::wstring_view code, std::wstring_view name, std::wstring_view moves);
    // Every line of a UTF-8 table; a first line "eco<TAB>name<TAB>pgn" and
    // empty lines are skipped.
    void AddTable(std::string_view text);

    // The table: header 0, records sorted by key.
    std::vector<uint8_t> BuildTable() const;
    // The names file: "CODE<TAB>NAME" per code, in code order.
    std::string BuildNames() const;
    // Writes both files (each replaced whole).
    void Write(const std::wstring& tablePath, const std::wstring& namesPath) const;

    const CEcoBuildReport& GetReport() const { return m_report; }

private:
    struct Choice {
        int code = 0;
        int moves = 0;
        std::wstring name;
    };

    bool m_sideToMoveKeyed;
    CEcoBuildReport m_report;
    std::map<EcoKey, std::pair<Choice, std::vector<uint8_t>>> m_positions;
    std::map<int, Choice> m_names;
};

} // namespace talvorn
