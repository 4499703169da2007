#pragma once
// A tool's standard output carries its results. When they cannot be written
// (a full disk, a quota, an I/O error) the tool says so on standard error and
// ends with 1, never 0; when the reader has gone (`tool | head`) the tool ends
// quietly, killed by SIGPIPE as other Unix tools are.

namespace talvorn {

// Makes the end of the tool (a return from main or exit()) flush standard
// output and act on a write that failed at any time. Call it first in main.
void CheckStandardOutputAtExit(const char* tool);

} // namespace talvorn
