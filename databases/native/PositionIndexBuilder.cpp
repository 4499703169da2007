#include "databases/native/PositionIndexBuilder.h"

#include "core/util/BinaryStream.h"
#include "core/util/ExceptionEx.h"
#include "core/util/PathHelpers.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionKey.h"
#include "platform/FileWriteLock.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace talvorn {

namespace {

constexpr int32_t kInlineGame = 0x40000000;
constexpr int kRecordBatch = 4096; // header records read at once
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

// Reads each stored game of [begin, end); text records and damaged games
// are passed over.
template <class Use>
void ForEachGame(CNativeGameDatabase& database, int begin, int end, const Use& use)
{
    end = std::min(end, database.GetGameCount());
    CGame game;
    std::vector<NativeRecord> records;
    for (int first = begin; first < end; first += kRecordBatch) {
        const int count = database.HeaderFile().ReadRecords(records, first, std::min(kRecordBatch, end - first));
        for (int i = 0; i < count; ++i) {
            if (!records[static_cast<size_t>(i)].IsGame()) continue;
            const int number = first + i;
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
}

// Runs work(part, begin, end) for `threads` contiguous parts of the games,
// each on a thread of its own; the first exception thrown is passed on.
template <class Work>
void InParts(int games, int threads, const Work& work)
{
    std::vector<std::thread> running;
    std::vector<std::exception_ptr> errors(static_cast<size_t>(threads));
    for (int part = 0; part < threads; ++part) {
        const int begin = static_cast<int>(static_cast<int64_t>(games) * part / threads);
        const int end = static_cast<int>(static_cast<int64_t>(games) * (part + 1) / threads);
        running.emplace_back([&, part, begin, end] {
            try {
                work(part, begin, end);
            } catch (...) {
                errors[static_cast<size_t>(part)] = std::current_exception();
            }
        });
    }
    for (std::thread& thread : running)
        thread.join();
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}

int ThreadsFor(int games, int asked)
{
    if (asked > 0) return std::max(1, std::min(asked, std::max(games, 1)));
    constexpr int kGamesPerThread = 2000;
    constexpr int kMostThreads = 8;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(games / kGamesPerThread, 1, std::min(cores, kMostThreads));
}

// Removes the files written beside the database when the index could not
// be finished, so a failed run leaves the database as it was.
class WrittenFiles {
public:
    void Add(const std::filesystem::path& path) { m_paths.push_back(path); }
    void Keep() { m_paths.clear(); }
    ~WrittenFiles()
    {
        for (const std::filesystem::path& path : m_paths) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }

private:
    std::vector<std::filesystem::path> m_paths;
};

} // namespace

PositionIndexCounts WritePositionIndex(const std::wstring& headerPath, int plies, int threads)
{
    const CFileWriteLock lock(headerPath);
    PositionIndexCounts counts;
    std::string gameIndex;
    const auto temporary = [&headerPath](const wchar_t* extension) {
        return std::make_pair(NativeFile(FindFamilyFile(headerPath, extension)),
                              NativeFile(FindFamilyFile(headerPath, extension)).concat(".new"));
    };
    {
        CNativeGameDatabase database;
        database.Open(headerPath, false, true);
        counts.games = database.GetGameCount();
        PutU32(gameIndex, static_cast<uint32_t>(counts.games), false);
        std::vector<NativeRecord> records;
        for (int first = 0; first < counts.games; first += kRecordBatch) {
            const int wanted = std::min(kRecordBatch, counts.games - first);
            const int count = database.HeaderFile().ReadRecords(records, first, wanted);
            for (int i = 0; i < wanted; ++i)
                PutU32(gameIndex, i < count ? records[static_cast<size_t>(i)].gameDataOffset : 0, false);
        }
    }
    threads = ThreadsFor(counts.games, threads);

    // First reading: the positions within the plies, and each game's
    // signature.
    std::vector<std::optional<BoosterSignature>> signatures(static_cast<size_t>(counts.games));
    std::vector<std::unordered_set<std::string>> partKeys(static_cast<size_t>(threads));
    // Each part reads through a handle of its own, opened once for both
    // readings.
    std::vector<std::unique_ptr<CNativeGameDatabase>> handles(static_cast<size_t>(threads));
    InParts(counts.games, threads, [&](int part, int begin, int end) {
        auto& handle = handles[static_cast<size_t>(part)];
        handle = std::make_unique<CNativeGameDatabase>();
        handle->Open(headerPath, false, true);
        std::unordered_set<std::string>& keys = partKeys[static_cast<size_t>(part)];
        ForEachGame(*handle, begin, end, [&](const CGame& game, int number) {
            signatures[static_cast<size_t>(number)] = BuildGameSignature(game);
            VisitGame(game, [&](const CPosition& position, int ply) {
                if (ply <= plies) keys.insert(KeyOf(position));
            });
        });
    });
    std::unordered_map<std::string, int> ids; // key -> position number
    for (std::unordered_set<std::string>& keys : partKeys) {
        for (auto node = keys.begin(); node != keys.end();)
            ids.emplace(std::move(keys.extract(node++).value()), static_cast<int>(ids.size()));
    }
    partKeys.clear();

    // Second reading: every game whose tree reaches an indexed position,
    // as (position, game) pairs in game order within each part.
    std::vector<std::vector<std::pair<int, int>>> partReached(static_cast<size_t>(threads));
    InParts(counts.games, threads, [&](int part, int begin, int end) {
        std::vector<std::pair<int, int>>& pairs = partReached[static_cast<size_t>(part)];
        std::vector<int> reached;
        ForEachGame(*handles[static_cast<size_t>(part)], begin, end, [&](const CGame& game, int number) {
            reached.clear();
            VisitGame(game, [&](const CPosition& position, int) {
                const auto found = ids.find(KeyOf(position));
                if (found != ids.end()) reached.push_back(found->second);
            });
            std::sort(reached.begin(), reached.end());
            reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
            for (const int id : reached)
                pairs.emplace_back(id, number);
        });
    });
    handles.clear();
    // The parts hold ascending, contiguous ranges of games, so taking them in
    // order lists each position's games ascending whatever the thread count.
    std::vector<std::vector<int>> games(ids.size()); // position number -> games
    for (std::vector<std::pair<int, int>>& pairs : partReached) {
        for (const auto& [id, number] : pairs)
            games[static_cast<size_t>(id)].push_back(number);
        std::vector<std::pair<int, int>>().swap(pairs);
    }

    WrittenFiles unfinished;
    const auto booster = temporary(L"krb");
    unfinished.Add(booster.second);
    {
        CSearchBoosterFile file;
        file.Open(Utf8ToWide(booster.second.string()), true, false);
        for (int number = 0; number < counts.games; ++number) {
            if (const auto& signature = signatures[static_cast<size_t>(number)])
                file.UpdateSignature(*signature, number);
        }
        file.Close();
    }
    signatures.clear();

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
    for (const auto& file : {keys, chainFile, slotFile, indexFile})
        unfinished.Add(file.second);
    WriteWhole(keys.second, keyTable);
    WriteWhole(chainFile.second, chains);
    WriteWhole(slotFile.second, slots);
    WriteWhole(indexFile.second, gameIndex);
    for (const auto& [path, written] : {booster, indexFile, slotFile, chainFile, keys}) {
        std::error_code error;
        std::filesystem::rename(written, path, error);
        if (error) throw CFileException(CFileException::accessDenied, error.value(), Utf8ToWide(path.string()));
    }
    unfinished.Keep();
    return counts;
}

} // namespace talvorn
