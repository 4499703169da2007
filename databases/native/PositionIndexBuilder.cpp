#include "databases/native/PositionIndexBuilder.h"

#include "core/util/BinaryStream.h"
#include "core/util/ExceptionEx.h"
#include "core/util/PathHelpers.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionKey.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_map>

namespace talvorn {

namespace {

constexpr int32_t kInlineGame = 0x40000000;
constexpr int kPairOfValue[kSlotPairs] = {0, 1, 3, 4, 2};

// Calls visit(position, ply) for the start and every position of the line
// and its variations; position is the one at the line's start and comes
// back unchanged.
template <class Visit>
void VisitLine(const CMoveLine& line, CPosition& position, int ply, bool withStart, const Visit& visit)
{
    if (withStart) visit(position, ply);
    std::vector<std::pair<ChessMove, CMoveUndo>> played;
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line[i];
        for (int v = 0; v < node.GetVariationCount(); ++v)
            VisitLine(*node.GetVariation(v), position, ply + i, false, visit);
        CMoveUndo undo;
        position.MakeMove(node.GetMove(), undo);
        played.emplace_back(node.GetMove(), undo);
        visit(position, ply + i + 1);
    }
    for (auto it = played.rbegin(); it != played.rend(); ++it)
        position.UnmakeMove(it->first, it->second);
}

template <class Visit>
void VisitGame(const CGame& game, const Visit& visit)
{
    CPosition position(game.GetStartPosition());
    VisitLine(game.GetMainLine(), position, 0, true, visit);
}

std::string KeyOf(const CPosition& position)
{
    uint8_t bytes[kMaxPositionKeyLength];
    const size_t length = EncodePositionKey(position, bytes, sizeof bytes);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

void PutU32(std::string& out, uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        out.push_back(static_cast<char>(value >> shift));
    }
}

std::filesystem::path NativeFile(const std::wstring& path) { return WideToUtf8(NativePath(path)); }

void WriteWhole(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw CFileException(CFileException::genericException, 0, Utf8ToWide(path.string()));
}

// Reads each stored game's moves; text records and damaged games are passed
// over.
template <class Use>
void ForEachGame(CNativeGameDatabase& database, const Use& use)
{
    CGame game;
    for (int number = 0; number < database.GetGameCount(); ++number) {
        if (!database.HeaderFile().ReadRecord(number).IsGame()) continue;
        try {
            database.ReadGameContent(game, number, false, false);
        } catch (const CFileException&) {
            continue;
        } catch (const CInvalidArgException&) {
            continue;
        }
        use(game, number);
    }
}

} // namespace

