/*
 * Picks one text out of several stored language versions, and writes the same two forms back with
 * a single version. Both readers go through the versions in stored order and offer languages to a
 * LanguageChoice, taking over a text only when its offer succeeds, so the kept text and the
 * recorded language stay in step. The title form restores figurines at the end, while the body
 * form hands back raw bytes. The writers make their checks before the first byte goes out, so a
 * refused text leaves the stream as it was.
 */
#include "core/binary/MultilingualText.h"

#include "core/binary/HtmlTokens.h"
#include "core/chess/FigurineChars.h"
#include "core/util/BinaryStream.h"
#include "core/util/CodePage.h"
#include "core/util/StreamStrings.h"
#include "platform/Exception.h"

#include <algorithm>

namespace talvorn {

// Ties go to the earlier candidate. With 3 wanted, the offers 1, 0, 3 score 0, 1, 2 and are taken
// in turn; a second 3 is then refused.
bool LanguageChoice::Offer(int language)
{
    // Refused offers advance the counter too, so the index is a position among the offers made.
    const int index = m_offered++;
    const int score = Score(language);
    if (m_index >= 0 && score <= m_score) return false;
    m_index = index;
    m_language = language;
    m_score = score;
    return true;
}

void ReadMultilingualStrings(std::wstring& text, CFile& stream, int wantedLanguage)
{
    text.clear();
    const unsigned count = ReadRawU16(stream);
    LanguageChoice choice(wantedLanguage);
    std::wstring entry;
    for (unsigned i = 0; i < count && !IsAtEndOfFile(stream); ++i) {
        const int language = ReadRawU16(stream);
        ReadWordLengthString(stream, entry, 0);
        if (choice.Offer(language)) text = entry;
    }
    // Decoding waits until the loop is over because it needs the language of the entry that won.
    if (choice.HasChoice()) DecodeFigurineChars(text, choice.GetLanguage());
}

namespace {

// A length field, bounded by the bytes left; whole becomes false when the
// length runs past them.
uint64_t ReadLength(CFile& stream, bool wideLengths, bool& whole)
{
    if (GetBytesLeft(stream) < (wideLengths ? 4u : 2u)) whole = false;
    const uint64_t length = wideLengths ? ReadRaw32(stream) : ReadRawU16(stream);
    const uint64_t left = GetBytesLeft(stream);
    if (length > left) whole = false;
    // Clamping lets callers resize and seek by the result: a stored length of 4,000,000,000 with
    // 10 bytes left gives 10.
    return std::min(length, left);
}

bool BodyHasContent(const std::string& body)
{
    CHtmlBodyContentTest test;
    ParseHtmlTokens(body.data(), body.size(), test);
    return test.HasContent();
}

} // namespace

bool ReadMultilingualText(std::string& bytes, CFile& stream, bool wideLengths, int wantedLanguage)
{
    bytes.clear();
    if (GetBytesLeft(stream) < 3) return false;
    uint8_t reserved;
    ReadExact(stream, &reserved, 1);
    const unsigned count = ReadRawU16(stream);
    LanguageChoice choice(wantedLanguage);
    std::string body;
    bool whole = true;
    for (unsigned i = 0; i < count && whole; ++i) {
        if (GetBytesLeft(stream) < 2) {
            whole = false;
            break;
        }
        const int language = ReadRawU16(stream);
        const uint64_t length = ReadLength(stream, wideLengths, whole);
        // No later version can outscore the wanted language, so the remaining bodies are skipped
        // unread.
        if (choice.IsWanted()) {
            stream.Seek(static_cast<int64_t>(length), SeekFrom::Current);
        } else {
            body.resize(static_cast<size_t>(length));
            body.resize(ReadExact(stream, body.data(), body.size()));
            // Tested before Offer, which would otherwise record the new language while the old
            // text stayed.
            const bool eligible = !choice.HasChoice() || bytes.empty() || BodyHasContent(body);
            if (eligible && choice.Offer(language)) bytes = body;
        }
        const uint64_t second = ReadLength(stream, wideLengths, whole);
        stream.Seek(static_cast<int64_t>(second), SeekFrom::Current);
    }
    return whole;
}

void WriteMultilingualStrings(CFile& stream, const std::wstring& text, int language)
{
    std::wstring stored = text;
    EncodeFigurineChars(stored, language);
    const std::string bytes = WideToCodePage(stored, kCodePageAnsi);
    // The round trip exposes characters the code page lacks.
    if (CodePageToWide(bytes, kCodePageAnsi) != stored)
        throw CInvalidArgException(L"the title holds characters that the code page " +
                                   std::to_wstring(GetSystemAnsiCodePage()) + L" cannot store");
    if (bytes.size() > MaxWordLengthStringBytes || bytes.find('\0') != std::string::npos)
        throw CInvalidArgException(L"the title is too long or holds a zero character");
    // Stored characters that stand for chess symbols read back as symbols.
    std::wstring readBack = stored;
    // Runs the reader's own step on the stored form and compares the result with the original.
    DecodeFigurineChars(readBack, language);
    for (size_t i = 0; i < text.size() && i < readBack.size(); ++i) {
        if (readBack[i] != text[i])
            throw CInvalidArgException(std::wstring(L"the title's character \u201C") + text[i] +
                                       L"\u201D would read back as a chess symbol");
    }
    WriteRawU16(stream, 1);
    WriteRawU16(stream, static_cast<uint16_t>(language));
    WriteWordLengthString(stream, stored, kCodePageAnsi);
}

void WriteMultilingualText(CFile& stream, const std::string& body, bool wideLengths, int language)
{
    if (body.size() > (wideLengths ? uint64_t{0xFFFFFFFFu} : uint64_t{0xFFFFu}))
        throw CInvalidArgException(L"the text is too long for its length field");
    const auto writeLength = [&](size_t length) {
        if (wideLengths)
            WriteRaw32(stream, static_cast<uint32_t>(length));
        else
            WriteRawU16(stream, static_cast<uint16_t>(length));
    };
    WriteU8(stream, 0);
    WriteRawU16(stream, 1);
    WriteRawU16(stream, static_cast<uint16_t>(language));
    writeLength(body.size());
    stream.Write(body.data(), body.size());
    // The reader expects this second length; without it the version would count as cut short.
    writeLength(0);
}

} // namespace talvorn
