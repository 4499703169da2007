#pragma once
// Memory the display libraries (fonts, type system, session bus, toolkit)
// keep for the whole process, which the leak checker of sanitizer builds
// would report as ours. A wx program defines the leak checker's hook with
// this list in its main file:
//   extern "C" const char* __lsan_default_suppressions() { return talvorn::kDisplayLibraryLeaks; }

namespace talvorn {

inline constexpr const char* kDisplayLibraryLeaks = "leak:libfontconfig\n"
                                                    "leak:libglib-2.0\n"
                                                    "leak:libgobject-2.0\n"
                                                    "leak:libgio-2.0\n"
                                                    "leak:libdbus-1\n"
                                                    "leak:libgtk-3\n"
                                                    "leak:libgdk-3\n"
                                                    "leak:libpango\n"
                                                    "leak:libcairo\n"
                                                    "leak:libharfbuzz\n"
                                                    "leak:libatk\n"
                                                    "leak:libX11\n"
                                                    "leak:libxkbcommon\n"
                                                    "leak:libEGL\n"
                                                    "leak:libGLX\n"
                                                    "leak:libepoxy\n";

} // namespace talvorn
