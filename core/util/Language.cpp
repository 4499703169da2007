/*
 * Maps between the program's language numbers, code pages, record bytes and language ids, and
 * derives the user's settings from the POSIX locale. For the interface language, the environment
 * gives a locale name, its leading letters give a language id, and the table turns that id into a
 * language number. Locale strings take the same environment lookup, but ask the C library for the
 * format and convert it to the device's notation. Lookups that find nothing end in a default or an
 * empty text.
 */
#include "core/util/Language.h"

#include "platform/Utf8.h"

#include <cctype>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace talvorn {

namespace {

struct LanguageEntry {
    int primaryLangId; // -1: no Windows language maps to it
    unsigned codePage;
    unsigned char languageByte;
};

// The index is the program's language number, so the order of the rows must stay. The -1 entries
// can't match a masked language id, which is never negative. English therefore reaches language 0
// through the fallback of LanguageFromLangId, not through a row.
constexpr LanguageEntry kLanguages[kLanguageCount] = {
    {-1, 1252, 42},    // 0 default (English)
    {0x07, 1252, 53},  // 1
    {0x0C, 1252, 49},  // 2
    {0x0A, 1252, 43},  // 3
    {0x10, 1252, 70},  // 4
    {0x13, 1252, 103}, // 5
    {0x16, 1250, 116}, // 6
    {-1, 0, 0},        // 7
    {0x24, 1250, 129}, // 8
    {0x1D, 1252, 134}, // 9
    {0x2D, 0, 0},      // 10
    {0x1B, 1250, 128}, // 11
    {0x15, 0, 0},      // 12
    {0x05, 1250, 36},  // 13
    {0x03, 0, 0},      // 14
    {0x1F, 1254, 142}, // 15
    {0x0E, 1250, 62},  // 16
    {0x19, 1251, 121}, // 17
};

bool IsLanguage(int language) { return language >= 0 && language < kLanguageCount; }

struct IsoLanguage {
    const char* code;
    unsigned primaryLangId;
};

// ISO 639-1 codes of the languages the device numbers (primary language ids).
constexpr IsoLanguage kIsoLanguages[] = {
    {"ca", 0x03}, {"cs", 0x05}, {"de", 0x07}, {"en", 0x09}, {"es", 0x0A}, {"fr", 0x0C}, {"hu", 0x0E},
    {"it", 0x10}, {"nl", 0x13}, {"pl", 0x15}, {"pt", 0x16}, {"ru", 0x19}, {"sk", 0x1B}, {"sv", 0x1D},
    {"tr", 0x1F}, {"sl", 0x24}, {"eu", 0x2D}, {"da", 0x06}, {"fi", 0x0B}, {"nb", 0x14}, {"no", 0x14},
    {"el", 0x08}, {"hr", 0x1A}, {"ro", 0x18}, {"bg", 0x02}, {"uk", 0x22},
};

// The locale the user chose for one category, as the C library resolves it.
std::string UserLocaleName(const char* categoryVariable)
{
    // The first variable that is set and not empty wins, so LC_ALL overrides the category and LANG
    // is the last resort.
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

} // namespace

unsigned GetLanguageCodePage(int language) { return IsLanguage(language) ? kLanguages[language].codePage : 0; }

unsigned char GetLanguageByte(int language) { return IsLanguage(language) ? kLanguages[language].languageByte : 0; }

int LanguageFromByte(unsigned byte)
{
    // Several rows hold byte 0, so searching for it would return the first of them instead of the
    // default.
    if (byte == 0) return 0;
    for (int language = 0; language < kLanguageCount; ++language) {
        if (kLanguages[language].languageByte == byte) return language;
    }
    return 0;
}

int LanguageFromLangId(unsigned langId)
{
    // For 0x0407 the mask leaves 0x07, which is language 1; the bits above it name only the
    // regional variant.
    const int primary = static_cast<int>(langId & 0x3FF);
    for (int language = 0; language < kLanguageCount; ++language) {
        if (kLanguages[language].primaryLangId == primary) return language;
    }
    return 0;
}

unsigned LangIdFromLocaleName(const std::string& localeName)
{
    std::string code;
    for (const char ch : localeName) {
        // Stops at the first character that isn't a letter, so "de_DE.UTF-8" gives "de". "C" gives
        // "c", which isn't listed and falls back to English. The casts matter because the
        // character functions are undefined for negative values.
        if (!std::isalpha(static_cast<unsigned char>(ch))) break;
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    }
    for (const IsoLanguage& entry : kIsoLanguages) {
        if (code == entry.code) return entry.primaryLangId;
    }
    return 0x09;
}

unsigned GetUserDefaultLangId() { return LangIdFromLocaleName(UserLocaleName("LC_MESSAGES")); }

int GetUILanguage()
{
    // The static is initialised once, even with several threads calling, so later changes to the
    // environment have no effect.
    static const int language = LanguageFromLangId(GetUserDefaultLangId());
    return language;
}

std::wstring DatePictureFromPosixFormat(const std::string& format)
{
    std::wstring picture;
    for (size_t i = 0; i < format.size(); ++i) {
        // Ordinary characters are copied, and so is a "%" at the very end, which has no letter
        // after it to read.
        if (format[i] != '%' || i + 1 == format.size()) {
            picture.push_back(static_cast<unsigned char>(format[i]));
            continue;
        }
        switch (format[++i]) {
        case 'd': picture += L"dd"; break;
        case 'e': picture += L"d"; break;
        case 'm': picture += L"MM"; break;
        case 'y': picture += L"yy"; break;
        case 'Y': picture += L"yyyy"; break;
        case 'F': picture += L"yyyy-MM-dd"; break;
        case 'D': picture += L"MM/dd/yy"; break;
        case '%': picture += L"%"; break;
        // Fields without a counterpart are dropped while the text around them stays: "%A %d" gives
        // " dd".
        default: break;
        }
    }
    return picture;
}

std::wstring TimeSeparatorFromPosixFormat(const std::string& format)
{
    // "%T" and "%R" stand for "%H:%M:%S" and "%H:%M".
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        const char field = format[i + 1];
        if (field == 'T' || field == 'R') return L":";
        // The character right after the hour field is the separator, so "%H.%M" gives ".". A "%"
        // there means the next field follows directly, and the search goes on.
        if ((field == 'H' || field == 'I' || field == 'k' || field == 'l') && i + 2 < format.size() &&
            format[i + 2] != '%')
            return std::wstring(1, static_cast<unsigned char>(format[i + 2]));
    }
    return {};
}

