/*
 * Keeps text documents in the same numbered sequence as the games. A text is encoded in memory as
 * a head, a title and a body, appended to the game data file, and then given a header record that
 * points to it by offset. Reading goes the other way: the header record tells whether a number is
 * a text and where its bytes lie, and the type in the head decides how much of it can be read.
 * Searching by title goes through the same title reader.
 */
#include "databases/native/NativeTextRecords.h"

#include "core/binary/MultilingualText.h"
#include "core/util/BinaryStream.h"
#include "core/util/ExceptionEx.h"
#include "core/util/TextUtilities.h"
#include "databases/HeaderSearchMask.h"
#include "databases/native/BigEndianBytes.h"
#include "databases/native/DamagedFileException.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/UpdateMark.h"
#include "platform/MemFile.h"

#include <algorithm>

namespace talvorn {

namespace {

constexpr unsigned kOlderTextFormatMessage = 3123;

} // namespace

// The total length is known only at the end, so the head goes out with three zero bytes that are
// filled in afterwards, high byte first. The length counts the head too: 300 bytes in all are
// stored as 0, 1, 44.
std::vector<uint8_t> EncodeTaggedText(const CDatabaseText& text, int language)
{
    CMemFile stream;
    const uint8_t head[kTaggedTextHeadSize] = {kTaggedTextMarker, 0, 0, 0, kTaggedTextType, 0};
    stream.Write(head, sizeof head);
    WriteMultilingualStrings(stream, text.m_title, language);
    const std::string body(text.m_document.begin(), text.m_document.end());
    if (body.size() > kMaxTaggedTextLength) throw CInvalidArgException(L"the text is too long for the database");
    WriteMultilingualText(stream, body, true, language);
    std::vector<uint8_t> bytes = stream.TakeBytes();
    // The title and head count towards the limit as well, so a body that passed alone can still be
    // too long here.
    if (bytes.size() > kMaxTaggedTextLength) throw CInvalidArgException(L"the text is too long for the database");
    PutBigEndian(bytes.data() + 1, static_cast<uint32_t>(bytes.size()), 3);
    return bytes;
}

int CNativeGameDatabase::AppendText(const CDatabaseText& text)
{
    // Taking the lock may read the family again, so the game count and file length are fetched
    // only after it.
    const WriteHold hold(*this);
    const std::vector<uint8_t> tagged = EncodeTaggedText(text, 0);
    const int number = GetGameCount();
    const uint64_t offset = std::max<uint64_t>(m_gameData.GetLength(), kNativeDataHeaderSize);
    // The end must fit in 32 bits: at offset 4294967000, 295 bytes are accepted and 296 refused.
    // Throwing before BeginUpdate leaves nothing to roll back.
    if (offset + tagged.size() > 0xFFFFFFFFu) throw CInvalidArgException(L"game data file full");
    UpdateMarkFacts facts;
    facts.kind = UpdateMarkFacts::Kind::Text;
    facts.gamesBefore = number;
    BeginUpdate(facts);
    try {
        m_gameData.WriteGameRecord(tagged, offset, kAppendSlot);
        NativeRecord record;
        record.flags = kNativeTextKind;
        record.gameDataOffset = static_cast<uint32_t>(offset);
        // Every file kept per game number stays in step: the text has no
        // teams, its index entry is its offset, and an empty signature rules
        // nothing out.
        m_teamIndex.Write(number, TeamPair{-1, -1});
        if (m_gameIndex.IsOpen()) m_gameIndex.WriteOffset(number, record.gameDataOffset);
        if (UseBooster()) m_booster.UpdateSignature(BoosterSignature(), number);
        m_headers.WriteRecord(record, number);
        // The count goes up only after the data, side files and record are written.
        m_headers.SetGameCount(number + 1);
        EndUpdate();
    } catch (...) {
        RollBackUpdate();
        throw;
    }
    return number;
}

bool CNativeGameDatabase::IsTextRecord(int number)
{
    return number >= 0 && number < GetGameCount() && m_headers.ReadRecord(number).IsText();
}

void CNativeGameDatabase::GetTextTitle(std::wstring& title, int number)
{
    title.clear();
    if (!IsTextRecord(number)) return;
    const NativeRecord record = m_headers.ReadRecord(number);
    const int type = m_gameData.ReadTaggedTextType(record.gameDataOffset);
    // Reads on from where ReadTaggedTextType left the shared stream, so nothing may move it in
    // between.
    if (type >= 1 && type <= 3) ReadMultilingualStrings(title, m_gameData.Stream(), m_language);
}

// A number that is no text, or a type not handled here, gives an empty text without an error;
// types 1 and 2 throw, though GetTextTitle still reads their titles.
void CNativeGameDatabase::ReadText(CDatabaseText& text, int number)
{
    text = CDatabaseText();
    if (!IsTextRecord(number)) return;
    const NativeRecord record = m_headers.ReadRecord(number);
    const int type = m_gameData.ReadTaggedTextType(record.gameDataOffset);
    if (type == 1 || type == 2) throw CKRGException(kOlderTextFormatMessage);
    if (type != kTaggedTextType) return;
    // The text is read from its slot alone, so that a damaged length can
    // neither reach into the next record's data nor pass unnoticed.
    CFile& stream = m_gameData.Stream();
    const uint64_t fileLength = stream.GetLength();
    const int64_t slot = m_headers.FindDataSlot(number, CNativeHeaderFile::Offset::GameData).second;
    uint64_t length = fileLength - record.gameDataOffset;
    // A negative slot length sets no bound, so the rest of the file is taken: with 1000 bytes
    // left, a slot of 600 gives 600 and -1 gives 1000.
    if (slot >= 0) length = std::min(length, static_cast<uint64_t>(slot));
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    stream.Seek(record.gameDataOffset, SeekFrom::Begin);
    bytes.resize(ReadExact(stream, bytes.data(), bytes.size()));
    CMemFile slotStream(std::move(bytes));
    slotStream.Seek(kTaggedTextHeadSize, SeekFrom::Begin);
    ReadMultilingualStrings(text.m_title, slotStream, m_language);
    std::string document;
    if (!ReadMultilingualText(document, slotStream, true, m_language)) {
        // Drops the title already read, so the caller is not left with half a text.
        text = CDatabaseText();
        throw CDamagedFileException(m_gameData.GetPath(),
                                    L"the text of record " + std::to_wstring(number + 1) + L" is cut short");
    }
    text.m_document.assign(document.begin(), document.end());
}

// The title to find is passed in the mask's White name. Case is ignored, and the first match ends
// the search, so the list holds one number at most.
std::unique_ptr<CGameIndexList> CNativeGameDatabase::FindText(const CHeaderSearchMask& query)
{
    std::vector<NativeRecord> records;
    for (int first = 0; first < GetGameCount();) {
        const int count = m_headers.ReadRecords(records, first, std::min(1024, GetGameCount() - first));
        // Without this, a read that yields nothing would leave the loop at the same record
        // forever.
        if (count == 0) break;
        for (int i = 0; i < count; ++i) {
            if (!records[static_cast<size_t>(i)].IsText()) continue;
            std::wstring title;
            GetTextTitle(title, first + i);
            if (EqualsNoCase(title, query.m_white)) {
                auto found = std::make_unique<CGameNumberArray>();
                found->Add(first + i);
                return found;
            }
        }
        first += count;
    }
    return std::make_unique<CEmptyGameList>();
}

} // namespace talvorn
