// mkscript OUTLINE OUT: turns a board-script outline (see
// views/media/LessonScriptMaker.h) into a script for mklesson.

#include "views/media/LessonScriptMaker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkscript OUTLINE OUT\n");
        return 2;
    }
    try {
        const std::filesystem::path outline = argv[1];
        const std::string script = talvorn::media::MakeLessonScript(ReadText(outline), [&](const std::string& name) {
            const std::filesystem::path file = name;
            return ReadText(file.is_absolute() ? file : outline.parent_path() / file);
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
