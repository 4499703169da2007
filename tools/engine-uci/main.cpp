// engine-uci LIBRARY.so: speaks the UCI protocol on standard input and output
// and drives the engine library through the program's engine host.
#include "tools/engine-uci/UciSession.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    talvorn::CheckStandardOutputAtExit("engine-uci");
    constexpr char kUsage[] = "usage: engine-uci LIBRARY.so   (then UCI commands on standard input)\n";
    talvorn::ToolCommandLine arguments;
    if (const std::optional<int> end = talvorn::ReadToolCommandLine(argc, argv, "engine-uci", kUsage, {}, arguments))
        return *end;
    if (arguments.operands.size() != 1) return talvorn::PrintUsage(kUsage);
    talvorn::CUciSession session([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    if (!session.Load(arguments.operands[0])) return 1;
    std::string line;
    while (std::getline(std::cin, line))
        if (!session.HandleLine(line)) return 0;
    return 0;
}
