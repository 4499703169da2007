/*
 * Makes a random identifier by filling 16 bytes from the kernel and then fixing the bits that mark
 * its kind.
 */
#include "platform/Guid.h"

#include "platform/Exception.h"

#include <cerrno>

#include <sys/random.h>

namespace talvorn {

CGuid CreateGuid()
{
    CGuid guid{};
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so each round
    // continues after what is filled.
    while (filled < guid.size()) {
        const ssize_t got = getrandom(guid.data() + filled, guid.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw CFileException(CFileException::genericException, errno, L"getrandom");
        }
        filled += static_cast<size_t>(got);
    }
    // 0xFF becomes 0x4F here and 0xBF in byte 8; the other 122 bits stay random.
    guid[6] = static_cast<uint8_t>((guid[6] & 0x0F) | 0x40);
    guid[8] = static_cast<uint8_t>((guid[8] & 0x3F) | 0x80);
    return guid;
}

} // namespace talvorn
