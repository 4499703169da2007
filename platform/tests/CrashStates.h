#pragma once
// The states of a folder that a power cut during a writer's work may leave,
// built from the writer's file calls as ScopedFileCalls records them with
// their contents. A file's writes and length changes reach the device in any
// order until the file is flushed; a folder's name operations (a file made,
// renamed or removed) until the folder is flushed. So at every point of the
// calls the device holds what was flushed, plus any part of what was not:
// the states taken are none of it, all of it, and all of it but one call
// (a write lost while a later one landed, a name lost while a later name
// landed). Each state is one the folder's files could be found in after
// the machine starts again; a file whose bytes are those it had before or
// after the writer keeps that modification time, any other is written now.

#include "platform/WriteFailure.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace talvorn::testsupport {

struct FolderFile {
    std::string bytes;
    timespec modified{};
};
// A folder's regular files by name.
using FolderFiles = std::map<std::string, FolderFile>;

inline FolderFiles ReadFolder(const std::filesystem::path& folder)
{
    FolderFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        FolderFile file;
        file.bytes.assign(std::istreambuf_iterator<char>(in), {});
        struct stat info { };
        if (::stat(entry.path().c_str(), &info) == 0) file.modified = info.st_mtim;
        files.emplace(entry.path().filename().string(), std::move(file));
    }
    return files;
}

// The folder holds the files and nothing else. A file without a time is
// left with the time it is written at.
inline void WriteFolder(const std::filesystem::path& folder, const FolderFiles& files)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, file] : files) {
        const std::filesystem::path path = folder / name;
        {
            std::ofstream out(path, std::ios::binary);
            out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        }
        if (file.modified.tv_sec != 0 || file.modified.tv_nsec != 0) {
            const timespec times[2] = {file.modified, file.modified};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
    }
}

class CCrashStates {
public:
    // folder: where the writer wrote (calls elsewhere are passed over);
    // before and after: its files before the writer began and after it
    // ended; calls: what it did, recorded with RecordContents.
    CCrashStates(const std::filesystem::path& folder, const FolderFiles& before, const FolderFiles& after,
                 const std::vector<ScopedFileCalls::Call>& calls)
        : m_folder(std::filesystem::weakly_canonical(folder)), m_before(before), m_after(after)
    {
        for (const auto& [name, file] : before) {
            m_names[name] = NewFile(file.bytes);
            m_durableNames[name] = m_names[name];
        }
        for (size_t i = 0; i < calls.size(); ++i) {
            Follow(calls[i]);
            const bool last = i + 1 == calls.size();
            // Just before a flush the unflushed calls are the most; after
            // every call the device may hold all of them.
            if (last || calls[i + 1].kind == FileCall::Fsync)
                TakeStates(i);
            else
                TakeState(AllPending(), i, std::nullopt);
        }
    }

    struct State {
        FolderFiles files;
        // The call after which the power went, and the one unflushed call
        // that was lost while later ones reached the device, if any.
        size_t afterCall = 0;
        std::optional<size_t> lostCall;
        bool allLost = false;
    };
    const std::vector<State>& States() const { return m_states; }

    // "after call 12 (write club.krh), lost: call 9 (rename club.krh.tmp1 to club.krh)"
    std::string Describe(const State& state, const std::vector<ScopedFileCalls::Call>& calls) const
    {
        std::string text = "after call " + std::to_string(state.afterCall) + " (" + Name(calls[state.afterCall]) + ")";
        if (state.allLost) text += ", every unflushed call lost";
        if (state.lostCall)
            text += ", lost: call " + std::to_string(*state.lostCall) + " (" + Name(calls[*state.lostCall]) + ")";
        return text;
    }

private:
    struct File {
        std::string durable;
        std::string live;
        std::vector<size_t> pending;
    };
    // A call as it acts on the model: the file it changes, or the names.
    struct Step {
        FileCall kind = FileCall::Write;
        int file = -1;
        std::string name;
        std::string from;
        uint64_t offset = 0;
        std::string bytes;
    };

    static std::string KindName(FileCall kind)
    {
        switch (kind) {
        case FileCall::Write: return "write";
        case FileCall::Truncate: return "length";
        case FileCall::Fsync: return "flush";
        case FileCall::Rename: return "rename";
        case FileCall::Unlink: return "remove";
        case FileCall::SetAttribute: return "attribute";
        case FileCall::Create: return "make";
        case FileCall::Place: return "check";
        }
        return "call";
    }
    static std::string Name(const ScopedFileCalls::Call& call)
    {
        std::string text = KindName(call.kind) + " ";
        if (!call.from.empty()) text += std::filesystem::path(call.from).filename().string() + " to ";
        return text + std::filesystem::path(call.path).filename().string();
    }

    int NewFile(const std::string& bytes)
    {
        m_files.push_back({bytes, bytes, {}});
        return static_cast<int>(m_files.size()) - 1;
    }

    // The name in the folder a path gives, or nothing for the folder itself
    // (kept in *isFolder) or a path elsewhere.
    std::optional<std::string> NameIn(const std::string& path, bool* isFolder = nullptr)
    {
        const std::filesystem::path given = std::filesystem::path(path).lexically_normal();
        const auto canonical = [this](const std::filesystem::path& folder) {
            const auto known = m_canonical.find(folder.string());
            if (known != m_canonical.end()) return known->second;
            const std::filesystem::path real = std::filesystem::weakly_canonical(folder);
            m_canonical[folder.string()] = real;
            return real;
        };
        if (isFolder != nullptr) *isFolder = canonical(given) == m_folder;
        if (canonical(given.parent_path()) != m_folder) return std::nullopt;
        return given.filename().string();
    }

