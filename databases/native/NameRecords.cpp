/*
 * Converts name records between their fields in memory, the fixed-width bytes of the name files
 * and the event, team and date structures of a game. One field list per kind of record drives both
 * CFieldReader and CFieldWriter, so reading and writing share a single layout. Compare gives the
 * order of the tree and LookupKey packs the same fields into a string for the slot cache, so the
 * two must agree on which records are equal. The counting functions repeat the conversion to
 * stored text to report which names are replaced or cut.
 */
#include "databases/native/NameRecords.h"

#include "core/chess/StoredTextChars.h"
#include "core/util/CodePage.h"
#include "core/util/StreamStrings.h"
#include "databases/PlayerNameRule.h"

#include <algorithm>

namespace talvorn {

namespace {

// Builds a record's data in file order.
class CFieldWriter {
public:
    explicit CFieldWriter(int length) { m_bytes.reserve(static_cast<size_t>(length)); }

    // Fills exactly fieldSize bytes and keeps the last one for a zero: a field of 30 holds at most
    // 29 bytes of text, and a text of 5 bytes is followed by 25 zeros.
    void Text(const std::string& text, size_t fieldSize)
    {
        const size_t kept = std::min(text.size(), fieldSize - 1);
        m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
        m_bytes.resize(m_bytes.size() + fieldSize - kept, 0);
    }
    // A little-endian number of `width` bytes.
    template <class T>
    void Number(const T& value, int width)
    {
        // The low byte goes first, so 300 in two bytes becomes 44, 1. A value too large for the
        // width loses its upper bytes, and a negative one keeps the low bytes of its two's
        // complement.
        for (int i = 0; i < width; ++i)
            m_bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    }
    void Counts(const NameRecordBase& record)
    {
        Number(record.m_games, 4);
        Number(record.m_reserved, 4);
    }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads a record's data in file order; bytes past the end read as zero.
class CFieldReader {
public:
    // Only a reference to the data is kept, so the vector must outlive the reader.
    explicit CFieldReader(const std::vector<uint8_t>& data) : m_data(data) { }

