#include "core/util/UserCharacters.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace talvorn {

size_t UserCharacterEnd(std::wstring_view text, size_t start)
{
    if (start >= text.size()) return text.size();
    // A character without marks after it ends at once, which spares ICU.
    if (start + 1 == text.size() || (text[start] < 0x300 && text[start + 1] < 0x300)) return start + 1;
    // On Linux a wchar_t holds one code point: the UTF-16 offsets ICU works
    // in are counted back into code points.
    const std::wstring_view rest = text.substr(start);
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(rest.data()), static_cast<int32_t>(rest.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return start + 1;
    characters->setText(source);
    const int32_t end = characters->following(0);
    if (end == icu::BreakIterator::DONE) return text.size();
    return start + static_cast<size_t>(source.countChar32(0, end));
}

} // namespace talvorn