    void Follow(const ScopedFileCalls::Call& call)
    {
        Step step;
        step.kind = call.kind;
        bool isFolder = false;
        const std::optional<std::string> name = NameIn(call.path, &isFolder);
        const size_t index = m_steps.size();
        if (name) step.name = *name;
        switch (call.kind) {
        case FileCall::Write:
        case FileCall::Truncate: {
            const auto file = name ? m_names.find(*name) : m_names.end();
            if (file == m_names.end()) break;
            step.file = file->second;
            step.offset = call.offset;
            step.bytes.assign(call.bytes.begin(), call.bytes.end());
            Apply(step, m_files[static_cast<size_t>(step.file)].live);
            m_files[static_cast<size_t>(step.file)].pending.push_back(index);
            break;
        }
        case FileCall::Fsync:
            if (isFolder) {
                m_durableNames = m_names;
                m_pendingNames.clear();
            } else if (const auto file = name ? m_names.find(*name) : m_names.end(); file != m_names.end()) {
                File& flushed = m_files[static_cast<size_t>(file->second)];
                flushed.durable = flushed.live;
                flushed.pending.clear();
            }
            break;
        case FileCall::Create:
            if (!name || m_names.count(*name) != 0) break;
            step.file = NewFile({});
            m_names[*name] = step.file;
            m_pendingNames.push_back(index);
            break;
        case FileCall::Rename: {
            const std::optional<std::string> from = NameIn(call.from);
            if (!name || !from) break;
            step.from = *from;
            if (!ApplyName(step, m_names)) break;
            m_pendingNames.push_back(index);
            break;
        }
        case FileCall::Unlink:
            if (!name || !ApplyName(step, m_names)) break;
            m_pendingNames.push_back(index);
            break;
        case FileCall::SetAttribute:
        case FileCall::Place: break;
        }
        m_steps.push_back(std::move(step));
    }

    static void Apply(const Step& step, std::string& bytes)
    {
        if (step.kind == FileCall::Truncate) {
            bytes.resize(static_cast<size_t>(step.offset));
            return;
        }
        const size_t end = static_cast<size_t>(step.offset) + step.bytes.size();
        if (bytes.size() < end) bytes.resize(end, '\0');
        std::memcpy(bytes.data() + step.offset, step.bytes.data(), step.bytes.size());
    }

    // False when the name operation finds nothing to act on.
    static bool ApplyName(const Step& step, std::map<std::string, int>& names)
    {
        switch (step.kind) {
        case FileCall::Create: names[step.name] = step.file; return true;
        case FileCall::Rename: {
            const auto from = names.find(step.from);
            if (from == names.end()) return false;
            const int file = from->second;
            names.erase(from);
            names[step.name] = file;
            return true;
        }
        case FileCall::Unlink: return names.erase(step.name) != 0;
        default: return false;
        }
    }

    std::vector<size_t> AllPending() const
    {
        std::vector<size_t> pending = m_pendingNames;
        for (const File& file : m_files)
            pending.insert(pending.end(), file.pending.begin(), file.pending.end());
        std::sort(pending.begin(), pending.end());
        return pending;
    }

    void TakeStates(size_t afterCall)
    {
        const std::vector<size_t> pending = AllPending();
        TakeState(pending, afterCall, std::nullopt);
        if (pending.empty()) return;
        TakeState({}, afterCall, std::nullopt, true);
        for (size_t lost = 0; lost < pending.size(); ++lost) {
            std::vector<size_t> landed = pending;
            landed.erase(landed.begin() + static_cast<std::ptrdiff_t>(lost));
            TakeState(landed, afterCall, pending[lost]);
        }
    }

    void TakeState(const std::vector<size_t>& landed, size_t afterCall, std::optional<size_t> lost,
                   bool allLost = false)
    {
        std::vector<std::string> contents;
        contents.reserve(m_files.size());
        for (const File& file : m_files)
            contents.push_back(file.durable);
        std::map<std::string, int> names = m_durableNames;
        for (const size_t index : landed) {
            const Step& step = m_steps[index];
            if (step.kind == FileCall::Write || step.kind == FileCall::Truncate)
                Apply(step, contents[static_cast<size_t>(step.file)]);
            else
                ApplyName(step, names);
        }
        State state;
        state.afterCall = afterCall;
        state.lostCall = lost;
        state.allLost = allLost;
        std::string key;
        for (const auto& [name, file] : names) {
            FolderFile& made = state.files[name];
            made.bytes = contents[static_cast<size_t>(file)];
            key += name + '\0' + std::to_string(std::hash<std::string>()(made.bytes)) + '\0';
            // A file as it was before or after keeps that time.
            for (const FolderFiles* known : {&m_after, &m_before}) {
                const auto same = known->find(name);
                if (same != known->end() && same->second.bytes == made.bytes) {
                    made.modified = same->second.modified;
                    break;
                }
            }
        }
        if (!m_seen.insert(key).second) return;
        m_states.push_back(std::move(state));
    }

    std::filesystem::path m_folder;
    const FolderFiles& m_before;
    const FolderFiles& m_after;
    std::map<std::string, std::filesystem::path> m_canonical;
    std::vector<File> m_files;
    std::vector<Step> m_steps;
    std::map<std::string, int> m_names;
    std::map<std::string, int> m_durableNames;
    std::vector<size_t> m_pendingNames;
    std::unordered_set<std::string> m_seen;
    std::vector<State> m_states;
};

} // namespace talvorn::testsupport