PositionIndexCounts WritePositionIndex(const std::wstring& headerPath, int plies)
{
    PositionIndexCounts counts;
    std::unordered_map<std::string, int> ids; // key -> position number
    std::vector<std::vector<int>> games;      // position number -> games
    std::string gameIndex;
    const auto temporary = [&headerPath](const wchar_t* extension) {
        return std::make_pair(NativeFile(FindFamilyFile(headerPath, extension)),
                              NativeFile(FindFamilyFile(headerPath, extension)).concat(".new"));
    };
    const auto booster = temporary(L"krb");
    {
        CNativeGameDatabase database;
        database.Open(headerPath, false, true);
        counts.games = database.GetGameCount();
        PutU32(gameIndex, static_cast<uint32_t>(counts.games), false);
        for (int number = 0; number < counts.games; ++number)
            PutU32(gameIndex, database.HeaderFile().ReadRecord(number).gameDataOffset, false);

        CSearchBoosterFile signatures;
        signatures.Open(Utf8ToWide(booster.second.string()), true, false);
        ForEachGame(database, [&](const CGame& game, int number) {
            signatures.UpdateGame(game, number);
            VisitGame(game, [&](const CPosition& position, int ply) {
                if (ply <= plies) ids.emplace(KeyOf(position), static_cast<int>(ids.size()));
            });
        });
        signatures.Close();
        games.resize(ids.size());
        std::vector<int> reached;
        ForEachGame(database, [&](const CGame& game, int number) {
            reached.clear();
            VisitGame(game, [&](const CPosition& position, int) {
                const auto found = ids.find(KeyOf(position));
                if (found != ids.end()) reached.push_back(found->second);
            });
            std::sort(reached.begin(), reached.end());
            reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
            for (const int id : reached)
                games[static_cast<size_t>(id)].push_back(number);
        });
    }

    // Keys sorted as zero-padded byte strings: the header byte holds the
    // length, so padding never makes two keys equal.
    size_t keySize = 1;
    std::vector<std::pair<std::string, int>> sorted;
    sorted.reserve(ids.size());
    for (auto& [key, id] : ids) {
        keySize = std::max(keySize, key.size());
        sorted.emplace_back(key, id);
    }
    ids.clear();
    for (auto& entry : sorted)
        entry.first.resize(keySize, '\0');
    std::sort(sorted.begin(), sorted.end());
    counts.positions = static_cast<int>(sorted.size());

    std::string keyTable;
    PutU32(keyTable, 16, true);
    PutU32(keyTable, static_cast<uint32_t>(counts.games), true);
    PutU32(keyTable, static_cast<uint32_t>(sorted.size()), true);
    PutU32(keyTable, static_cast<uint32_t>(keySize), true);
    std::string chains;
    PutU32(chains, kChainBlockSize, false);
    PutU32(chains, static_cast<uint32_t>(-1), false);
    PutU32(chains, static_cast<uint32_t>(-1), false);
    int blocks = 0;
    std::vector<SlotPair> pairs((sorted.size() + kSlotPairs - 1) / kSlotPairs * kSlotPairs);
    for (size_t value = 0; value < sorted.size(); ++value) {
        keyTable += sorted[value].first;
        PutU32(keyTable, static_cast<uint32_t>(value), true);
        const std::vector<int>& list = games[static_cast<size_t>(sorted[value].second)];
        SlotPair& pair = pairs[value / kSlotPairs * kSlotPairs + static_cast<size_t>(kPairOfValue[value % kSlotPairs])];
        if (list.empty()) continue;
        if (list.size() <= 2 && list.back() + 1 < kInlineGame) {
            pair.first = (list[0] + 1) | kInlineGame;
            pair.last = list.size() == 2 ? list[1] + 1 : -1;
            continue;
        }
        ++counts.chains;
        pair.first = blocks;
        for (size_t start = 0; start < list.size(); start += kChainEntries) {
            const size_t n = std::min(list.size() - start, static_cast<size_t>(kChainEntries));
            const bool last = start + n == list.size();
            PutU32(chains, static_cast<uint32_t>(last ? -1 : blocks + 1), false);
            PutU32(chains, 0, false);
            PutU32(chains, static_cast<uint32_t>(n), false);
            for (size_t i = 0; i < static_cast<size_t>(kChainEntries); ++i)
                PutU32(chains, i < n ? static_cast<uint32_t>(list[start + i] + 1) : 0, false);
            pair.last = blocks++;
        }
    }
    std::string slots;
    PutU32(slots, kSlotBlockSize, false);
    PutU32(slots, static_cast<uint32_t>(-1), false);
    PutU32(slots, static_cast<uint32_t>(-1), false);
    for (const SlotPair& pair : pairs) {
        PutU32(slots, static_cast<uint32_t>(pair.first), false);
        PutU32(slots, static_cast<uint32_t>(pair.last), false);
    }

    const auto keys = temporary(L"rb0");
    const auto chainFile = temporary(L"rb1");
    const auto slotFile = temporary(L"rb2");
    const auto indexFile = temporary(L"krgi");
    WriteWhole(keys.second, keyTable);
    WriteWhole(chainFile.second, chains);
    WriteWhole(slotFile.second, slots);
    WriteWhole(indexFile.second, gameIndex);
    for (const auto& [path, written] : {booster, indexFile, slotFile, chainFile, keys}) {
        std::error_code error;
        std::filesystem::rename(written, path, error);
        if (error) throw CFileException(CFileException::accessDenied, error.value(), Utf8ToWide(path.string()));
    }
    return counts;
}

} // namespace talvorn