std::wstring GetUserLocaleString(unsigned item)
{
    if (item == kLocaleDecimalSeparator) {
        std::wstring separator;
        // A separate locale object leaves the program's own locale unchanged. The text is copied
        // before freelocale, since the returned pointer belongs to that object. If the locale
        // can't be made, the result is empty.
        if (locale_t locale =
                newlocale(LC_NUMERIC_MASK, UserLocaleName("LC_NUMERIC").c_str(), static_cast<locale_t>(nullptr))) {
            if (const char* radix = nl_langinfo_l(RADIXCHAR, locale); radix != nullptr && *radix != '\0')
                separator.assign(1, static_cast<unsigned char>(*radix));
            freelocale(locale);
        }
        return separator;
    }
    if (item == kLocaleTimeSeparator) {
        // This format stays in use when the locale can't be made or has no time format, so the
        // result is then ":".
        std::string format = "%H:%M:%S";
        if (locale_t locale =
                newlocale(LC_TIME_MASK, UserLocaleName("LC_TIME").c_str(), static_cast<locale_t>(nullptr))) {
            if (const char* timeFormat = nl_langinfo_l(T_FMT, locale); timeFormat != nullptr && *timeFormat != '\0')
                format = timeFormat;
            freelocale(locale);
        }
        return TimeSeparatorFromPosixFormat(format);
    }

    if (item != kLocaleShortDate && item != kLocaleDateSeparator) return {};
    std::string format = "%m/%d/%Y";
    const std::string name = UserLocaleName("LC_TIME");
    if (locale_t locale = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr))) {
        if (const char* dateFormat = nl_langinfo_l(D_FMT, locale); dateFormat != nullptr && *dateFormat != '\0')
            format = dateFormat;
        freelocale(locale);
    }
    const std::wstring picture = DatePictureFromPosixFormat(format);
    if (item == kLocaleShortDate) return picture;
    // The separator is the first character of the picture that is no field letter.
    for (const wchar_t ch : picture) {
        // Blanks are skipped too: "d. M. yyyy" gives ".", while "dd MM yyyy" has no separator and
        // gives an empty text.
        if (ch != L'd' && ch != L'M' && ch != L'y' && ch != L' ') return std::wstring(1, ch);
    }
    return {};
}

} // namespace talvorn
