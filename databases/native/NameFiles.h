#pragma once
// The five name files of the native database: players, tournaments, teams,
// sources and annotators. Each is a record tree file whose records hold one
// name with its describing fields and the number of stored games that refer
// to it; a game record stores the slot of each of its names.

#include "core/util/TextUtilities.h"
#include "databases/native/NameRecords.h"
#include "databases/native/TreeRecordFile.h"

#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace talvorn {

// Sorts by code units and keeps each string once.
void SortAndRemoveDuplicates(std::vector<std::wstring>& names);

template <class Record>
class CNameRecordFile : public CTreeRecordFile {
public:
    CNameRecordFile() { SetRequiredDataLength(Record::kDataLength); }

    // A fresh short-form file of the kind's data length.
    void InitNew() override { StartFreshFile(Record::kDataLength); }
    void Dump() override { }

    Record ReadRecord(const std::vector<uint8_t>& data) const { return Record::Decode(data); }
    std::vector<uint8_t> EncodeRecord(const Record& record) const { return record.Encode(); }
    int CompareRecords(const Record& key, const Record& record) const { return Record::Compare(key, record); }

    // The record of a slot.
    Record ReadRecordAt(int slot)
    {
        ReadNode(slot, m_scratch);
        return ReadRecord(m_scratch.data);
    }

    // The slot of the record with the key's name, created when missing; its
    // game count goes up by 1.
    int AddGame(const Record& key)
    {
        if (m_cacheSlots) {
            key.LookupKey(m_lookupKey);
            if (const auto found = m_slots.find(m_lookupKey); found != m_slots.end()) {
                CountGame(found->second, key);
                return found->second;
            }
        }
        const int slot = FindOrAdd(key);
        if (m_cacheSlots) m_slots.emplace(m_lookupKey, slot);
        return slot;
    }

    // While on, AddGame remembers the slot of every key it found or added, so
    // that a name met again costs no tree walk (records never move while
    // the file is open). Off forgets them.
    void CacheSlots(bool on)
    {
        m_cacheSlots = on;
        if (!on) m_slots.clear();
    }

    void Close() override
    {
        CacheSlots(false);
        CTreeRecordFile::Close();
    }

    // Rewrites the data of an existing slot; links and balance stay.
    void ReplaceRecord(int slot, const Record& record)
    {
        TreeNode node;
        ReadNode(slot, node);
        node.data = EncodeRecord(record);
        WriteNode(slot, node);
    }

    // Links the tree anew (CTreeRecordFile::RebuildTree); with games, each
    // record's game count becomes its slot's entry (0 beyond it).
    void RebuildTree(const std::vector<uint32_t>* games)
    {
        std::vector<Record> records(static_cast<size_t>(GetSlotCount()));
        CTreeRecordFile::RebuildTree(
            [&](int32_t slot, std::vector<uint8_t>& data) {
                Record& record = records[static_cast<size_t>(slot)];
                record = ReadRecord(data);
                if (games == nullptr) return;
                record.m_games = static_cast<size_t>(slot) < games->size() ? (*games)[static_cast<size_t>(slot)] : 0;
                data = EncodeRecord(record);
            },
            [&](int32_t a, int32_t b) {
                return CompareRecords(records[static_cast<size_t>(a)], records[static_cast<size_t>(b)]) < 0;
            });
    }

