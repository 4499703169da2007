/*
 * Builds the engine views' texts from two kinds of format. FormatText first passes a printf-style
 * format through WideFormat and then prints into a growing buffer, while InsertArguments fills
 * numbered places without printf.
 */
#include "views/EngineTextFormat.h"

#include "core/chess/MoveTextFormatter.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

namespace talvorn {

std::wstring WideFormat(const wchar_t* format)
{
    std::wstring wide;
    for (const wchar_t* at = format; *at != 0; ++at) {
        wide += *at;
        if (*at != L'%') continue;
        // "%%" is copied as a pair, so its second sign does not start a conversion: "%d%%s" stays
        // as it is.
        if (at[1] == L'%') {
            wide += *++at;
            continue;
        }
        // Flags, width and precision, then the conversion.
        while (at[1] != 0 && std::wcschr(L"-+ #0123456789.*", at[1]) != nullptr)
            wide += *++at;
        // Only the "l" is added here; the next turn of the loop copies the conversion itself.
        // "%-5s" becomes "%-5ls", and "%ls" is unchanged.
        if (at[1] == L's' || at[1] == L'c') wide += L'l';
    }
    return wide;
}

std::wstring FormatText(const wchar_t* format, ...)
{
    const std::wstring wide = WideFormat(format);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list arguments;
        // Each try needs a fresh va_list, because vswprintf uses it up.
        va_start(arguments, format);
        const int length = std::vswprintf(buffer.data(), buffer.size(), wide.c_str(), arguments);
        va_end(arguments);
        if (length >= 0) return std::wstring(buffer.data(), static_cast<size_t>(length));
        // vswprintf fails without telling the length needed: grow and retry.
        if (buffer.size() >= 64 * 1024) return std::wstring();
        // The sizes run 256, 1024, 4096, 16384, 65536; a failure at the last gives an empty text.
        buffer.resize(buffer.size() * 4);
    }
}

std::wstring InsertArguments(const std::wstring& format, std::initializer_list<std::wstring> arguments)
{
    std::wstring text;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] >= L'1' && format[i + 1] <= L'9') {
            const size_t index = static_cast<size_t>(format[i + 1] - L'1');
            // A number without an argument vanishes. "Depth=%1%2" with "12" and "/20" gives
            // "Depth=12/20", with "12" alone "Depth=12".
            if (index < arguments.size()) text += *(arguments.begin() + index);
            ++i;
            continue;
        }
        text += format[i];
    }
    return text;
}

std::wstring LineEvalText(const CMoveTextFormatter& formatter, const CEngineLine& line)
{
    std::wstring text;
    formatter.FormatLineEval(line, text);
    return text;
}

std::wstring FormatElapsed(int64_t milliseconds)
{
    if (milliseconds < 0) milliseconds = 0;
    // 3725000 ms gives 62 minutes and 5 seconds, "62:05". The modulo comes before the cast, so
    // long times fit an int.
    const int minutes = static_cast<int>((milliseconds / 60000) % 1000);
    const int seconds = static_cast<int>((milliseconds / 1000) % 60);
    return FormatText(L"%02d:%02d", minutes, seconds);
}

} // namespace talvorn
