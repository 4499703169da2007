// mklesson SCRIPT OUT: writes an audio lesson from a script (see
// mediaplayer/lesson/LessonScript.h for its lines).

#include "mediaplayer/lesson/LessonWriter.h"
#include "platform/Utf8.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    using namespace talvorn;
    using namespace talvorn::media;
    if (argc != 3) {
        std::fprintf(stderr, "usage: mklesson SCRIPT OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mklesson: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        const LessonScript script = ParseLessonScript(text.str());
        std::wstring folder = Utf8ToWide(argv[1]);
        const size_t slash = folder.rfind(L'/');
        folder = slash == std::wstring::npos ? L"." : folder.substr(0, slash);
        WriteLessonFromScript(script, folder, Utf8ToWide(argv[2]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mklesson: %s\n", error.what());
        return 1;
    }
    return 0;
}
