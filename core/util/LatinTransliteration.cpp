#include "core/util/LatinTransliteration.h"

#include "core/util/CodePage.h"
#include "platform/Exception.h"

#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace talvorn {

namespace {

constexpr const char* kTransforms = "Russian-Latin/BGN; Any-Latin; Latin-ASCII";

// The letters, marks and digits a single-byte page cannot hold: what the
// transliterator may touch. Symbols keep their own nearest texts.
icu::UnicodeSet* NewUnheldLetters(unsigned codePage)
{
    UErrorCode status = U_ZERO_ERROR;
    auto unheld = std::make_unique<icu::UnicodeSet>(icu::UnicodeString(u"[[:L:][:M:][:N:]]"), status);
    if (U_FAILURE(status)) throw CInvalidArgException(L"the letter classes of the transliteration are missing");
    for (int byte = 0; byte < 256; ++byte) {
        const std::wstring decoded = CodePageToWide(std::string(1, static_cast<char>(byte)), codePage);
        if (decoded.size() == 1 && WideToCodePage(decoded, codePage) == std::string(1, static_cast<char>(byte)))
            unheld->remove(static_cast<UChar32>(decoded[0]));
    }
    unheld->freeze();
    return unheld.release();
}

// One transliterator per code page, made when first needed (making one
// takes a fifth of a second) and used under the lock: ICU does not promise
// that one transliterator serves several threads at once. Names repeat from
// game to game, so the texts already written are remembered (up to a bound):
// an import of many games then transliterates each name once.
class CTransliterators {
public:
    std::wstring Transliterate(std::wstring_view text, unsigned codePage)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        std::unordered_map<std::wstring, std::wstring>& written = m_written[codePage];
        if (const auto known = written.find(std::wstring(text)); known != written.end()) return known->second;
        icu::Transliterator& transliterator = For(codePage);
        icu::UnicodeString unicode = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                                   static_cast<int32_t>(text.size()));
        transliterator.transliterate(unicode);
        std::wstring result(static_cast<size_t>(unicode.countChar32()), L'\0');
        UErrorCode status = U_ZERO_ERROR;
        unicode.toUTF32(reinterpret_cast<UChar32*>(result.data()), static_cast<int32_t>(result.size()), status);
        if (written.size() >= kRememberedTexts) written.clear();
        written.emplace(text, result);
        return result;
    }

private:
    icu::Transliterator& For(unsigned codePage)
    {
        std::unique_ptr<icu::Transliterator>& slot = m_byCodePage[codePage];
        if (!slot) {
            UErrorCode status = U_ZERO_ERROR;
            slot.reset(icu::Transliterator::createInstance(kTransforms, UTRANS_FORWARD, status));
            if (U_FAILURE(status) || !slot) {
                slot.reset();
                throw CInvalidArgException(L"ICU has no Latin transliteration");
            }
            slot->adoptFilter(NewUnheldLetters(codePage));
        }
        return *slot;
    }

    static constexpr size_t kRememberedTexts = 1 << 16;
    std::mutex m_lock;
    std::map<unsigned, std::unique_ptr<icu::Transliterator>> m_byCodePage;
    std::map<unsigned, std::unordered_map<std::wstring, std::wstring>> m_written;
};

CTransliterators& Transliterators()
{
    static CTransliterators transliterators;
    return transliterators;
}

} // namespace

std::wstring WriteUnheldLettersInLatin(std::wstring_view text, unsigned codePage)
{
    if (codePage == kCodePageAnsi) codePage = GetSystemAnsiCodePage();
    const bool ascii = std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
    if (ascii || codePage == kCodePageUtf8 || IsUtf16CodePage(codePage)) return std::wstring(text);
    return Transliterators().Transliterate(text, codePage);
}

} // namespace talvorn
