/*
 * Lists the family's files at construction and again at destruction, and removes those found only
 * the second time. Paths are compared as FamilyFiles builds them, so with a relative target the
 * current folder must stay the same in between. A lock that cannot be had or a file that cannot be
 * removed is passed over without an error.
 */
#include "databases/CreatedFamily.h"

#include "platform/Exception.h"
#include "platform/FileWriteLock.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace talvorn {

CCreatedFamily::CCreatedFamily(std::filesystem::path target) : m_target(std::move(target))
{
    std::error_code error;
    if (std::filesystem::exists(m_target, error)) return;
    m_watching = true;
    m_before = FamilyFiles();
}

CCreatedFamily::~CCreatedFamily()
{
    if (!m_watching) return;
    std::unique_ptr<CFileWriteLock> lock;
    try {
        // With no waiting time a lock held elsewhere fails at once and everything stays; once
        // taken, it is held until the removals are done.
        lock = std::make_unique<CFileWriteLock>(Utf8ToWide(m_target.string()), std::chrono::milliseconds(0));
    } catch (const CFileException&) {
        return;
    }
    const std::filesystem::path lockFile = lock->LockedFile();
    for (const std::filesystem::path& file : FamilyFiles()) {
        std::error_code error;
        if (file.filename() != lockFile.filename() &&
            std::find(m_before.begin(), m_before.end(), file) == m_before.end())
            std::filesystem::remove(file, error);
    }
}

std::vector<std::filesystem::path> CCreatedFamily::FamilyFiles() const
{
    const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
    // The dot keeps neighbours out: club.pgn gives "club.", which matches club.pgi but not
    // club2.pgn.
    const std::string stem = m_target.stem().string() + ".";
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(stem) && it->is_regular_file(error)) files.push_back(it->path());
    }
    return files;
}

} // namespace talvorn
