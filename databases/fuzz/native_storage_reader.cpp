// Feeds arbitrary bytes to the native database's storage readers. The first
// byte picks the reader: the header file (open, batch read, slot search,
// shift), the game data file (a game at the offset given by the next two
// bytes), an annotation block (read and attached to a short game at that
// offset), the team index or the game index.

#include "databases/native/IndexFiles.h"
#include "databases/native/NativeAnnotations.h"
#include "databases/native/NativeDataFile.h"
#include "databases/native/NativeHeaderFile.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace talvorn;

void HeaderFile(CMemFile& stream)
{
    CNativeHeaderFile file;
    file.OpenStream(stream, false, L"fuzz.krh");
    std::vector<NativeRecord> records;
    file.ReadRecords(records, 0, 64);
    file.FindDataSlot(0, CNativeHeaderFile::Offset::GameData);
    file.FindDataSlot(1, CNativeHeaderFile::Offset::Annotation);
    file.ShiftDataOffsets(1, 256, -2048);
    file.WriteRecords(records, 0, static_cast<int>(records.size()));
}

void DataFile(CMemFile& stream, uint64_t offset)
{
    CNativeDataFile file;
    file.OpenStream(stream, false, L"fuzz.krg");
    CGame game;
    file.ReadGameData(game, offset, -1);
    file.ReadTaggedTextType(offset);
    file.WriteGameData(game, offset, 0);
}

void AnnotationBlock(CMemFile& stream, uint64_t offset)
{
    CNativeDataFile file;
    file.OpenStream(stream, false, L"fuzz.kra");
    CGame game;
    const CPosition& start = game.GetCurrentPosition();
    std::vector<ChessMove> moves;
    CPosition position = start;
    position.GetLegalMoves(moves);
    game.EnterMove(moves.front());
    ReadAnnotations(file, game, 3, offset, -1);
    WriteAnnotations(file, game, 3, offset, 0);
    RewriteBlockGameNumber(file, offset, 4);
}

void TeamIndex(CMemFile& stream)
{
    CTeamIndexFile file;
    file.OpenStream(stream, false, L"fuzz.krj");
    std::vector<TeamPair> pairs;
    file.ReadBatch(pairs, 0, 100);
    file.Read(3);
    const int removed[] = {0, 2};
    file.DeleteRecords(removed);
    file.Write(5, {1, 2});
}

void GameIndex(CMemFile& stream)
{
    CGameIndexFile file;
    file.OpenStream(stream, false, L"fuzz.krgi");
    uint32_t offset = 0;
    file.ReadOffset(1, offset);
    file.ShiftOffsets(1, 7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    CMemFile stream(data + 3, size - 3);
    try {
        const uint64_t offset = static_cast<uint64_t>(data[1]) | static_cast<uint64_t>(data[2]) << 8;
        switch (data[0] % 5) {
        case 0: HeaderFile(stream); break;
        case 1: DataFile(stream, offset); break;
        case 2: TeamIndex(stream); break;
        case 3: AnnotationBlock(stream, offset); break;
        default: GameIndex(stream); break;
        }
    } catch (const CFileException&) {
        // Damage is reported, never followed.
    }
    return 0;
}
