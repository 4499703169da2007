/*
 * Takes snapshots of a file through stat or fstat and judges from two of them what happened in
 * between. CompareWithPath takes the second snapshot itself and hands both to Compare. Sizes and
 * times cannot tell an append from a longer rewrite, so FingerprintBefore hashes the bytes before
 * an offset for comparison with an earlier hash.
 */
#include "platform/FileIdentity.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvorn {

namespace {

FileIdentity FromStat(const struct stat& info)
{
    FileIdentity identity;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
    identity.size = static_cast<uint64_t>(info.st_size);
    identity.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return identity;
}

} // namespace

std::optional<FileIdentity> FileIdentity::OfPath(const std::wstring& path)
{
    struct stat info { };
    if (::stat(WideToUtf8(path).c_str(), &info) != 0) return std::nullopt;
    return FromStat(info);
}

std::optional<FileIdentity> FileIdentity::OfDescriptor(int fd)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return FromStat(info);
}

FileChange Compare(const FileIdentity& read, const std::optional<FileIdentity>& now)
{
    // The order decides: an append changes the modification time too, so growth is tested first.
    // For a file read at 100 bytes, 120 now is Grew, and 100 with another time is Rewritten.
    if (!now || !read.SameFile(*now)) return FileChange::Replaced;
    if (now->size > read.size) return FileChange::Grew;
    if (now->size < read.size || now->modifiedNs != read.modifiedNs) return FileChange::Rewritten;
    return FileChange::None;
}

FileChange CompareWithPath(const FileIdentity& read, const std::wstring& path)
{
    return Compare(read, FileIdentity::OfPath(path));
}

uint64_t FingerprintBefore(int fd, uint64_t end, uint32_t count)
{
    // The minimum keeps start from wrapping below zero: with count 4096, end 1000 gives start 0
    // and end 10000 gives 5904.
    const uint64_t start = end - std::min<uint64_t>(end, count);
    std::vector<unsigned char> bytes(static_cast<size_t>(end - start));
    size_t done = 0;
    while (done < bytes.size()) {
        // pread leaves the descriptor's own position alone, and may return fewer bytes than asked,
        // hence the loop.
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    // FNV-1a over the bytes and how many there were.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < done; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return (hash ^ done) * 1099511628211ull;
}

} // namespace talvorn
