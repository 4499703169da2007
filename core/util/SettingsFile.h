#pragma once
// The program's settings file "kr.cfg": read into the program-wide store at
// start-up, written back at exit.

#include "core/util/SettingsStore.h"

#include <string>

namespace talvorn {

inline constexpr const wchar_t* kSettingsFileName = L"kr.cfg";

// The store the application owns for the life of the program.
CSettingsStore& ProgramSettings();

// Merges kr.cfg from the writable data folder into store, falling back to
// the one in the program folder; false when neither can be opened or read
// (the store then keeps what it held). A file that is there but could not be
// read whole (damaged, unreadable, or no regular file: a device or pipe is
// never opened) gets one line in *notice saying what was done instead.
bool LoadProgramSettings(CSettingsStore& store, std::wstring* notice = nullptr);
// Replaces kr.cfg in the writable data folder with store, atomically: the old
// file survives any failure. False when it could not be written.
bool SaveProgramSettings(const CSettingsStore& store);

// What reading one settings file came to.
enum class SettingsFileRead { Read, Missing, Damaged, NotRegular, Unreadable };
SettingsFileRead ReadSettingsFile(const std::wstring& path, CSettingsStore& store);

// The same for an explicit file path (a damaged file counts as read).
bool LoadSettingsFile(const std::wstring& path, CSettingsStore& store);
bool SaveSettingsFile(const std::wstring& path, const CSettingsStore& store);

} // namespace talvorn
