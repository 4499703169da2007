// mkscript OUTLINE OUT: turns a board-script outline (see
// views/media/LessonScriptMaker.h) into a script for mklesson.

#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"
#include "tools/tool-arguments/ToolInput.h"
#include "views/media/LessonScriptMaker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

// Turns the outline into script text in memory and then writes it out; a failure at any step is
// thrown to the one handler, which prints it and gives exit code 1.
int main(int argc, char** argv)
{
    talvorn::CheckStandardOutputAtExit("mkscript");
    constexpr char kUsage[] = "usage: mkscript OUTLINE OUT\n";
    talvorn::ToolCommandLine line;
    if (const std::optional<int> end = talvorn::ReadToolCommandLine(argc, argv, "mkscript", kUsage, {}, line))
        return *end;
    if (line.operands.size() != 2) return talvorn::PrintUsage(kUsage);
    const char* const outPath = line.operands[1];
    try {
        const std::filesystem::path outline = line.operands[0];
        // The callback reads files by name, relative to the outline's folder: "c.txt" named in
        // "a/b.txt" is read from "a/c.txt".
        const std::string script =
            talvorn::media::MakeLessonScript(talvorn::ReadInputFile(outline.string()), [&](const std::string& name) {
                const std::filesystem::path file = name;
                return talvorn::ReadInputFile((file.is_absolute() ? file : outline.parent_path() / file).string());
            });
        // Opened only after the script is complete, so a bad outline leaves an existing output
        // file untouched.
        std::ofstream out(outPath, std::ios::binary);
        out << script;
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + outPath);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mkscript: %s\n", error.what());
        return 1;
    }
    return 0;
}
