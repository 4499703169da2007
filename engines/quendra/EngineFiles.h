// Where the engine's files live and how it replaces one safely. The engine
// links nothing of the program, so it keeps its own copy of the program's
// folder rule: the engine folder is the host executable's folder followed by
// "Engines/" (read-only data such as the opening book); files the engine
// writes go to "Engines/" of the writable folder, which is the program folder
// when the running user owns it and may write it (root: only when no other
// user may enter it), else $XDG_DATA_HOME/talvorn (~/.local/share/talvorn
// when the variable is unset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quendra {

// "<folder of the host executable>/Engines/".
std::string EngineFolder();
// "<writable folder>/Engines/", created (mode 0700) when missing and asked.
std::string WritableEngineFolder(bool create = true);
// The folder of the host executable without a trailing slash.
std::string EngineProgramFolder();
// The per-user fallback folder (not created by this call).
std::string EngineUserDataFolder();

// Opens a regular file for reading without blocking on a FIFO or device put
// in its place; -1 when it is missing or not a regular file. *size gets its
// size.
int OpenRegularFile(const std::string& path, int64_t* size);
// Reads up to `size` bytes at `offset`; returns how many were read (short at
// the end of the file or on an error).
size_t ReadFileAt(int fd, void* target, size_t size, int64_t offset);

// Writes the bytes to a temporary file in the target's folder, flushes it to
// storage and renames it over the target, so the target holds either its old
// or its new content whatever happens mid-write. False when any step failed
// (the target is then unchanged).
bool ReplaceFileAtomically(const std::string& path, const void* data, size_t size);

// Test hooks: the program folder to use instead of the executable's (empty
// text removes it), and the test of whether a folder may be written (an empty
// function restores the system's answer; permission bits do not stop root).
void SetEngineProgramFolderOverride(const std::string& folder);
void SetEngineFolderWritablePredicate(std::function<bool(const std::string& folder)> predicate);
// Called when half of the temporary file is written (tests stop the process
// there); an empty function removes it.
void SetReplaceFileHook(std::function<void()> hook);

} // namespace quendra
