/*
 * Keeps one resolution of the variant files in a folder and drops the others. The parser splits a
 * file name from its end; the selector runs it on each regular file, renames a match to the name
 * without digits and deletes the other variants. Names that do not parse are left alone.
 */
#include "setup/VariantFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace talvorn {

std::optional<CVariantName> ParseVariantName(std::string_view fileName, std::string_view extension)
{
    // base "." NNN "." extension, with a base of at least one character.
    const size_t tail = extension.size() + 5;
    // For "so" the tail is the 7 characters of ".128.so"; a name no longer than that has no base.
    if (fileName.size() <= tail) return std::nullopt;
    const std::string_view end = fileName.substr(fileName.size() - tail);
    if (end[0] != '.' || end[4] != '.' || end.substr(5) != extension) return std::nullopt;
    int resolution = 0;
    for (size_t i = 1; i <= 3; ++i) {
        if (end[i] < '0' || end[i] > '9') return std::nullopt;
        resolution = resolution * 10 + (end[i] - '0');
    }
    const std::string_view base = fileName.substr(0, fileName.size() - tail);
    CVariantName name;
    name.m_baseName = std::string(base) + "." + std::string(extension);
    name.m_resolution = resolution;
    return name;
}

bool SelectResolutionVariants(const std::string& folder, std::string_view extension, int resolution)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Listed first, because renaming and deleting during the iteration could make it skip or
    // repeat entries.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) files.push_back(it->path());
    // A listing that broke off gives false, but the files found so far are still handled.
    bool allDone = !error;
    for (const fs::path& file : files) {
        const std::optional<CVariantName> variant = ParseVariantName(file.filename().string(), extension);
        if (!variant) continue;
        if (variant->m_resolution == resolution) {
            // rename replaces an existing base file in one step.
            if (std::rename(file.c_str(), (fs::path(folder) / variant->m_baseName).c_str()) != 0) allDone = false;
        } else if (!fs::remove(file, error)) {
            allDone = false;
        }
    }
    return allDone;
}

} // namespace talvorn
