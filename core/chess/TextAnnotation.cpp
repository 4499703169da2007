/*
 * Turns a comment in one language into a record payload and back: two prefix bytes, then the text
 * in the language's code page. Writing goes through EncodeText, which fits the characters to the
 * page and cuts the bytes to the record's limit; reading restores figurines but not replaced or
 * cut characters. A longer text is kept whole by dividing it with SplitIntoRecordTexts first, and
 * IsFullRecordPayload tells a reader which records may continue.
 */
#include "core/chess/TextAnnotation.h"

#include "core/chess/FigurineChars.h"
#include "core/chess/StoredTextChars.h"
#include "core/util/BinaryStream.h"
#include "core/util/CodePage.h"
#include "core/util/Language.h"
#include "core/util/StreamStrings.h"

#include <algorithm>
#include <string_view>

namespace talvorn {

namespace {

// Reserved byte and language byte before the text bytes.
constexpr int kTextPrefixLength = 2;
constexpr size_t kMaxTextBytes = kMaxAnnotationPayloadLength - kTextPrefixLength;
// The most bytes one character takes in any code page (UTF-8).
constexpr size_t kLongestCharacter = 4;

// The stored bytes of a piece of text that is already in its stored form.
size_t StoredLength(std::wstring_view storable, int language)
{
    std::wstring text(storable);
    EncodeFigurineChars(text, language);
    return WideToCodePage(text, GetLanguageCodePage(language)).size();
}

} // namespace

std::unique_ptr<CAnnotation> CTextAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CTextAnnotation(*this));
}

std::string CTextAnnotation::EncodeText() const
{
    std::wstring text = m_value.text;
    // This has to come before the figurines are encoded: it replaces the page characters reserved
    // for figurines, so run afterwards it would also replace the ones that stand for real
    // figurines.
    MakeStorableText(text, m_value.language);
    EncodeFigurineChars(text, m_value.language);
    return ConvertWithinLimit(text, GetLanguageCodePage(m_value.language),
                              kMaxAnnotationPayloadLength - kTextPrefixLength);
}

std::vector<std::wstring> CTextAnnotation::SplitIntoRecordTexts() const
{
    // Even at four bytes a character the text fits, so it is returned as it is, without a trial
    // encoding.
    if (m_value.text.size() * kLongestCharacter <= kMaxTextBytes) return {m_value.text};
    std::wstring storable = m_value.text;
    MakeStorableText(storable, m_value.language);
    std::vector<std::wstring> pieces;
    std::wstring_view rest(storable);
    while (StoredLength(rest, m_value.language) > kMaxTextBytes) {
        // The longest prefix whose stored bytes fit: at least a character's
        // worth of bytes per character, so the search starts there.
        size_t low = kMaxTextBytes / kLongestCharacter;
        // A character takes at least one byte, so no fitting prefix has more characters than the
        // limit has bytes.
        size_t high = std::min(rest.size(), kMaxTextBytes);
        while (low < high) {
            // Rounded up so that the search ends: with low 5 and high 6 the middle is 6, whereas
            // rounding down would give 5 and leave low where it was.
            const size_t middle = low + (high - low + 1) / 2;
            if (StoredLength(rest.substr(0, middle), m_value.language) <= kMaxTextBytes)
                low = middle;
            else
                high = middle - 1;
        }
        pieces.emplace_back(rest.substr(0, low));
        rest.remove_prefix(low);
    }
    pieces.emplace_back(rest);
    return pieces;
}

bool CTextAnnotation::IsFullRecordPayload(int length)
{
    // Splitting stops only when the next character does not fit, which leaves at most three bytes
    // free. With a payload limit of L, lengths from L - 3 count as full and L - 4 does not.
    // Negative lengths are ruled out before the cast, which would make them huge.
    return length >= 0 && static_cast<size_t>(length) + kLongestCharacter > kMaxTextBytes + kTextPrefixLength;
}

int CTextAnnotation::GetPayloadSize() const
{
    if (HasFigurineChars(m_value.text)) return kPayloadSizeAfterWriting;
    return static_cast<int>(EncodeText().size()) + kTextPrefixLength;
}

void CTextAnnotation::WritePayload(CFile& stream) const
{
    const std::string bytes = EncodeText();
    const unsigned char prefix[kTextPrefixLength] = {0, GetLanguageByte(m_value.language)};
    stream.Write(prefix, sizeof prefix);
    if (!bytes.empty()) stream.Write(bytes.data(), bytes.size());
}

void CTextAnnotation::ReadPayload(int length, CFile& stream)
{
    if (length < kTextPrefixLength) {
        CAnnotation::ReadPayload(length, stream);
        return;
    }
    unsigned char prefix[kTextPrefixLength] = {};
    ReadExact(stream, prefix, sizeof prefix);
    const int language = LanguageFromByte(prefix[1]);
    std::string bytes(static_cast<size_t>(length - kTextPrefixLength), '\0');
    // Drops the zero bytes left at the end when the stream holds less than the length promised.
    bytes.resize(ReadExact(stream, bytes.data(), bytes.size()));
    std::wstring text = CodePageToWide(bytes, GetLanguageCodePage(language));
    DecodeFigurineChars(text, language);
    m_value.text = std::move(text);
    m_value.language = language;
}

} // namespace talvorn
