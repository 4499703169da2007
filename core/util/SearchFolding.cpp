/*
 * Folds text so that a search can compare it directly. Pure ASCII takes a short path without ICU;
 * other text goes through ICU's NFKC case folding and then a pass that merges the Turkish i forms.
 */
#include "core/util/SearchFolding.h"

#include "platform/Exception.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace talvorn {

namespace {

constexpr wchar_t kDotlessI = 0x0131;
constexpr wchar_t kCombiningDotAbove = 0x0307;

std::wstring FoldWithIcu(std::wstring_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status)) throw CInvalidArgException(L"ICU has no case folding");
    // The casts treat each wchar_t as a 32-bit code point, so this depends on a platform where
    // wchar_t is that wide.
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
    icu::UnicodeString folded;
    fold->normalize(source, folded, status);
    // Text that cannot be normalized comes back unfolded instead of raising an error.
    if (U_FAILURE(status)) return std::wstring(text);
    // Sized in code points, not UTF-16 units, and after folding, since the length can change: "ß"
    // becomes "ss".
    std::wstring result(static_cast<size_t>(folded.countChar32()), L'\0');
    folded.toUTF32(reinterpret_cast<UChar32*>(result.data()), static_cast<int32_t>(result.size()), status);
    return result;
}

} // namespace

std::wstring FoldForSearch(std::wstring_view text)
{
    // For ASCII, NFKC case folding only lowers A to Z, so both paths agree.
    const bool ascii = std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
    if (ascii) {
        std::wstring folded(text);
        for (wchar_t& c : folded)
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + (L'a' - L'A'));
        return folded;
    }
    std::wstring folded = FoldWithIcu(text);
    // "İ" folds to "i" and a combining dot above; the dotless "ı" stays.
    std::wstring result;
    result.reserve(folded.size());
    for (const wchar_t c : folded) {
        // Only a dot right after an i is dropped; on other letters it stays significant.
        if (c == kCombiningDotAbove && !result.empty() && result.back() == L'i') continue;
        result.push_back(c == kDotlessI ? L'i' : c);
    }
    return result;
}

bool StartsWithFolded(std::wstring_view text, std::wstring_view prefix)
{
    // An empty prefix matches every text, so the folding is skipped.
    if (prefix.empty()) return true;
    return FoldForSearch(text).starts_with(FoldForSearch(prefix));
}

} // namespace talvorn
