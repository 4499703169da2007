/*
 * Scans /proc/self/status for the resident-size line, where strtol skips the blanks after the
 * label and stops before the unit.
 */
#include "platform/ProcessMemory.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace talvorn {

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace talvorn
