// The main of a fuzz target in the test build: feeds each file named on the
// command line (the files of a folder, for a folder) to the target once, as
// libFuzzer replays a corpus. A target's fault ends the run as it would under
// libFuzzer: through a sanitizer report, an abort or a trap.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool Replay(const std::filesystem::path& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    // A block of exactly the input's size (never null, even when empty), so
    // reads past its end are caught.
    const std::unique_ptr<uint8_t[]> input(new uint8_t[size]);
    if (!in.read(reinterpret_cast<char*>(input.get()), static_cast<std::streamsize>(size))) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    LLVMFuzzerTestOneInput(input.get(), size);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    bool readable = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (!entry.is_regular_file()) continue;
                readable = Replay(entry.path()) && readable;
                ++replayed;
            }
        } else {
            readable = Replay(path) && readable;
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return readable ? 0 : 1;
}
