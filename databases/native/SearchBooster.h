#pragma once
// The search booster ("krb"): one 52-byte signature per game summing up the
// positions of its main line (squares pawns, kings and pieces stood on,
// blocked pawn pairs, how few pieces and pawns were left). A position search
// replays only the games whose signature may contain the position.
//
// File: u32 record count (signatures + 1), u16 version, u16 record size 52,
// all big-endian; signature n at 52 * (n + 1). Squares inside a signature
// are rank * 8 + file, unlike the rest of the program.

#include "core/chess/Game.h"
#include "core/chess/Position.h"
#include "databases/native/StreamFileBase.h"

#include <cstdint>
#include <span>
#include <vector>

namespace talvorn {

constexpr uint32_t kBoosterRecordSize = 52;

struct BoosterSignature {
    uint32_t blocked = 0; // 24 bits
    uint8_t material = 0;
    uint8_t fewerThanTwo = 0;
    uint8_t none = 0;
    uint64_t whitePawns = 0;
    uint64_t blackPawns = 0;
    uint32_t kings = 0;
    uint64_t whiteMajors = 0;
    uint64_t blackMajors = 0;
    uint64_t whiteMinors = 0;
    uint64_t blackMinors = 0;

    // A record never written (no king ever stood anywhere) is no signature:
    // it rules nothing out.
    bool IsWritten() const { return kings != 0; }
    bool operator==(const BoosterSignature&) const = default;
};

void AddPositionToSignature(BoosterSignature& signature, const CPosition& position);
// A zeroed signature with the one position added.
BoosterSignature BuildSignature(const CPosition& position);
// The start position and every position of the main line.
BoosterSignature BuildGameSignature(const CGame& game);
bool SignatureMayContain(const BoosterSignature& position, const BoosterSignature& game);

void EncodeSignature(const BoosterSignature& signature, uint8_t bytes[kBoosterRecordSize]);
// Sets the ranks that are not stored: White pawns' second rank and Black
// pawns' seventh rank all ones.
BoosterSignature DecodeSignature(const uint8_t bytes[kBoosterRecordSize]);

class CSearchBoosterFile : public CStreamFileBase {
public:
    void Load() override { ReadHeader(); }
    void InitNew() override;

    // Refuses a record size other than 52 (CFileException, invalidFile). The
    // version is kept; writes are meant for version 1 only.
    void ReadHeader();
    void WriteHeader();
    int GetSignatureCount() const { return m_count; }
    int GetVersion() const { return m_version; }
    void SetCount(int signatures);

    // Fills a gap before game number with zeroed records, then writes the
    // game's signature.
    void UpdateGame(const CGame& game, int number);
    void UpdateSignature(const BoosterSignature& signature, int number);
    // Removes the records of the games (ascending); numbers beyond the stored
    // signatures are skipped.
    void DeleteRecords(std::span<const int> numbers);
    BoosterSignature ReadSignature(int number);

    // Appends every game of 0 .. gameCount - 1 whose signature may contain
    // the position, ascending; games without a signature stay candidates.
    void FindCandidates(const CPosition& position, int gameCount, std::vector<int>& out);
    // Keeps, in place and in order, the listed games that may contain the
    // position; returns how many remain.
    int FilterCandidates(const CPosition& position, int* numbers, int count);

private:
    void WriteSignature(int number, const BoosterSignature& signature);

    int m_count = 0;
    int m_version = 1;
};

} // namespace talvorn