    // The texts of the up to 256 records with the most games (every slot read,
    // free ones included), trimmed, empty ones left out, sorted and each once.
    void GetTopNameRecords(std::vector<std::wstring>& names, const std::function<std::wstring(const Record&)>& textOf)
    {
        constexpr size_t kMaxRecords = 256;
        names.clear();
        std::vector<Record> top;
        top.reserve(kMaxRecords + 1);
        std::vector<TreeNode> batch;
        for (int first = 0; first < GetSlotCount();) {
            const int count = ReadNodeRange(first, static_cast<int>(kMaxRecords), batch);
            if (count == 0) break;
            first += count;
            for (const TreeNode& node : batch)
                InsertByGames(top, ReadRecord(node.data), kMaxRecords);
        }
        for (const Record& record : top) {
            std::wstring text = TrimWhitespace(textOf(record));
            if (!text.empty()) names.push_back(std::move(text));
        }
        SortAndRemoveDuplicates(names);
    }

private:
    // AddGame's walk of the tree.
    int FindOrAdd(const Record& key)
    {
        std::vector<int32_t> path;
        const int result =
            FindPath([&](const TreeNode& node) { return CompareRecords(key, ReadRecord(node.data)); }, path);
        if (result == 0) {
            const int slot = path.back();
            Record record = ReadRecord(m_scratch.data);
            ++record.m_games;
            if constexpr (std::is_same_v<Record, TournamentRecord>) record.RefreshFrom(key);
            ReplaceRecord(slot, record);
            return slot;
        }
        Record record = key;
        record.m_games = key.m_games + 1;
        TreeNode node;
        node.data = EncodeRecord(record);
        const int slot = AllocateNode(node);
        LinkNewNode(path, result, slot);
        return slot;
    }

    // One game more for the record of a slot the key found, as FindOrAdd
    // counts it, on the stored bytes: the other fields of a record the key
    // matches stay as stored, a tournament's take the key's.
    void CountGame(int slot, const Record& key)
    {
        ReadNode(slot, m_scratch);
        std::vector<uint8_t>& data = m_scratch.data;
        uint8_t* counts = data.data() + Record::kDataLength - Record::kCountsSize;
        uint32_t games = 0;
        for (int i = 0; i < 4; ++i)
            games |= static_cast<uint32_t>(counts[i]) << (8 * i);
        ++games;
        if constexpr (std::is_same_v<Record, TournamentRecord>) {
            std::vector<uint8_t> refreshed = EncodeRecord(key);
            std::copy(counts + 4, counts + 8, refreshed.end() - 4); // the reserved word stays
            data = std::move(refreshed);
            counts = data.data() + Record::kDataLength - Record::kCountsSize;
        }
        for (int i = 0; i < 4; ++i)
            counts[i] = static_cast<uint8_t>(games >> (8 * i));
        WriteNode(slot, m_scratch);
    }

    bool m_cacheSlots = false;
    std::unordered_map<std::string, int> m_slots;
    std::string m_lookupKey;

    // top stays ordered by game count, most first, and holds at most limit.
    static void InsertByGames(std::vector<Record>& top, Record record, size_t limit)
    {
        if (top.size() == limit && record.m_games <= top.back().m_games) return;
        int lo = 0;
        int hi = static_cast<int>(top.size()) - 1;
        int place = -1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const uint32_t games = top[static_cast<size_t>(mid)].m_games;
            if (games == record.m_games) {
                place = mid;
                break;
            }
            if (games < record.m_games)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        if (place < 0) place = lo;
        top.insert(top.begin() + place, std::move(record));
        if (top.size() > limit) top.pop_back();
    }
};

class CPlayerFile : public CNameRecordFile<PlayerRecord> {
public:
    // The player list: "last, first" of the players with the most games.
    void GetPlayerNames(std::vector<std::wstring>& names);
};

class CTournamentFile : public CNameRecordFile<TournamentRecord> {
public:
    void GetEventNames(std::vector<std::wstring>& names);
    // The distinct sites of the tournaments with the most games.
    void GetSiteNames(std::vector<std::wstring>& names);
};

class CTeamFile : public CNameRecordFile<TeamRecord> {
public:
    // One game fewer; never below 0.
    void RemoveGame(int slot);
};

class CSourceFile : public CNameRecordFile<SourceRecord> { };

class CAnnotatorFile : public CNameRecordFile<AnnotatorRecord> { };

} // namespace talvorn
