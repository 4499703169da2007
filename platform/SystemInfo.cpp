/*
 * Reads the kernel release and the physical memory size from the system, giving zeros when a query
 * fails.
 */
#include "platform/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace talvorn {

namespace {

// Consumes the digits it reads, so the caller sees what follows them. It stops once the value
// reaches 100000000, which keeps the last multiplication within 32 bits.
uint32_t ReadNumber(std::string_view& text)
{
    uint32_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    text.remove_prefix(i);
    return value;
}

} // namespace

CSystemVersion ParseSystemRelease(std::string_view release)
{
    CSystemVersion version;
    version.m_major = ReadNumber(release);
    // Without a dot right after the major number, as in "6-rc1", the minor stays 0.
    if (!release.empty() && release.front() == '.') {
        release.remove_prefix(1);
        version.m_minor = ReadNumber(release);
    }
    return version;
}

CSystemVersion GetSystemVersion()
{
    utsname names{};
    if (uname(&names) != 0) return {};
    return ParseSystemRelease(names.release);
}

uint64_t GetPhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

} // namespace talvorn
