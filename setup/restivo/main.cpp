// Restivo PID CAB PROGRAM
//
// Installs a downloaded update after the program has ended and starts the
// program again (see setup/UpdateBootstrapper.h).
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"
#include "setup/UpdateBootstrapper.h"

#include <string>
#include <vector>

using namespace talvorn;

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunUpdateBootstrapper(arguments, WideToUtf8(GetProgramFolder()));
}