    void Text(std::string& text, size_t fieldSize)
    {
        text.clear();
        for (size_t i = 0; i < fieldSize; ++i) {
            const uint8_t byte = At(m_position + i);
            if (byte == 0) break;
            text.push_back(static_cast<char>(byte));
        }
        // The position moves by the whole field, however early the zero came, so that the next
        // field starts at its own offset.
        m_position += fieldSize;
    }
    // A little-endian number of `width` bytes.
    template <class T>
    void Number(T& value, int width)
    {
        uint32_t number = 0;
        for (int i = 0; i < width; ++i)
            number |= static_cast<uint32_t>(At(m_position + static_cast<size_t>(i))) << (8 * i);
        m_position += static_cast<size_t>(width);
        value = static_cast<T>(number);
    }
    void Counts(NameRecordBase& record)
    {
        Number(record.m_games, 4);
        Number(record.m_reserved, 4);
    }

private:
    uint8_t At(size_t index) const { return index < m_data.size() ? m_data[index] : 0; }
    const std::vector<uint8_t>& m_data;
    size_t m_position = 0;
};

// Each record's fields in file order, one list for reading (a CFieldReader
// and a record) and writing (a CFieldWriter and a const record).
template <class Fields, class Record>
void PlayerFields(Fields& fields, Record& record)
{
    fields.Text(record.m_last, 30);
    fields.Text(record.m_first, 20);
    // The counts come last in every list, because CNameRecordFile::CountGame finds the game count
    // by its distance from the end of the data. The widths here add up to 58 bytes: 30 + 20 + 8.
    fields.Counts(record);
}

// The widths add up to 90 bytes, 82 of fields and 8 of counts. Moving or resizing a field changes
// the format of the stored files.
template <class Fields, class Record>
void TournamentFields(Fields& fields, Record& record)
{
    fields.Text(record.m_title, 40);
    fields.Text(record.m_site, 30);
    fields.Number(record.m_date, 4);
    fields.Number(record.m_type, 2);
    fields.Number(record.m_secondValue, 2);
    fields.Number(record.m_category, 1);
    fields.Number(record.m_flags, 1);
    fields.Number(record.m_rounds, 2);
    fields.Counts(record);
}

template <class Fields, class Record>
void TeamFields(Fields& fields, Record& record)
{
    fields.Text(record.m_name, 45);
    fields.Number(record.m_edition, 4);
    fields.Number(record.m_season, 1);
    fields.Number(record.m_year, 4);
    fields.Number(record.m_lastByte, 1);
    fields.Counts(record);
}

template <class Fields, class Record>
void SourceFields(Fields& fields, Record& record)
{
    fields.Text(record.m_title, 25);
    fields.Text(record.m_secondText, 16);
    fields.Number(record.m_firstDate, 4);
    fields.Number(record.m_secondDate, 4);
    fields.Number(record.m_firstByte, 1);
    fields.Number(record.m_secondByte, 1);
    fields.Counts(record);
}

template <class Fields, class Record>
void AnnotatorFields(Fields& fields, Record& record)
{
    fields.Text(record.m_name, 45);
    fields.Counts(record);
}

// The field list is a template argument, so each record kind gets its own decoder from the one
// list. Data shorter than the layout still decodes, with empty texts and zeros for what is absent.
template <class Record, void (*List)(CFieldReader&, Record&)>
Record DecodeFields(const std::vector<uint8_t>& data)
{
    CFieldReader reader(data);
    Record record;
    List(reader, record);
    return record;
}

template <class Record, void (*List)(CFieldWriter&, const Record&)>
std::vector<uint8_t> EncodeFields(const Record& record)
{
    // kDataLength only reserves memory here; the field list decides how many bytes come out. The
    // two must match, since CountGame uses kDataLength to find the counts.
    CFieldWriter writer(Record::kDataLength);
    List(writer, record);
    return writer.Take();
}

template <class T>
int Order(const T& a, const T& b)
{
    // Comparing instead of subtracting gives the right sign even for values so far apart that
    // their difference would overflow.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Zero-terminated byte strings, bytes unsigned, a prefix first.
int CompareBytes(const std::string& a, const std::string& b)
{
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// The number takes four bytes whatever its value, so a key needs no separator after it.
void AppendNumber(std::string& key, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        key.push_back(static_cast<char>(value >> (8 * i)));
}

} // namespace

// The day takes bits 0 to 4, the month bits 5 to 8 and the year the bits from 9 up. 15 March 2024
// gives 15 + 3 * 32 + 2024 * 512 = 1036399. Nothing is masked, so a day above 31 or a month above
// 15 would spill into the next part.
uint32_t PackNameDate(const CDateRecord& date)
{
    const auto day = static_cast<uint32_t>(date.m_day);
    const auto month = static_cast<uint32_t>(date.m_month);
    const auto year = static_cast<uint32_t>(date.m_year);
    return day | (month | year << 4) << 5;
}

CDateRecord UnpackNameDate(uint32_t packed)
{
    // The signed type lets the shift by 9 bring back a year below zero. For 1036399 the three
    // parts come out as 2024, 3 and 15.
    const auto value = static_cast<int32_t>(packed);
    return CDateRecord(value >> 9, (value >> 5) & 15, value & 31);
}

std::string ToFieldText(const std::wstring& text, size_t maxBytes)
{
    std::wstring held = text;
    MakeCodePageText(held, kCodePageAnsi);
    std::string bytes = ConvertWithinLimit(held, kCodePageAnsi, maxBytes);
    // Cuts the text at its first zero, where a reader of the field would stop, so a key compares
    // equal to its own record read back. Without a zero, find returns npos and the size stays.
    // LookupKey relies on this too, as it separates texts with a zero.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return bytes;
}

namespace {

// The sum of a map's game counts.
template <class Counts>
int SumOfGames(const Counts& counts)
{
    int sum = 0;
    for (const auto& [key, games] : counts)
        sum += games;
    return sum;
}

} // namespace

int NativeTextChanges::CountTagsNotKept() const { return SumOfGames(tagsNotKept); }

int NativeTextChanges::CountTagFormsChanged() const { return SumOfGames(tagFormsChanged); }

// Counts add up, entry by entry in the maps, where a name only the other side has starts from 0.
// namesInLatin holds forms and no counts, so its entries are just joined.
NativeTextChanges& NativeTextChanges::operator+=(const NativeTextChanges& other)
{
    tagsShortened += other.tagsShortened;
    for (const auto& [name, games] : other.tagsShortenedByName)
        tagsShortenedByName[name] += games;
    charactersAsText += other.charactersAsText;
    gamesNotKeptAsGiven += other.gamesNotKeptAsGiven;
    namesInLatin.insert(other.namesInLatin.begin(), other.namesInLatin.end());
    for (const auto& [name, games] : other.tagsNotKept)
        tagsNotKept[name] += games;
    clockReadingsCut += other.clockReadingsCut;
    for (const auto& [form, games] : other.tagFormsChanged)
        tagFormsChanged[form] += games;
    return *this;
}

void CountShortenedTag(const wchar_t* tag, NativeTextChanges& changes)
{
    ++changes.tagsShortened;
    ++changes.tagsShortenedByName[tag];
}

// One text can count both ways: as replaced, when characters had to be changed for the code page,
// and as shortened. The entry in namesInLatin pairs the text as given with what will be read back
// from the file.
void CountFieldChanges(const wchar_t* tag, const std::wstring& text, size_t maxBytes, NativeTextChanges& changes)
{
    std::wstring held = text;
    if (MakeCodePageText(held, kCodePageAnsi) > 0)
        changes.namesInLatin.emplace(text, FromFieldText(ToFieldText(text, maxBytes)));
    // The length is that of the replaced text, since this is what ToFieldText cuts. A text of
    // exactly maxBytes is not shortened.
    if (WideToCodePage(held, kCodePageAnsi).size() > maxBytes) CountShortenedTag(tag, changes);
}

// Last and first name have limits of their own, so each part is checked apart, yet the name counts
// as one shortened tag even when both are cut.
void CountPlayerNameChanges(const wchar_t* tag, const std::wstring& name, NativeTextChanges& changes)
{
    std::wstring first;
    std::wstring last;
    SplitNameAtCommaAsTyped(name, first, last);
    bool unheld = false;
    bool shortened = false;
    for (const auto& [part, maxBytes] :
         {std::pair(&last, kStoredLastNameLength), std::pair(&first, kStoredFirstNameLength)}) {
        std::wstring held = *part;
        unheld |= MakeCodePageText(held, kCodePageAnsi) > 0;
        shortened |= WideToCodePage(held, kCodePageAnsi).size() > maxBytes;
    }
    if (shortened) CountShortenedTag(tag, changes);
    if (!unheld) return;
    // Going through a PlayerRecord reports the name as the file will show it, split, replaced and
    // cut.
    PlayerRecord stored;
    stored.SetFromName(name);
    changes.namesInLatin.emplace(name, stored.FormatName());
}

std::wstring FromFieldText(const std::string& bytes) { return CodePageToWide(bytes, kCodePageAnsi); }

// Sets the two names only and, unlike SetFromEvent and SetFromTeam, leaves m_games as it is. A new
// record is stored with the key's count plus 1, so a key should come here with a count of 0.
void PlayerRecord::SetFromName(const std::wstring& name)
{
    std::wstring first;
    std::wstring last;
    SplitNameAtCommaAsTyped(name, first, last);
    m_last = ToFieldText(last, kStoredLastNameLength);
    m_first = ToFieldText(first, kStoredFirstNameLength);
}

std::wstring PlayerRecord::FormatName() const
{
    std::wstring name = FromFieldText(m_last);
    // A player without a first name gets no comma, so a single name reads back as it was.
    if (!m_first.empty()) name += L", " + FromFieldText(m_first);
    return name;
}

PlayerRecord PlayerRecord::Decode(const std::vector<uint8_t>& data)
{
    return DecodeFields<PlayerRecord, PlayerFields<CFieldReader, PlayerRecord>>(data);
}

std::vector<uint8_t> PlayerRecord::Encode() const
{
    return EncodeFields<PlayerRecord, PlayerFields<CFieldWriter, const PlayerRecord>>(*this);
}

int PlayerRecord::Compare(const PlayerRecord& key, const PlayerRecord& record)
{
    const int last = CompareBytes(key.m_last, record.m_last);
    return last != 0 ? last : CompareBytes(key.m_first, record.m_first);
}

void PlayerRecord::LookupKey(std::string& key) const
{
    // The zero keeps the parts apart: "ab" with "c" and "a" with "bc" give different keys.
    key.assign(m_last);
    key.push_back('\0');
    key.append(m_first);
}

void TournamentRecord::SetFromEvent(const CGameEventInfo& event)
{
    m_reserved = 0;
    m_games = 0;
    m_title = ToFieldText(event.m_name, kStoredEventLength);
    m_site = ToFieldText(event.m_site, kStoredSiteLength);
    m_date = PackNameDate(event.m_date);
    m_type = static_cast<uint16_t>(event.m_type);
    m_secondValue = 0;
    m_category = static_cast<uint8_t>(event.m_category);
    // A complete event sets both low bits, while GetEvent takes either one as complete.
    m_flags = event.m_complete != 0 ? 3 : 0;
    m_rounds = static_cast<int16_t>(event.m_rounds);
}

CGameEventInfo TournamentRecord::GetEvent() const
{
    CGameEventInfo event;
    event.m_name = FromFieldText(m_title);
    event.m_site = FromFieldText(m_site);
    // For an undated event the stored date is ignored and the event keeps the date it was
    // constructed with.
    if ((m_flags & kUndatedEvent) == 0) event.m_date = UnpackNameDate(m_date);
    event.m_type = m_type;
    event.m_category = m_category;
    event.m_rounds = m_rounds;
    event.m_complete = (m_flags & 3) != 0 ? 1 : 0;
    return event;
}

// Called for a key that matched by year, title and site, so the record's place in the tree still
// holds. Day, month, type, category, rounds and flags may differ, and the newest game's values
// win. m_games and m_reserved are left out because they belong to the stored record; CountGame
// does the same on the bytes.
void TournamentRecord::RefreshFrom(const TournamentRecord& key)
{
    m_title = key.m_title;
    m_site = key.m_site;
    m_date = key.m_date;
    m_type = key.m_type;
    m_secondValue = key.m_secondValue;
    m_category = key.m_category;
    m_flags = key.m_flags;
    m_rounds = key.m_rounds;
}

TournamentRecord TournamentRecord::Decode(const std::vector<uint8_t>& data)
{
    return DecodeFields<TournamentRecord, TournamentFields<CFieldReader, TournamentRecord>>(data);
}

std::vector<uint8_t> TournamentRecord::Encode() const
{
    return EncodeFields<TournamentRecord, TournamentFields<CFieldWriter, const TournamentRecord>>(*this);
}

int TournamentRecord::Compare(const TournamentRecord& key, const TournamentRecord& record)
{
    // The arguments are swapped to put later years first: a key of 2024 against a record of 2020
    // gives -1 and goes before it.
    int result = Order(record.GetYear(), key.GetYear());
    if (result == 0) result = CompareBytes(key.m_title, record.m_title);
    return result != 0 ? result : CompareBytes(key.m_site, record.m_site);
}

void TournamentRecord::LookupKey(std::string& key) const
{
    key.clear();
    // Only the year goes in, as in Compare. With the full date, games of one event with different
    // start days would miss the cached slot.
    AppendNumber(key, static_cast<uint32_t>(GetYear()));
    key.append(m_title);
    key.push_back('\0');
    key.append(m_site);
}

void TeamRecord::SetFromTeam(const CGameTeamInfo& team)
{
    m_reserved = 0;
    m_games = 0;
    m_name = ToFieldText(team.m_name, kStoredTeamLength);
    m_edition = team.m_edition;
    // Any season value other than 0 is stored as true and comes back from GetTeam as 1.
    m_season = team.m_season != 0;
    m_year = team.m_year;
    m_lastByte = static_cast<uint8_t>(team.m_nation);
}

CGameTeamInfo TeamRecord::GetTeam() const
{
    CGameTeamInfo team;
    team.m_name = FromFieldText(m_name);
    team.m_edition = m_edition;
    team.m_season = m_season ? 1 : 0;
    team.m_year = m_year;
    team.m_nation = m_lastByte;
    return team;
}

TeamRecord TeamRecord::Decode(const std::vector<uint8_t>& data)
{
    return DecodeFields<TeamRecord, TeamFields<CFieldReader, TeamRecord>>(data);
}

std::vector<uint8_t> TeamRecord::Encode() const
{
    return EncodeFields<TeamRecord, TeamFields<CFieldWriter, const TeamRecord>>(*this);
}

int TeamRecord::Compare(const TeamRecord& key, const TeamRecord& record)
{
    int result = CompareBytes(key.m_name, record.m_name);
    if (result == 0) result = Order(key.m_edition, record.m_edition);
    // Of two teams alike in name and edition, the one with the season flag goes first.
    if (result == 0 && key.m_season != record.m_season) result = key.m_season ? -1 : 1;
    if (result == 0) result = Order(key.m_year, record.m_year);
    return result != 0 ? result : Order(key.m_lastByte, record.m_lastByte);
}

// Holds the same five fields as Compare. Their order may differ, since the key is only tested for
// equality, but a field added to one must be added to the other, or the cache would join teams
// that the tree keeps apart.
void TeamRecord::LookupKey(std::string& key) const
{
    key.assign(m_name);
    key.push_back('\0');
    AppendNumber(key, static_cast<uint32_t>(m_edition));
    AppendNumber(key, static_cast<uint32_t>(m_year));
    key.push_back(m_season ? 1 : 0);
    key.push_back(static_cast<char>(m_lastByte));
}

SourceRecord SourceRecord::Decode(const std::vector<uint8_t>& data)
{
    return DecodeFields<SourceRecord, SourceFields<CFieldReader, SourceRecord>>(data);
}

std::vector<uint8_t> SourceRecord::Encode() const
{
    return EncodeFields<SourceRecord, SourceFields<CFieldWriter, const SourceRecord>>(*this);
}

// The title alone identifies a source. A later source with the same title only raises the count,
// and the record stored first keeps its dates and other fields.
int SourceRecord::Compare(const SourceRecord& key, const SourceRecord& record)
{
    return CompareBytes(key.m_title, record.m_title);
}

void SourceRecord::LookupKey(std::string& key) const { key.assign(m_title); }

AnnotatorRecord AnnotatorRecord::Decode(const std::vector<uint8_t>& data)
{
    return DecodeFields<AnnotatorRecord, AnnotatorFields<CFieldReader, AnnotatorRecord>>(data);
}

std::vector<uint8_t> AnnotatorRecord::Encode() const
{
    return EncodeFields<AnnotatorRecord, AnnotatorFields<CFieldWriter, const AnnotatorRecord>>(*this);
}

// The name is the whole identity here, so LookupKey can use it alone, without a separator.
int AnnotatorRecord::Compare(const AnnotatorRecord& key, const AnnotatorRecord& record)
{
    return CompareBytes(key.m_name, record.m_name);
}

void AnnotatorRecord::LookupKey(std::string& key) const { key.assign(m_name); }

CDateRecord GetEventDate(const CGameHeader& header) { return header.m_event.m_date; }

} // namespace talvorn
