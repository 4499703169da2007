#pragma once
// The about dialog's texts: the engine, the book and the credits in the info
// field, and the version line from the program's version resource.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talvorn {

inline constexpr unsigned kStringAboutCredits = 293;
inline constexpr unsigned kStringAboutEngine = 294;  // "Engine \"%1\":\r\n\t%2\r\n"
inline constexpr unsigned kStringAboutVersion = 356; // "%1 (ver %2)\r\n%3"
inline constexpr unsigned kStringAboutBook = 470;    // "Book \"%1\":\r\n\t%2\r\n"

struct CAboutInfo {
    std::wstring m_engineName;
    std::wstring m_engineInfo;
    std::wstring m_bookName;
    std::wstring m_bookInfo;
};

// The engine (when it has a name), the book (when both its texts are there),
// then the credits.
std::wstring BuildAboutInfoText(const CAboutInfo& info);
// The version line of "ProductName", "ProductVersion" and "CompanyName";
// nothing unless all three are present.
std::optional<std::wstring> BuildAboutVersionText(std::span<const unsigned char> versionResource);

// The text with %1, %2 ... replaced by the arguments (in one pass, so an
// argument holding "%2" stays as it is).
std::wstring FormatNumberedArguments(std::wstring_view text, std::initializer_list<std::wstring_view> arguments);

} // namespace talvorn
