// Opens arbitrary bytes as a PGN database with an index cut from the same
// input: the first byte (times 4) is the index's length, the next bytes the
// index, the rest the PGN text. The open's consistency check and rebuild run,
// then every game and header is read, the name lists built and a search run.

#include "core/chess/Game.h"
#include "databases/HeaderSearchMask.h"
#include "core/fuzz/FuzzScratchFolder.h"
#include "databases/pgn/PgnGameDatabase.h"
#include "platform/Exception.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using namespace talvorn;

namespace {

void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const fuzz::CFuzzScratchFolder temporary("pgn_db_fuzz_");
    const std::filesystem::path& folder = temporary.Path();
    const size_t indexLength = std::min<size_t>(static_cast<size_t>(data[0]) * 4, size - 1);
    WriteFile(folder / "f.pgi", data + 1, indexLength);
    WriteFile(folder / "f.pgn", data + 1 + indexLength, size - 1 - indexLength);
    try {
        CPGNGameDatabase database;
        database.Open((folder / "f.pgn").wstring(), false, false);
        for (int i = 0; i < database.GetGameCount(); ++i) {
            CGame game;
            database.ReadGame(game, i);
            CGameHeader header;
            database.ReadHeader(header, i);
        }
        std::vector<std::wstring> names;
        database.GetPlayerNames(names);
        CHeaderSearchMask mask;
        mask.m_white = L"A";
        database.Search(mask);
    } catch (const CFileException&) { }
    return 0;
}
