// engine-uci LIBRARY.so: speaks the UCI protocol on standard input and output
// and drives the engine library through the program's engine host.
#include "tools/engine-uci/UciSession.h"
#include "tools/tool-arguments/ToolArguments.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    constexpr char kUsage[] = "usage: engine-uci LIBRARY.so   (then UCI commands on standard input)\n";
    if (const std::optional<int> end = talvorn::AnswerHelpOrUnknownOption(argc, argv, "engine-uci", kUsage))
        return *end;
    if (argc != 2) return talvorn::PrintUsage(kUsage);
    talvorn::CUciSession session([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    if (!session.Load(argv[1])) return 1;
    std::string line;
    while (std::getline(std::cin, line))
        if (!session.HandleLine(line)) return 0;
    return 0;
}
