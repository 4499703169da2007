/*
 * Builds the about dialog's texts from string table templates, filling their numbered places with
 * names and details. Both builders go through the same replacement function. A missing engine or
 * book drops just its own part, while one missing version field drops the whole version line.
 */
#include "dialogs/AboutTexts.h"

#include "core/util/StringTable.h"
#include "platform/ResourceReaders.h"

#include <vector>

namespace talvorn {

std::wstring FormatNumberedArguments(std::wstring_view text, std::initializer_list<std::wstring_view> arguments)
{
    const std::vector<std::wstring_view> values(arguments);
    std::wstring result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] >= L'1' && text[i + 1] <= L'9') {
            const size_t index = static_cast<size_t>(text[i + 1] - L'1');
            // A number without an argument is copied as it stands: with two arguments "%3" stays
            // "%3". One digit is read, so "%10" is the first argument followed by "0".
            if (index < values.size()) {
                result += values[index];
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

std::wstring BuildAboutInfoText(const CAboutInfo& info)
{
    std::wstring text;
    if (!info.m_engineName.empty())
        text += FormatNumberedArguments(LoadResourceString(kStringAboutEngine), {info.m_engineName, info.m_engineInfo});
    if (!info.m_bookName.empty() && !info.m_bookInfo.empty())
        text += FormatNumberedArguments(LoadResourceString(kStringAboutBook), {info.m_bookName, info.m_bookInfo});
    text += LoadResourceString(kStringAboutCredits);
    return text;
}

std::optional<std::wstring> BuildAboutVersionText(std::span<const unsigned char> versionResource)
{
    const std::wstring product = ReadVersionString(versionResource, L"ProductName");
    const std::wstring version = ReadVersionString(versionResource, L"ProductVersion");
    const std::wstring company = ReadVersionString(versionResource, L"CompanyName");
    // An absent field must read as empty for this test to catch it; the caller gets no half-filled
    // line.
    if (product.empty() || version.empty() || company.empty()) return std::nullopt;
    return FormatNumberedArguments(LoadResourceString(kStringAboutVersion), {product, version, company});
}

} // namespace talvorn
