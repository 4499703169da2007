/*
 * Offers a file's bytes as a read-only view in memory. Open maps the whole file and records
 * pointer and length; Close undoes both and also runs on reopening and destruction, after which
 * pointers from Data are invalid.
 */
#include "platform/MappedFile.h"

#include "platform/RegularFile.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

CMappedFile::~CMappedFile() { Close(); }

bool CMappedFile::Open(const std::wstring& path, int* error)
{
    // The old mapping goes first, even if the new file then fails to open.
    Close();
    auto fail = [error](int code) {
        if (error) *error = code;
        return false;
    };
    const int fd = OpenRegularFile(WideToUtf8(path), O_RDONLY, error);
    if (fd < 0) return false;
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        // Saved before close, which may change errno.
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    // Where size_t is narrower than the file length, the cast below would cut it.
    if (static_cast<uintmax_t>(info.st_size) > SIZE_MAX) {
        ::close(fd);
        return fail(EFBIG);
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // mmap refuses a length of 0, so an empty file is open with null Data; test IsOpen, not the
    // pointer.
    if (size > 0) {
        void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (view == MAP_FAILED) {
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        m_data = static_cast<const unsigned char*>(view);
    }
    // The mapping keeps the file's pages; the descriptor is no longer needed.
    ::close(fd);
    m_size = size;
    m_open = true;
    return true;
}

void CMappedFile::Close()
{
    // munmap needs the mapped length, so m_size is cleared only afterwards.
    if (m_data) ::munmap(const_cast<unsigned char*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
    m_open = false;
}

} // namespace talvorn
