#pragma once
// The records of the five name files: players, tournaments, teams, sources
// and annotators. Texts are kept as the bytes of the system ANSI code page, cut
// to their field size - 1; they compare as unsigned byte strings. In the file
// the kind's fields come first, then the game count and the reserved word, all
// numbers little-endian.

#include "core/chess/GameHeader.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace talvorn {

// year * 512 + month * 32 + day.
uint32_t PackNameDate(const CDateRecord& date);
CDateRecord UnpackNameDate(uint32_t packed);

// What the native form could not keep of a game's text as it was: tags cut
// to their field's length (or a round deeper than two numbers), comment
// characters written as their nearest text (StoredTextChars.h), names the
// code page cannot hold and tags it has no field for.
struct NativeTextChanges {
    int tagsShortened = 0;
    // The tags cut, each with the number of games it was cut in.
    std::map<std::wstring, int> tagsShortenedByName;
    int charactersAsText = 0;
    // Player, event, site and team names the code page could not hold, as
    // given, each with the text stored in its place.
    std::map<std::wstring, std::wstring> namesInLatin;
    // The tags the native form has no field for, each with the number of
    // games that had it.
    std::map<std::wstring, int> tagsNotKept;
    // Games whose comments, symbols, clock readings or start position were
    // not kept as given (each named by its own notes when appended).
    int gamesNotKeptAsGiven = 0;
    // Clock readings and move times given to the millisecond, which the
    // record keeps to hundredths of a second.
    int clockReadingsCut = 0;
    // Tag values that the header's field holds but writes back in its own
    // form (Round "-" as "?", TimeControl "300+0" as "300"): the value as
    // given and as it reads back, with the number of games.
    std::map<std::pair<std::wstring, std::wstring>, int> tagFormsChanged;

    bool KeepsAll() const
    {
        return tagsShortened == 0 && charactersAsText == 0 && namesInLatin.empty() && tagsNotKept.empty() &&
            gamesNotKeptAsGiven == 0 && clockReadingsCut == 0 && tagFormsChanged.empty();
    }
    int CountTagFormsChanged() const;
    int CountTagsNotKept() const;
    NativeTextChanges& operator+=(const NativeTextChanges& other);
};

// The bytes the name files keep of a tournament's title and site and of a
// team's name.
constexpr size_t kStoredEventLength = 39;
constexpr size_t kStoredSiteLength = 29;
constexpr size_t kStoredTeamLength = 44;

// Text to the system ANSI code page (characters the page lacks as their
// nearest text), cut at a character boundary to maxBytes and at any zero byte.
std::string ToFieldText(const std::wstring& text, size_t maxBytes);
// Counts what ToFieldText changes of the text: cut, and named when the code
// page cannot hold it.
void CountFieldChanges(const wchar_t* tag, const std::wstring& text, size_t maxBytes, NativeTextChanges& changes);
// The same for a player name (the White or Black tag) as
// PlayerRecord::SetFromName stores it.
void CountPlayerNameChanges(const wchar_t* tag, const std::wstring& name, NativeTextChanges& changes);
// Counts a tag cut short, by name.
void CountShortenedTag(const wchar_t* tag, NativeTextChanges& changes);
std::wstring FromFieldText(const std::string& bytes);

struct NameRecordBase {
    uint32_t m_reserved = 0; // carried unchanged
    uint32_t m_games = 0;
    // Every kind stores the game count, then the reserved word, as the
    // last 8 bytes of its data.
    static constexpr int kCountsSize = 8;
};

struct PlayerRecord : NameRecordBase {
    static constexpr int kDataLength = 58;
    std::string m_last;  // at most 29 bytes
    std::string m_first; // at most 19 bytes

    // "last, first": parts trimmed, letters as typed; without a comma (or
    // with one first) the whole text is the last name.
    void SetFromName(const std::wstring& name);
    // The last name, then ", " and the first name when there is one.
    std::wstring FormatName() const;

    static PlayerRecord Decode(const std::vector<uint8_t>& data);
    std::vector<uint8_t> Encode() const;
    static int Compare(const PlayerRecord& key, const PlayerRecord& record);
    // Bytes equal for two records exactly when Compare finds them equal.
    void LookupKey(std::string& key) const;
};

struct TournamentRecord : NameRecordBase {
    static constexpr int kDataLength = 90;
    std::string m_title; // at most 39 bytes
    std::string m_site;  // at most 29 bytes
    uint32_t m_date = 0; // packed
    uint16_t m_type = 0;
    uint16_t m_secondValue = 0; // carried unchanged
    uint8_t m_category = 0;
    uint8_t m_flags = 0; // bits 0 and 1: the event's flag; kUndatedEvent
    // The date is a game's own, the event had none: GetEvent gives none.
    static constexpr uint8_t kUndatedEvent = 4;
    int16_t m_rounds = 0;

    void SetFromEvent(const CGameEventInfo& event);
    CGameEventInfo GetEvent() const;
    int32_t GetYear() const { return UnpackNameDate(m_date).m_year; }
    // An existing tournament takes the fields of the latest game's event.
    void RefreshFrom(const TournamentRecord& key);

    static TournamentRecord Decode(const std::vector<uint8_t>& data);
    std::vector<uint8_t> Encode() const;
    // Year descending, then title, then site.
    static int Compare(const TournamentRecord& key, const TournamentRecord& record);
    // Bytes equal for two records exactly when Compare finds them equal.
    void LookupKey(std::string& key) const;
};

struct TeamRecord : NameRecordBase {
    static constexpr int kDataLength = 63;
    std::string m_name; // at most 44 bytes
    int32_t m_edition = 0;
    bool m_season = false;
    int32_t m_year = 0;
    uint8_t m_lastByte = 0; // the team's nation

    void SetFromTeam(const CGameTeamInfo& team);
    CGameTeamInfo GetTeam() const;

    static TeamRecord Decode(const std::vector<uint8_t>& data);
    std::vector<uint8_t> Encode() const;
    // Name, edition, season (set first), year, last byte.
    static int Compare(const TeamRecord& key, const TeamRecord& record);
    // Bytes equal for two records exactly when Compare finds them equal.
    void LookupKey(std::string& key) const;
};

struct SourceRecord : NameRecordBase {
    static constexpr int kDataLength = 59;
    std::string m_title;      // at most 24 bytes
    std::string m_secondText; // at most 15 bytes
    uint32_t m_firstDate = 0;
    uint32_t m_secondDate = 0;
    uint8_t m_firstByte = 0;
    uint8_t m_secondByte = 0;

    static SourceRecord Decode(const std::vector<uint8_t>& data);
    std::vector<uint8_t> Encode() const;
    static int Compare(const SourceRecord& key, const SourceRecord& record);
    // Bytes equal for two records exactly when Compare finds them equal.
    void LookupKey(std::string& key) const;
};

struct AnnotatorRecord : NameRecordBase {
    static constexpr int kDataLength = 53;
    std::string m_name; // at most 44 bytes

    static AnnotatorRecord Decode(const std::vector<uint8_t>& data);
    std::vector<uint8_t> Encode() const;
    static int Compare(const AnnotatorRecord& key, const AnnotatorRecord& record);
    // Bytes equal for two records exactly when Compare finds them equal.
    void LookupKey(std::string& key) const;
};

// The event date of a header's event data.
CDateRecord GetEventDate(const CGameHeader& header);

} // namespace talvorn
