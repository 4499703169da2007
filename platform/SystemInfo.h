#pragma once
// Facts about the running system that servers are told at login.

#include <cstdint>
#include <string_view>

namespace talvorn {

struct CSystemVersion {
    uint32_t m_major = 0;
    uint32_t m_minor = 0;
};

// The kernel's version numbers from uname ("6.1.0-13-amd64" gives 6 and 1).
CSystemVersion GetSystemVersion();
// The leading "major.minor" numbers of a release text; 0 where missing.
CSystemVersion ParseSystemRelease(std::string_view release);
// Total physical memory in bytes.
uint64_t GetPhysicalMemoryBytes();

} // namespace talvorn
