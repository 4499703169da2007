// Stand-in for the programs the update bootstrapper starts, chosen by the
// name it is run under. Records go to the folder $TALVORN_FAKE_RECORD.
//   cabinstall ...     records its arguments and whether the program had
//                      ended ("ended" file), exits with $TALVORN_FAKE_EXIT
//   talvorn --sleep MS sleeps, then writes the "ended" file
//   talvorn ...        records its arguments in "program"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string RecordFolder()
{
    const char* folder = std::getenv("TALVORN_FAKE_RECORD");
    return folder ? folder : ".";
}

void Record(const std::string& name, int argc, char** argv, const std::string& extra)
{
    const std::string path = RecordFolder() + "/" + name;
    {
        std::ofstream out(path + ".part");
        for (int i = 1; i < argc; ++i)
            out << argv[i] << "\n";
        out << extra;
    }
    std::rename((path + ".part").c_str(), path.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const std::string self = argv[0];
    const std::string name = self.substr(self.find_last_of('/') + 1);
    if (name == "cabinstall") {
        const bool ended = std::ifstream(RecordFolder() + "/ended").good();
        Record("installer", argc, argv, ended ? "program-ended\n" : "program-running\n");
        const char* code = std::getenv("TALVORN_FAKE_EXIT");
        return code ? std::atoi(code) : 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        std::ofstream(RecordFolder() + "/ended") << "ended\n";
        return 0;
    }
    Record("program", argc, argv, "");
    return 0;
}
