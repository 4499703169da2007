/*
 * Holds training questions in memory and converts them to and from their binary record. A question
 * is made of multilingual texts and scored answers; CTrainingText handles the stored form of each
 * text, and CTrainingQuestion puts those into a length-prefixed block. Texts carry no mark of
 * their role, so WritePayload and ReadPayload must keep exactly the same field order. Reading
 * merges into the object, so a caller who wants only the stored content starts from a fresh one.
 * Data that ends early stops the item, block and answer loops.
 */
#include "core/binary/TrainingQuestion.h"

#include "core/binary/MultilingualText.h"
#include "core/chess/ArrowsAnnotation.h"
#include "core/chess/FigurineChars.h"
#include "core/chess/SquareColorsAnnotation.h"
#include "core/util/BinaryStream.h"
#include "core/util/Language.h"
#include "core/util/StreamStrings.h"
#include "platform/MemFile.h"

#include <algorithm>
#include <limits>

namespace talvorn {

namespace {

constexpr int kStoredLanguages = 7;
constexpr int kItemArrows = 7;
constexpr int kItemSquares = 8;

// Languages outside 0 to 6 fall back to 0, because 7 and 8 as an item kind mean arrows and
// squares.
int StoredLanguage(int language) { return language >= 0 && language < kStoredLanguages ? language : 0; }

// Used for fields that may be negative: byte 251 comes back as -5. When no byte can be read, the
// initial 0 is returned.
int ReadSignedByte(CFile& stream)
{
    uint8_t byte = 0;
    ReadExact(stream, &byte, 1);
    return static_cast<int8_t>(byte);
}

int ReadUnsignedByte(CFile& stream)
{
    uint8_t byte = 0;
    ReadExact(stream, &byte, 1);
    return byte;
}

// Reads a 16-bit length and that many bytes (fewer at the end of the data)
// into a memory file of their own.
CMemFile ReadLengthBlock(CFile& stream)
{
    const uint64_t length = std::min<uint64_t>(ReadRawU16(stream), GetBytesLeft(stream));
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    // Cut to the count really read, so a short read leaves no zero-filled tail to be parsed as
    // content.
    bytes.resize(ReadExact(stream, bytes.data(), bytes.size()));
    return CMemFile(std::move(bytes));
}

void WriteLengthBlock(CFile& stream, const std::vector<unsigned char>& bytes)
{
    // The length field has 16 bits. The same capped value limits the bytes written, so the prefix
    // and the body agree and the reader finds the next item.
    const size_t length = std::min<size_t>(bytes.size(), std::numeric_limits<uint16_t>::max());
    WriteRawU16(stream, static_cast<uint16_t>(length));
    if (length > 0) stream.Write(bytes.data(), length);
}

std::vector<unsigned char> BytesOf(const CMemFile& file) { return file.Bytes(); }

// Normalises a stored promotion byte by the move's ranks.
uint8_t PromotionFromStored(int stored, int from, int to)
{
    if (stored == 0) return 0;
    const int fileDistance = std::abs(FileOf(from) - FileOf(to));
    // No pawn move crosses more than one file, so here the ranks say nothing about a promotion and
    // the byte is kept as stored.
    if (fileDistance > 1) return static_cast<uint8_t>(stored);
    // The writer keeps only the low three bits, so the ranks must restore the rest: a stored 5
    // stays 5 on a move from rank index 6 to 7 but becomes 13 on one from 1 to 0.
    if (RankOf(from) == 6 && RankOf(to) == 7) return static_cast<uint8_t>(stored & 7);
    if (RankOf(from) == 1 && RankOf(to) == 0) return static_cast<uint8_t>((stored & 7) + 8);
    // A byte on a move that does not reach the last rank is dropped.
    return 0;
}

const LanguageText& EmptyLanguageText()
{
    // Static, so the reference handed out stays valid after the call.
    static const LanguageText empty;
    return empty;
}

} // namespace

const LanguageText& CTrainingText::GetPreferredText() const { return GetPreferredText(GetUILanguage()); }

const LanguageText& CTrainingText::GetPreferredText(int language) const
{
    LanguageChoice choice(language);
    // Each text is offered in list order, so the index chosen below is also the index into
    // m_texts. The reference returned lasts only until m_texts changes.
    for (const LanguageText& item : m_texts)
        choice.Offer(item.language);
    return choice.HasChoice() ? m_texts[static_cast<size_t>(choice.GetIndex())] : EmptyLanguageText();
}

void CTrainingText::SetText(const std::wstring& text, int language)
{
    for (LanguageText& item : m_texts) {
        if (item.language == language) {
            item.text = text;
            return;
        }
    }
    m_texts.push_back({text, language});
}

void CTrainingText::Write(CFile& stream) const
{
    // One text per stored language: the text whose own language is the stored
    // one, else the first that maps to it.
    std::vector<const LanguageText*> stored(kStoredLanguages, nullptr);
    // Keeps the stored languages in order of first appearance. With texts in languages 9, 0 and 2,
    // the 9 claims slot 0, the real 0 then takes that slot over, and the order is 0, 2: two texts
    // are written.
    std::vector<int> order;
    for (const LanguageText& item : m_texts) {
        const int language = StoredLanguage(item.language);
        const LanguageText*& slot = stored[static_cast<size_t>(language)];
        if (slot == nullptr) {
            slot = &item;
            order.push_back(language);
        } else if (slot->language != language && item.language == language) {
            slot = &item;
        }
    }
    // Must equal the number of items written below, since the reader relies on it to know where
    // this text ends and the next field begins.
    const int count = static_cast<int>(order.size()) + (m_arrows.empty() ? 0 : 1) + (m_squares.empty() ? 0 : 1);
    WriteRawU16(stream, static_cast<uint16_t>(count));
    for (int language : order) {
        WriteU8(stream, language);
        WriteU8(stream, 0);
        // A copy, because the encoding changes the string and the text held must stay as it is.
        std::wstring text = stored[static_cast<size_t>(language)]->text;
        EncodeFigurineChars(text, language);
        WriteWordLengthString(stream, text, GetLanguageCodePage(language));
    }
    if (!m_arrows.empty()) {
        CArrowsAnnotation arrows;
        arrows.m_value = m_arrows;
        // The payload goes to memory first because its length has to be written ahead of it.
        CMemFile payload;
        arrows.WritePayload(payload);
        WriteU8(stream, kItemArrows);
        WriteU8(stream, 0);
        WriteLengthBlock(stream, BytesOf(payload));
    }
    if (!m_squares.empty()) {
        CSquareColorsAnnotation squares;
        squares.m_value = m_squares;
        CMemFile payload;
        squares.WritePayload(payload);
        WriteU8(stream, kItemSquares);
        WriteU8(stream, 0);
        WriteLengthBlock(stream, BytesOf(payload));
    }
}

void CTrainingText::Read(CFile& stream)
{
    // The count is signed: a stored 0x8000 or above turns negative and no item is read.
    const int count = static_cast<int16_t>(ReadRawU16(stream));
    for (int i = 0; i < count && !IsAtEndOfFile(stream); ++i) {
        const int kind = ReadSignedByte(stream);
        const int flag = ReadUnsignedByte(stream);
        if (kind >= 0 && kind < kStoredLanguages) {
            // A text with a non-zero flag is not kept, but its block is read so that the stream
            // stands at the next item.
            if (flag != 0) {
                ReadLengthBlock(stream);
                continue;
            }
            std::wstring text;
            ReadWordLengthString(stream, text, GetLanguageCodePage(kind));
            DecodeFigurineChars(text, kind);
            // Every held text of this language goes before the new one is appended, so of two
            // stored items in one language the later wins.
            std::erase_if(m_texts, [kind](const LanguageText& item) { return item.language == kind; });
            m_texts.push_back({std::move(text), kind});
        } else if (kind == kItemArrows) {
            // The payload is parsed from its own memory file, so the parser cannot run on into the
            // following items.
            CMemFile block = ReadLengthBlock(stream);
            CArrowsAnnotation arrows;
            arrows.ReadPayload(static_cast<int>(block.GetLength()), block);
            m_arrows = std::move(arrows.m_value);
        } else if (kind == kItemSquares) {
            CMemFile block = ReadLengthBlock(stream);
            CSquareColorsAnnotation squares;
            squares.ReadPayload(static_cast<int>(block.GetLength()), block);
            m_squares = std::move(squares.m_value);
        }
    }
}

void CTrainingQuestion::AddAnswer(const ChessMove& move, const std::wstring& text, int points)
{
    CTrainingAnswer answer;
    answer.move = move;
    answer.text = CTrainingText(text);
    answer.points = points;
    m_answers.push_back(std::move(answer));
}

const CTrainingAnswer* CTrainingQuestion::GetBestAnswer() const
{
    const CTrainingAnswer* best = nullptr;
    // The strict comparison keeps the first of equals: with points 5, 10, 10 the second answer is
    // returned. The pointer leads into m_answers and is invalid once an answer is added.
    for (const CTrainingAnswer& answer : m_answers)
        if (best == nullptr || answer.points > best->points) best = &answer;
    return best;
}

void CTrainingQuestion::GetBestAnswers(std::vector<const CTrainingAnswer*>& answers) const
{
    const CTrainingAnswer* best = GetBestAnswer();
    if (best == nullptr) return;
    answers.clear();
    for (const CTrainingAnswer& answer : m_answers)
        if (answer.points == best->points) answers.push_back(&answer);
}

// Clearing here matters because GetBestAnswers leaves its list alone when there are no answers;
// this way the result is then empty.
void CTrainingQuestion::GetBestAnswerMoves(std::vector<ChessMove>& moves) const
{
    moves.clear();
    std::vector<const CTrainingAnswer*> answers;
    GetBestAnswers(answers);
    for (const CTrainingAnswer* answer : answers)
        moves.push_back(answer->move);
}

const CTrainingAnswer* CTrainingQuestion::FindAnswer(const ChessMove& move) const
{
    for (const CTrainingAnswer& answer : m_answers)
        if (answer.move == move) return &answer;
    return nullptr;
}

bool CTrainingQuestion::IsFullySolved() const
{
    const CTrainingAnswer* best = GetBestAnswer();
    // Without answers the target is 0, so a question with no points scored counts as solved.
    return m_pointsScored == (best != nullptr ? best->points : 0);
}

int CTrainingQuestion::GetHintCount() const
{
    // Looks at the one version GetPreferredText picks, so the count can change with the
    // user-interface language.
    return (m_firstHint.GetPreferredText().text.empty() ? 0 : 1) +
        (m_secondHint.GetPreferredText().text.empty() ? 0 : 1);
}

bool CTrainingQuestion::HasSameContent(const CTrainingQuestion& other) const
{
    // The order of texts and answers matters, and the comparison of texts includes m_otherTexts
    // although that list is not stored.
    return m_question == other.m_question && m_secondText == other.m_secondText && m_firstHint == other.m_firstHint &&
        m_secondHint == other.m_secondHint && m_valueA == other.m_valueA && m_valueB == other.m_valueB &&
        m_answers == other.m_answers && m_kind == other.m_kind;
}

void CTrainingQuestion::WritePayload(CFile& stream) const
{
    // Kind 1 is a move question; every other kind is stored as a choice
    // question in a byte, 2 when its number does not fit.
    const int storedKind = m_kind == TrainingMoveQuestion ? TrainingMoveQuestion
        : (m_kind > 1 && m_kind < 256)                    ? m_kind
                                                          : TrainingChoiceQuestion;
    // Decides the layout of every answer. A move question stores no labels and the other kinds
    // store no moves, so that part is not there after reading back.
    const bool moveAnswers = storedKind == TrainingMoveQuestion;

    // Built in memory because the length stands in front of the content.
    CMemFile block;
    WriteRaw32(block, static_cast<uint32_t>(m_valueA));
    WriteRawU16(block,
                static_cast<uint16_t>(static_cast<int16_t>(std::clamp<int32_t>(
                    m_valueB, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()))));
    m_question.Write(block);
    m_secondText.Write(block);
    m_firstHint.Write(block);
    m_secondHint.Write(block);
    // The reader takes the count as a signed byte, so 127 is the largest that comes back intact;
    // further answers are not written.
    const int answerCount = std::min<int>(static_cast<int>(m_answers.size()), kMaxStoredAnswers);
    WriteU8(block, answerCount);
    for (int i = 0; i < answerCount; ++i) {
        const CTrainingAnswer& answer = m_answers[static_cast<size_t>(i)];
        // 200 points are stored as 127 and -300 as -128, instead of wrapping to another value.
        const int points = std::clamp<int32_t>(answer.points, kMinStoredPoints, kMaxStoredPoints);
        if (moveAnswers) {
            WriteU8(block, answer.move.from);
            WriteU8(block, answer.move.to);
            WriteU8(block, answer.move.promotion & 7);
            WriteU8(block, points);
            answer.text.Write(block);
        } else {
            WriteU8(block, points);
            answer.label.Write(block);
            answer.text.Write(block);
        }
    }

    // One block is always written, though the reader accepts several.
    WriteRawU16(stream, 1);
    WriteU8(stream, storedKind);
    // The block length counts its own two bytes; a block too long for them
    // makes the whole record too long for its length field, which the
    // annotation writer refuses.
    WriteRawU16(stream, static_cast<uint16_t>(std::min<uint64_t>(block.GetLength() + 2, 0xFFFF)));
    if (block.GetLength() > 0) stream.Write(block.Bytes().data(), block.Bytes().size());
}

void CTrainingQuestion::ReadPayload(CFile& stream, int length)
{
    if (length <= 0) return;
    // The whole record is taken from the stream first, so damaged content inside it cannot make
    // the parser read past the record's end.
    std::vector<unsigned char> bytes(
        static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(length), GetBytesLeft(stream))));
    bytes.resize(ReadExact(stream, bytes.data(), bytes.size()));
    CMemFile payload(std::move(bytes));

    const unsigned blocks = ReadRawU16(payload);
    for (unsigned b = 0; b < blocks && !IsAtEndOfFile(payload); ++b) {
        // With several blocks the kind and both values of the last one stand, while texts are
        // merged and answers appended.
        m_kind = ReadUnsignedByte(payload);
        const unsigned blockLength = ReadRawU16(payload);
        // The stored length includes its own two bytes: 42 means 40 bytes of content, and anything
        // below 2 means none.
        const uint64_t contentLength =
            std::min<uint64_t>(blockLength >= 2 ? blockLength - 2 : 0, GetBytesLeft(payload));
        std::vector<unsigned char> content(static_cast<size_t>(contentLength));
        content.resize(ReadExact(payload, content.data(), content.size()));
        CMemFile block(std::move(content));

        m_valueA = static_cast<int32_t>(ReadRaw32(block));
        m_valueB = static_cast<int16_t>(ReadRawU16(block));
        m_question.Read(block);
        m_secondText.Read(block);
        m_firstHint.Read(block);
        m_secondHint.Read(block);
        const int answerCount = ReadSignedByte(block);
        for (int i = 0; i < answerCount && !IsAtEndOfFile(block); ++i) {
            CTrainingAnswer answer;
            if (m_kind == TrainingMoveQuestion) {
                // The mask keeps the square within 0 to 63.
                const int from = ReadUnsignedByte(block) & 63;
                const int to = ReadUnsignedByte(block) & 63;
                const int promotion = ReadUnsignedByte(block);
                answer.move = ChessMove(from, to, PromotionFromStored(promotion, from, to));
                answer.points = ReadSignedByte(block);
                answer.text.Read(block);
            } else {
                answer.points = ReadSignedByte(block);
                answer.label.Read(block);
                answer.text.Read(block);
            }
            m_answers.push_back(std::move(answer));
        }
    }
}

} // namespace talvorn
