/*
 * Loads a table of packed boards into two parallel arrays, keys and codes, and finds a position's
 * code by bisecting the keys. Both open methods close the old table, then share Load, which
 * decodes each record once and derives the smallest number of men. Lookup turns the position into
 * the same key form and compares bytes. It needs the records in ascending key order, because
 * nothing here sorts them.
 */
#include "databases/eco/EcoClassifier.h"

#include "core/binary/BitStream.h"
#include "core/binary/PackedBoard.h"
#include "core/util/PathHelpers.h"
#include "core/util/TextUtilities.h"

#include <algorithm>
#include <cstring>

namespace talvorn {

// An empty square uses one bit and an occupied one five, so 32 men fill the 24 bytes exactly: 64 +
// 32 * 4 = 192 bits.
void DecodeEcoBoard(const uint8_t stored[kEcoBoardSize], uint8_t board[64])
{
    CBitReader reader(stored, kEcoBoardSize);
    for (int square = 0; square < 64; ++square)
        board[square] = static_cast<uint8_t>(reader.ReadBit() != 0 ? reader.ReadNibble() : 0u);
}

// The lower square goes into the high nibble, so comparing bytes orders keys like the 64 codes in
// turn: codes 1 and 9 give 0x19.
EcoKey PackEcoKey(const uint8_t board[64])
{
    EcoKey key;
    for (size_t k = 0; k < key.size(); ++k)
        key[k] = static_cast<uint8_t>(((board[2 * k] & 15u) << 4) | (board[2 * k + 1] & 15u));
    return key;
}

// Patches a copy, so the position keeps its normal king codes, 1 and 9. A board without that king
// stays as copied.
void EcoBoardOfPosition(const CPosition& position, bool sideToMoveKeyed, uint8_t board[64])
{
    std::memcpy(board, position.m_board, 64);
    if (!sideToMoveKeyed) return;
    const bool black = position.GetSideToMove() != 0;
    const uint8_t king = black ? 9 : 1;
    uint8_t* first = std::find(board, board + 64, king);
    if (first != board + 64) *first = black ? kBlackKingToMove : kWhiteKingToMove;
}

int CountEcoPieces(const uint8_t board[64])
{
    return static_cast<int>(std::count_if(board, board + 64, [](uint8_t code) { return code != 0; }));
}

bool CECOClassifier::Open(const std::wstring& path)
{
    Close();
    const std::wstring extension = path.substr(FindFileExtension(path));
    m_sideToMoveKeyed = EqualsNoCase(extension, L"krcod");
    if (!m_mapped.Open(NativePath(path))) return false;
    if (!Load(m_mapped.Data(), m_mapped.Size())) Close();
    return m_usable;
}

bool CECOClassifier::OpenData(std::vector<uint8_t> bytes, bool sideToMoveKeyed)
{
    Close();
    m_sideToMoveKeyed = sideToMoveKeyed;
    // m_data will point into this vector, so it must stay unchanged until Close.
    m_owned = std::move(bytes);
    if (!Load(m_owned.data(), m_owned.size())) Close();
    return m_usable;
}

void CECOClassifier::Close()
{
    m_mapped.Close();
    m_owned.clear();
    m_data = nullptr;
    m_usable = false;
    m_keys.clear();
    m_codes.clear();
    m_minPieces = 32;
}

bool CECOClassifier::Load(const uint8_t* data, size_t size)
{
    // The first test keeps the unsigned subtraction from wrapping. 54 bytes hold two records; 2
    // bytes make a usable table with none.
    if (size < kEcoHeaderSize || (size - kEcoHeaderSize) % kEcoRecordSize != 0) return false;
    m_data = data;
    m_header = static_cast<uint16_t>(data[0] | (data[1] << 8));
    const size_t count = (size - kEcoHeaderSize) / kEcoRecordSize;
    // GetRecordCount returns the size as an int.
    if (count > static_cast<size_t>(INT32_MAX)) return false;
    m_keys.resize(count);
    m_codes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* record = data + kEcoHeaderSize + i * kEcoRecordSize;
        m_codes[i] = static_cast<uint16_t>((record[0] << 8) | record[1]);
        uint8_t board[64];
        DecodeEcoBoard(record + 2, board);
        m_keys[i] = PackEcoKey(board);
    }
    // Must be set before ComputeMinPieces, which reads through ReadRecords and would get nothing
    // from an unusable table.
    m_usable = true;
    ComputeMinPieces();
    return true;
}

int CECOClassifier::ReadRecords(int first, int count, CEcoRecord* records) const
{
    if (!m_usable || first < 0 || count <= 0 || first >= GetRecordCount()) return 0;
    // Subtracting instead of adding first + count avoids int overflow for a huge count.
    const int read = std::min(count, GetRecordCount() - first);
    for (int i = 0; i < read; ++i) {
        const uint8_t* record = m_data + kEcoHeaderSize + static_cast<size_t>(first + i) * kEcoRecordSize;
        records[i].code = (record[0] << 8) | record[1];
        std::memcpy(records[i].board, record + 2, kEcoBoardSize);
    }
    return read;
}

void CECOClassifier::ComputeMinPieces()
{
    m_minPieces = 32;
    constexpr int kBatch = 1024;
    std::vector<CEcoRecord> batch(kBatch);
    for (int first = 0; first < GetRecordCount(); first += kBatch) {
        const int read = ReadRecords(first, kBatch, batch.data());
        for (int i = 0; i < read; ++i) {
            uint8_t board[64];
            DecodeEcoBoard(batch[static_cast<size_t>(i)].board, board);
            int pieces = 0;
            // Counting stops at the current minimum, since such a board can't lower it.
            for (int square = 0; square < 64 && pieces < m_minPieces; ++square)
                pieces += board[square] != 0;
            m_minPieces = std::min(m_minPieces, pieces);
        }
    }
}

bool CECOClassifier::Lookup(const CPosition& position, int& code) const
{
    if (!m_usable) return false;
    uint8_t board[64];
    EcoBoardOfPosition(position, m_sideToMoveKeyed, board);
    // Equal keys mean equally many men, so no record can match here and the search is saved.
    if (CountEcoPieces(board) < m_minPieces) return false;
    const EcoKey key = PackEcoKey(board);
    size_t low = 0;
    size_t high = m_keys.size();
    // The key, if present, lies in [low, high). A miss leaves code untouched, which callers rely
    // on to keep an earlier result.
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = std::memcmp(key.data(), m_keys[middle].data(), key.size());
        if (order == 0) {
            code = m_codes[middle];
            return true;
        }
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return false;
}

} // namespace talvorn
