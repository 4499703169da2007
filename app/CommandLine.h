#pragma once
// The program's command line: the start flags EngineMatch, NewGame and
// Update, and the file to open. After "-" a flag is recognised in any letter
// case; after "/" only as the exact word, since "/" also starts a path.
// Anything else that is not an option names the file (the last one wins).

#include <string>
#include <vector>

namespace talvorn {

struct CChessCommandLineInfo {
    bool m_engineMatch = false;
    bool m_newGame = false;
    bool m_update = false;
    bool m_startupReport = false; // --startup-report: time the start, then close
    std::wstring m_fileName;

    void Parse(const std::vector<std::wstring>& arguments);
};

} // namespace talvorn
