#include "app/CommandLine.h"

#include <algorithm>
#include <cwctype>

namespace talvorn {

namespace {

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

} // namespace

void CChessCommandLineInfo::Parse(const std::vector<std::wstring>& arguments)
{
    for (const std::wstring& argument : arguments) {
        if (argument == L"--startup-report") {
            m_startupReport = true;
            continue;
        }
        if (argument.size() > 1 && (argument[0] == L'-' || argument[0] == L'/')) {
            const std::wstring_view word = std::wstring_view(argument).substr(1);
            const bool anyCase = argument[0] == L'-';
            const auto is = [&](std::wstring_view flag) { return anyCase ? EqualNoCase(word, flag) : word == flag; };
            if (is(L"EngineMatch")) {
                m_engineMatch = true;
                continue;
            }
            if (is(L"NewGame")) {
                m_newGame = true;
                continue;
            }
            if (is(L"Update")) {
                m_update = true;
                continue;
            }
            if (argument[0] == L'-') continue; // an option we do not know
        }
        if (!argument.empty()) m_fileName = argument;
    }
}

} // namespace talvorn
