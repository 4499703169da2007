// A second start of the program reduced to its hand-over, for the tests of
// the single-instance object: it takes the instance object in FOLDER and,
// when another instance holds it, hands FILE to that one.
// Exit status: 0 handed over, 1 refused or not answered, 2 this process
// was the first instance, 3 wrong arguments.

#include "platform/SingleInstance.h"
#include "platform/Utf8.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace talvorn;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER FILE\n", argv[0]);
        return 3;
    }
    const std::wstring folder = Utf8ToWide(argv[1]);
    std::wstring error;
    const auto instance = CSingleInstance::Acquire(folder, error);
    if (!instance) {
        std::fprintf(stderr, "%s\n", WideToUtf8(error).c_str());
        return 1;
    }
    if (instance->IsFirst()) return 2;
    return CSingleInstance::HandOverFile(folder, Utf8ToWide(argv[2])) ? 0 : 1;
}
