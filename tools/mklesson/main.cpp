// mklesson SCRIPT OUT: writes an audio lesson from a script (see
// mediaplayer/lesson/LessonScript.h for its lines).

#include "mediaplayer/lesson/LessonWriter.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolInput.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace talvorn;
    using namespace talvorn::media;
    constexpr char kUsage[] = "usage: mklesson SCRIPT OUT\n";
    if (const std::optional<int> end = AnswerHelpOrUnknownOption(argc, argv, "mklesson", kUsage)) return *end;
    if (argc != 3) return PrintUsage(kUsage);
    try {
        const LessonScript script = ParseLessonScript(ReadInputFile(argv[1]));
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
