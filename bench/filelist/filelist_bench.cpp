// The file list on a large folder: reading a generated folder of 20,000
// entries (folders and files of several types, sizes and dates) and every
// sort of it, beside `ls -l` listing the same folder.

#include "widgets/FileListEntries.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace talvorn {

namespace {

constexpr int kEntries = 20000;

// Made once per run and removed at exit.
class GeneratedFolder {
public:
    GeneratedFolder()
        : m_path(std::filesystem::temp_directory_path() / ("talvorn-filelist-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_path);
        const char* extensions[] = {"pgn", "krh", "bin", "txt", "krz", "tbk"};
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "entry" + std::to_string((i * 7919) % kEntries);
            if (i % 20 == 0) {
                std::filesystem::create_directory(m_path / name);
                continue;
            }
            const std::filesystem::path file = m_path / (name + "." + extensions[i % 6]);
            std::ofstream(file) << std::string(static_cast<size_t>(i % 97) * 13, 'x');
            std::filesystem::last_write_time(
                file, std::filesystem::file_time_type::clock::now() - std::chrono::minutes((i * 31) % 100000));
        }
    }
    ~GeneratedFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

const GeneratedFolder& Folder()
{
    static const GeneratedFolder folder;
    return folder;
}

void BM_FillList(benchmark::State& state)
{
    const std::wstring folder = Folder().Path().wstring();
    std::vector<CFileListEntry> entries;
    for (auto _ : state) {
        ReadFileListEntries(folder, L"*.*", entries);
        SortFileListEntries(entries, kNameColumn, true);
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);

void BM_SortEntries(benchmark::State& state)
{
    std::vector<CFileListEntry> read;
    ReadFileListEntries(Folder().Path().wstring(), L"*.*", read);
    const int column = static_cast<int>(state.range(0));
    const bool ascending = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CFileListEntry> entries = read;
        state.ResumeTiming();
        SortFileListEntries(entries, column, ascending);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_SortEntries)
    ->ArgsProduct({{kNameColumn, kDateColumn, kSizeColumn, kTypeColumn}, {1, 0}})
    ->ArgNames({"column", "ascending"})
    ->Unit(benchmark::kMillisecond);

// `ls -l` of the same folder, its output thrown away.
void BM_LsLong(benchmark::State& state)
{
    const std::string folder = Folder().Path().string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-l"), const_cast<char*>(folder.c_str()), nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, "ls", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("ls could not be started");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_LsLong)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace talvorn

BENCHMARK_MAIN();
