#pragma once
// A comment before (type 130) or after (type 2) a move in one language. Stored
// as a reserved byte, the language byte and the text in the language's code
// page; figurine characters are stored as ordinary characters of the page.

#include "core/chess/Annotation.h"

#include <string>
#include <vector>

namespace talvorn {

struct LanguageText {
    std::wstring text;
    int language = 0;
    friend bool operator==(const LanguageText&, const LanguageText&) = default;
};

class CTextAnnotation : public CValueAnnotation<LanguageText> {
public:
    explicit CTextAnnotation(int type = AnnotationTextAfter, LanguageText value = {})
        : CValueAnnotation(type, std::move(value))
    { }

    std::unique_ptr<CAnnotation> Clone() const override;
    void ReadPayload(int length, CFile& stream) override;
    int GetPayloadSize() const override;
    void WritePayload(CFile& stream) const override;

    // The stored bytes of the text: characters the form cannot hold written
    // as their nearest text (StoredTextChars.h), figurines replaced, encoded
    // in the language's code page and cut at a character boundary so that the record
    // fits its length field.
    std::string EncodeText() const;

    // The text in pieces whose stored bytes each fit one record, in order:
    // the text itself while it fits, else its stored form (StoredTextChars.h)
    // cut at character boundaries. A reader that joins consecutive pieces of
    // a full record (IsFullRecordPayload) gets the whole text back.
    std::vector<std::wstring> SplitIntoRecordTexts() const;
    // A payload of this length leaves no room for one more character of any
    // code page: the record may be one piece of a longer text.
    static bool IsFullRecordPayload(int length);
};

} // namespace talvorn
