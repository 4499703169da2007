#pragma once
// The program's command line: the start flags EngineMatch, NewGame and
// Update, the file to open, and the options that answer without a window
// (--help, --version). After "-" a flag is recognised in any letter case;
// after "/" only as the exact word, since "/" also starts a path. Any other
// word that starts with "-" is an unknown option, refused; after "--" every
// word is a file name. The last file name wins.

#include <string>
#include <vector>

namespace talvorn {

struct CChessCommandLineInfo {
    bool m_engineMatch = false;
    bool m_newGame = false;
    bool m_update = false;
    bool m_startupReport = false; // --startup-report: time the start, then close
    bool m_showHelp = false;      // --help, -h
    bool m_showVersion = false;   // --version
    std::wstring m_unknownOption; // the first option not known, refused
    std::wstring m_fileName;

    void Parse(const std::vector<std::wstring>& arguments);
};

// What `talvorn --help` prints.
std::string CommandLineUsage();

} // namespace talvorn
