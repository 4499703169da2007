#include "core/chess/TextAnnotation.h"

#include "core/chess/FigurineChars.h"
#include "core/chess/StoredTextChars.h"
#include "core/util/BinaryStream.h"
#include "core/util/CodePage.h"
#include "core/util/Language.h"
#include "core/util/StreamStrings.h"

namespace talvorn {

namespace {

// Reserved byte and language byte before the text bytes.
constexpr int kTextPrefixLength = 2;

} // namespace

std::unique_ptr<CAnnotation> CTextAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CTextAnnotation(*this));
}

std::string CTextAnnotation::EncodeText() const
{
    std::wstring text = m_value.text;
    MakeStorableText(text, m_value.language);
    EncodeFigurineChars(text, m_value.language);
    return ConvertWithinLimit(text, GetLanguageCodePage(m_value.language),
                              kMaxAnnotationPayloadLength - kTextPrefixLength);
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
    bytes.resize(ReadExact(stream, bytes.data(), bytes.size()));
    std::wstring text = CodePageToWide(bytes, GetLanguageCodePage(language));
    DecodeFigurineChars(text, language);
    m_value.text = std::move(text);
    m_value.language = language;
}

} // namespace talvorn
