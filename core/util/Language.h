#pragma once
// The program's languages: which code page a text of a language is stored in,
// the byte by which binary records name the language, and the language of the
// user interface taken from the user's locale.

#include <string>

namespace talvorn {

// Language 0 is the default (English); numbers outside the table get code
// page 0 and byte 0.
constexpr int kLanguageCount = 18;

unsigned GetLanguageCodePage(int language);
unsigned char GetLanguageByte(int language);
// The language stored as this byte; 0 for every byte not in the table.
int LanguageFromByte(unsigned byte);
// The language of a Windows language id (its low 10 bits are the primary
// language); 0 for ids not in the table.
int LanguageFromLangId(unsigned langId);

// The Windows language id (primary language only) of a POSIX locale name such
// as "de_DE.UTF-8"; 0x09 (English) for names it doesn't know.
unsigned LangIdFromLocaleName(const std::string& localeName);
// The language id of the user's locale (LC_ALL, LC_MESSAGES, LANG).
unsigned GetUserDefaultLangId();
// The program language of the user's default language id, worked out on the
// first call and kept for the life of the program.
int GetUILanguage();

// Locale information items, numbered as the device numbers them.
enum LocaleItem : unsigned {
    kLocaleDecimalSeparator = 0x0E,
    kLocaleDateSeparator = 0x1D,
    kLocaleTimeSeparator = 0x1E,
    kLocaleShortDate = 0x1F,
};
// The text of one locale information item of the user's locale: the short
// date picture in the device's letters ("dd.MM.yyyy"), the date separator,
// the time separator (":") or the decimal separator (".").
// Empty for items not listed above.
std::wstring GetUserLocaleString(unsigned item);
// The device's short date picture for a POSIX date format ("%d.%m.%Y" gives
// "dd.MM.yyyy").
std::wstring DatePictureFromPosixFormat(const std::string& format);
// The separator between hours and minutes of a POSIX time format ("%H:%M:%S"
// gives ":"); empty when it has none.
std::wstring TimeSeparatorFromPosixFormat(const std::string& format);

} // namespace talvorn
