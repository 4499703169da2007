#pragma once
// The ECO classification table: a 2-byte header, then records of 26 bytes
// (ECO code big-endian in the header's code form, then the board packed in
// 24 bytes: per square an occupancy bit and, when set, the 4-bit piece code).
// Records are sorted by a 32-byte key, the 64 piece codes two to a byte. In a
// "krcod" table the king of the side to move is stored as 7 (White) or 15
// (Black), so the side to move is part of the key; other tables ("cod")
// ignore it.

#include "core/chess/Position.h"
#include "platform/MappedFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

constexpr size_t kEcoHeaderSize = 2;
constexpr size_t kEcoRecordSize = 26;
constexpr size_t kEcoBoardSize = 24;
constexpr uint8_t kWhiteKingToMove = 7;
constexpr uint8_t kBlackKingToMove = 15;

using EcoKey = std::array<uint8_t, 32>;

struct CEcoRecord {
    int code = 0;
    uint8_t board[kEcoBoardSize] = {};
};

// The 64 piece codes of a stored board; squares beyond the stored bits are empty.
void DecodeEcoBoard(const uint8_t stored[kEcoBoardSize], uint8_t board[64]);
// The search key of 64 piece codes.
EcoKey PackEcoKey(const uint8_t board[64]);
// The position's board as a table stores it: with sideToMoveKeyed, the first
// king of the side to move carries 7 or 15.
void EcoBoardOfPosition(const CPosition& position, bool sideToMoveKeyed, uint8_t board[64]);
int CountEcoPieces(const uint8_t board[64]);

class CECOClassifier {
public:
    // The table's kind follows the extension: "krcod" (any case) keys the
    // side to move. False, and not usable, when the file can't be read or its
    // length is not the header plus whole records.
    bool Open(const std::wstring& path);
    // The same over bytes held in memory.
    bool OpenData(std::vector<uint8_t> bytes, bool sideToMoveKeyed);
    void Close();

    bool IsUsable() const { return m_usable; }
    bool IsSideToMoveKeyed() const { return m_sideToMoveKeyed; }
    int GetRecordCount() const { return static_cast<int>(m_keys.size()); }
    int GetMinPieces() const { return m_minPieces; }
    uint16_t GetHeaderValue() const { return m_header; }

    // Records first .. first + count - 1 as far as they exist; returns how
    // many were read.
    int ReadRecords(int first, int count, CEcoRecord* records) const;
    // The smallest number of men on any stored board (32 for none).
    void ComputeMinPieces();
    // Binary search of the position's key; false when not usable, when the
    // position holds fewer men than any stored board, or when not found.
    bool Lookup(const CPosition& position, int& code) const;

private:
    bool Load(const uint8_t* data, size_t size);

    CMappedFile m_mapped;
    std::vector<uint8_t> m_owned;
    const uint8_t* m_data = nullptr;
    bool m_usable = false;
    bool m_sideToMoveKeyed = false;
    uint16_t m_header = 0;
    int m_minPieces = 32;
    // The records' keys and codes in file order, decoded once at opening.
    std::vector<EcoKey> m_keys;
    std::vector<uint16_t> m_codes;
};

} // namespace talvorn
