/*
 * Sorts the words of the command line into flags, one file name and the first option it cannot
 * place, and holds the text that --help prints. Each word passes two stages: first the exactly
 * spelled dash options, then the start flags shared by "-" and "/". What neither stage takes falls
 * through to the file name. Parse never resets a field, so a second call on the same object builds
 * on the first one's result.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cwctype>

namespace talvorn {

namespace {

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    // The sizes are compared first because std::equal with three iterators would read past the end
    // of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

} // namespace

void CChessCommandLineInfo::Parse(const std::vector<std::wstring>& arguments)
{
    bool optionsEnded = false;
    for (const std::wstring& argument : arguments) {
        // The size test lets a lone "-" through both stages, so it ends up as a file name.
        if (!optionsEnded && argument.size() > 1 && argument[0] == L'-') {
            if (argument == L"--") {
                optionsEnded = true;
                continue;
            }
            if (argument == L"--startup-report") {
                m_startupReport = true;
                continue;
            }
            if (argument == L"--help" || argument == L"-h") {
                m_showHelp = true;
                continue;
            }
            if (argument == L"--version") {
                m_showVersion = true;
                continue;
            }
        }
        // A wrongly cased long option also arrives here: "--VERSION" gives the word "-VERSION",
        // matches no flag and is kept as unknown.
        if (!optionsEnded && argument.size() > 1 && (argument[0] == L'-' || argument[0] == L'/')) {
            const std::wstring_view word = std::wstring_view(argument).substr(1);
            const bool anyCase = argument[0] == L'-';
            // "-newgame" is taken as the flag, while "/newgame" is not and goes on as a path.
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
            // Only dash words stop here; "/home/a.pgn" has matched no flag and must still reach
            // the file name below.
            if (argument[0] == L'-') {
                if (m_unknownOption.empty()) m_unknownOption = argument;
                continue;
            }
        }
        // An empty argument is skipped so that it cannot wipe out a file name given earlier.
        if (!argument.empty()) m_fileName = argument;
    }
}

std::string CommandLineUsage()
{
    return "Usage: talvorn [OPTION]... [FILE]\n"
           "A chess program: play and analyse against engines, keep game databases,\n"
           "consult opening books, train, read chess documents and follow audio lessons.\n"
           "\n"
           "FILE is opened at start:\n"
           "  a game database (.pgn, .krh, or an archive container of one): its games list\n"
           "  a chess document (.krhtm): the document viewer\n"
           "  an audio lesson (.wma, .nut): it plays in the media pane\n"
           "While Talvorn runs, a FILE given to a second start is handed to the running\n"
           "window and the second start ends.\n"
           "\n"
           "Options:\n"
           "  -h, --help          show this help and exit\n"
           "      --version       show the version and exit\n"
           "      --startup-report  start, print the start-up's times and close\n"
           "      --              every word after it is a file name\n"
           "  -Update, -NewGame, -EngineMatch  start flags of the installer and of\n"
           "                      other programs (also with \"/\")\n"
           "\n"
           "Environment:\n"
           "  DISPLAY             the X display to open (a graphical display is needed)\n"
           "  TALVORN_SCREEN=WxH[@DPI[xDPI]]  pin the screen size and resolution, e.g.\n"
           "                      240x320@128x131 shows the program as on a handheld\n"
           "  TALVORN_XVFB=1      (scripts/run.sh) start on a virtual display when\n"
           "                      none is set\n";
}

} // namespace talvorn
