#include "core/binary/MultilingualText.h"

#include "core/binary/HtmlTokens.h"
#include "core/chess/FigurineChars.h"
#include "core/util/BinaryStream.h"
#include "core/util/StreamStrings.h"

#include <algorithm>

namespace talvorn {

bool LanguageChoice::Offer(int language)
{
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
    if (choice.HasChoice()) DecodeFigurineChars(text, choice.GetLanguage());
}

namespace {

uint64_t ReadLength(CFile& stream, bool wideLengths)
{
    const uint64_t length = wideLengths ? ReadRaw32(stream) : ReadRawU16(stream);
    return std::min(length, GetBytesLeft(stream));
}

bool BodyHasContent(const std::string& body)
{
    CHtmlBodyContentTest test;
    ParseHtmlTokens(body.data(), body.size(), test);
    return test.HasContent();
}

} // namespace

void ReadMultilingualText(std::string& bytes, CFile& stream, bool wideLengths, int wantedLanguage)
{
    bytes.clear();
    uint8_t reserved;
    ReadExact(stream, &reserved, 1);
    const unsigned count = ReadRawU16(stream);
    LanguageChoice choice(wantedLanguage);
    std::string body;
    for (unsigned i = 0; i < count && !IsAtEndOfFile(stream); ++i) {
        const int language = ReadRawU16(stream);
        const uint64_t length = ReadLength(stream, wideLengths);
        if (choice.IsWanted()) {
            stream.Seek(static_cast<int64_t>(length), SeekFrom::Current);
        } else {
            body.resize(static_cast<size_t>(length));
            body.resize(ReadExact(stream, body.data(), body.size()));
            const bool eligible = !choice.HasChoice() || bytes.empty() || BodyHasContent(body);
            if (eligible && choice.Offer(language)) bytes = body;
        }
        const uint64_t second = ReadLength(stream, wideLengths);
        stream.Seek(static_cast<int64_t>(second), SeekFrom::Current);
    }
}

} // namespace talvorn
