// Feeds arbitrary bytes to the container reader as a whole container: the
// entry table, the entry streams and the extraction's checks and writes
// (into a scratch folder of its own that goes at exit, with a small size
// limit). The first byte picks
// the plain container, or the protected one enciphered under the right or a
// wrong password (so the deciphering file and the plausibility checks run);
// the rest is the container's plain bytes.

#include "core/fuzz/FuzzScratchFolder.h"
#include "databases/archive/ArchiveEntryStream.h"
#include "databases/archive/ArchiveExtraction.h"
#include "databases/archive/ArchiveWriter.h"
#include "platform/Exception.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    namespace fs = std::filesystem;
    static const fuzz::CFuzzScratchFolder scratch("talvorn-fuzz-archive-");
    const fs::path& folder = scratch.Path();
    fs::remove_all(folder);
    fs::create_directories(folder);
    const unsigned mode = data[0] % 3;
    ArchiveBytes bytes(data + 1, data + size);
    if (mode != 0) bytes = CArchiveWriter::Encipher(std::move(bytes), L"fuzz");
    const fs::path path = folder / (mode == 0 ? "input.krv" : "input.krz");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    try {
        std::unique_ptr<CArchiveFile> container;
        if (mode == 0) {
            container = std::make_unique<CArchiveFile>();
        } else {
            auto protectedFile = std::make_unique<CProtectedArchiveFile>();
            protectedFile->SetPassword(mode == 1 ? L"fuzz" : L"wrong");
            container = std::move(protectedFile);
        }
        container->Open(path.wstring(), false, true);
        CArchiveExtractionRules rules;
        rules.sizeLimit = 4 << 20;
        rules.mayOverwrite = [](const std::wstring&) { return true; };
        const std::vector<CArchiveTarget> targets = PlanArchiveExtraction(*container, folder.wstring(), rules);
        WriteArchiveEntries(*container, targets, nullptr);
        // Every path written stays inside the folder: no relative path
        // begins with a step up (a name such as "..a" is a plain name).
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const fs::path relative = entry.path().lexically_relative(folder);
            if (relative.empty() || *relative.begin() == "..") __builtin_trap();
        }
    } catch (const CException&) {
        // Damage, a wrong password or sizes beyond the limit are refused.
    }
    return 0;
}
