// mkscript OUTLINE OUT: turns a board-script outline (see
// views/media/LessonScriptMaker.h) into a script for mklesson.

#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolInput.h"
#include "views/media/LessonScriptMaker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
    constexpr char kUsage[] = "usage: mkscript OUTLINE OUT\n";
    if (const std::optional<int> end = talvorn::AnswerHelpOrUnknownOption(argc, argv, "mkscript", kUsage)) return *end;
    if (argc != 3) return talvorn::PrintUsage(kUsage);
    try {
        const std::filesystem::path outline = argv[1];
        const std::string script =
            talvorn::media::MakeLessonScript(talvorn::ReadInputFile(outline.string()), [&](const std::string& name) {
                const std::filesystem::path file = name;
                return talvorn::ReadInputFile((file.is_absolute() ? file : outline.parent_path() / file).string());
            });
        std::ofstream out(argv[2], std::ios::binary);
        out << script;
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mkscript: %s\n", error.what());
        return 1;
    }
    return 0;
}
