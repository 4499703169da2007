#pragma once
// The files the program writes as its window closes (the settings, the
// backup of the game on the board, the training statistics, the engine's
// learning file). A file that cannot be written keeps its old contents; the
// frame collects each such file and, before the window goes, asks the user
// whether to go back (and save the game elsewhere, or make room) or to close
// anyway.

#include "core/util/SettingsStore.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

// One file that could not be written: what it holds, in the user's words,
// where it is and why ("No space left on device"); an engine's file, whose
// place and reason the program does not learn, has neither.
struct CUnwrittenFile {
    std::wstring m_what;
    std::wstring m_path;
    std::wstring m_reason;
};

// Why a write failed, without the path: a file error's reason, else the
// failure's message.
std::wstring WriteFailureReason(const std::exception& failure);

// Writes `settings` into the settings file of `folder` (replaced at once);
// the file when it could not be written.
std::optional<CUnwrittenFile> SaveSettingsInto(const std::wstring& folder, const CSettingsStore& settings);

// The question before the window goes: what could not be written, where and
// why, that the old files are kept, and the two answers. Short enough to be
// read without scrolling on the smallest screen when the files share a folder
// and a reason, as on one full disk.
std::wstring UnwrittenFilesQuestion(const std::vector<CUnwrittenFile>& files);

inline constexpr const wchar_t* kGoBackButton = L"Go Back";
inline constexpr const wchar_t* kCloseAnywayButton = L"Close Anyway";

} // namespace talvorn
