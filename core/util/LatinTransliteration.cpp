#include "core/util/LatinTransliteration.h"

#include "core/util/CodePage.h"
#include "platform/Exception.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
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

// What ICU leaves of a letter the page lacks, written in letters it holds:
// marks are dropped, a letter with a compatibility form (a superscript, a
// ligature) takes it when the page holds it, and a modifier letter (the
// half rings and apostrophes of Arabic and Hebrew transliterations, ʿAli)
// becomes the apostrophe, as ICU writes the Hebrew ayin. A letter with none
// of these forms stays for the caller to name.
std::wstring HeldForm(wchar_t letter, const icu::UnicodeSet& unheld)
{
    const auto c = static_cast<UChar32>(letter);
    const int8_t type = u_charType(c);
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK) return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKDInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString decomposed;
        std::wstring held;
        bool whole = compatibility->getDecomposition(c, decomposed);
        for (int32_t i = 0; whole && i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
            const UChar32 part = decomposed.char32At(i);
            const int8_t partType = u_charType(part);
            if (partType == U_NON_SPACING_MARK || partType == U_ENCLOSING_MARK) continue;
            if (unheld.contains(part)) whole = false;
            held.push_back(static_cast<wchar_t>(part));
        }
        if (whole && !held.empty()) return held;
    }
    if (type == U_MODIFIER_LETTER) return L"'";
    return std::wstring(1, letter);
}

// One transliterator per code page, made when first needed (making one
// takes a fifth of a second) and used under the lock: ICU does not promise
// that one transliterator serves several threads at once. Names repeat from
// game to game, so the short texts already written are remembered (up to a
// bound): an import of many games then transliterates each name once.
class CTransliterators {
public:
    std::wstring Transliterate(std::wstring_view text, unsigned codePage)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        std::unordered_map<std::wstring, std::wstring>& known = m_written[codePage];
        if (text.size() <= kLongestRemembered) {
            if (const auto found = known.find(std::wstring(text)); found != known.end()) return found->second;
        }
        icu::Transliterator& transliterator = For(codePage);
        std::wstring result;
        result.reserve(text.size());
        // ICU's work on one text grows with the square of its length: a long
        // text (a comment) goes through in pieces that end at a blank, so
        // that no word is cut.
        for (std::wstring_view rest = text; !rest.empty();) {
            size_t length = std::min(rest.size(), kPiece);
            if (length < rest.size()) {
                const size_t blank = rest.substr(0, length).find_last_of(L" \t\r\n");
                if (blank != std::wstring_view::npos) length = blank + 1;
            }
            AppendTransliterated(transliterator, rest.substr(0, length), result);
            rest.remove_prefix(length);
        }
        if (text.size() <= kLongestRemembered) {
            if (known.size() >= kRememberedTexts) known.clear();
            known.emplace(text, result);
        }
        return result;
    }

private:
    static void AppendTransliterated(icu::Transliterator& transliterator, std::wstring_view text, std::wstring& out)
    {
        icu::UnicodeString unicode = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                                   static_cast<int32_t>(text.size()));
        transliterator.transliterate(unicode);
        std::wstring written(static_cast<size_t>(unicode.countChar32()), L'\0');
        UErrorCode status = U_ZERO_ERROR;
        unicode.toUTF32(reinterpret_cast<UChar32*>(written.data()), static_cast<int32_t>(written.size()), status);
        const icu::UnicodeSet& unheld = *static_cast<const icu::UnicodeSet*>(transliterator.getFilter());
        for (const wchar_t c : written) {
            if (unheld.contains(static_cast<UChar32>(c)))
                out += HeldForm(c, unheld);
            else
                out += c;
        }
    }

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
    // Names are remembered, comments (long, and each met once) are not.
    static constexpr size_t kLongestRemembered = 128;
    static constexpr size_t kPiece = 512;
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
