/*
 * Turns failed file writes into words for the user. SaveSettingsInto catches a failure and returns
 * it as a record with its path and reason, WriteFailureReason finds the wording, and
 * UnwrittenFilesQuestion joins a list of such records into one question.
 */
#include "app/UnwrittenFiles.h"

#include "core/util/SettingsFile.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace talvorn {

namespace {

// Cuts at the last slash: /h/a.ini gives /h and a.ini. A bare name gets the folder ".", and for
// /a.ini the maximum with 1 keeps "/" from becoming empty.
std::pair<std::wstring, std::wstring> SplitFolder(const std::wstring& path)
{
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) return {L".", path};
    return {path.substr(0, std::max<size_t>(slash, 1)), path.substr(slash + 1)};
}

} // namespace

// Goes from the most telling reason to the least: a missing folder, the file error's own text, the
// program's exception message, then what(). An empty text falls through to the next.
std::wstring WriteFailureReason(const std::exception& failure)
{
    if (const auto* file = dynamic_cast<const CFileException*>(&failure)) {
        // A folder that is not there (a home folder that may not be
        // written) is the cause, not the file.
        if (file->m_osError == ENOENT) {
            const size_t slash = file->m_fileName.find_last_of(L'/');
            // A file directly under the root has no parent folder worth asking about.
            if (slash != std::wstring::npos && slash > 0)
                if (std::wstring why = WhyFolderIsMissing(file->m_fileName.substr(0, slash)); !why.empty()) return why;
        }
        if (std::wstring reason = file->GetReasonText(); !reason.empty()) return reason;
    }
    if (const auto* own = dynamic_cast<const CException*>(&failure))
        if (std::wstring text = own->GetMessageText(); !text.empty()) return text;
    return Utf8ToWide(failure.what());
}

std::optional<CUnwrittenFile> SaveSettingsInto(const std::wstring& folder, const CSettingsStore& settings)
{
    const std::wstring path = folder + L"/" + kSettingsFileName;
    try {
        // An empty result means success; a standard exception ends here as a returned record, so
        // the caller need not catch it.
        ReplaceFileAtomically(path, [&](CFile& file) { settings.Save(file); });
        return std::nullopt;
    } catch (const std::exception& failure) {
        const std::wstring reason = WriteFailureReason(failure);
        std::fprintf(stderr, "talvorn: settings not saved to %s: %s\n", WideToUtf8(path).c_str(),
                     WideToUtf8(reason).c_str());
        return CUnwrittenFile{L"The settings", path, reason};
    }
}

std::wstring UnwrittenFilesQuestion(const std::vector<CUnwrittenFile>& files)
{
    // A file the program cannot place (an engine's own file) is named alone.
    std::vector<CUnwrittenFile> placed, unplaced;
    for (const CUnwrittenFile& file : files)
        (file.m_path.empty() ? unplaced : placed).push_back(file);
    // True when every placed file has the first one's folder and reason, which a single file
    // always fulfils. Then /h/a.ini and /h/b.ini appear by name, and one closing line gives /h and
    // the reason; otherwise each line carries its own path and reason.
    const auto sharedBy = [&placed](const CUnwrittenFile& first) {
        return std::all_of(placed.begin(), placed.end(), [&first](const CUnwrittenFile& file) {
            return SplitFolder(file.m_path).first == SplitFolder(first.m_path).first && file.m_reason == first.m_reason;
        });
    };
    std::wstring text = L"Could not be written, kept as before:";
    // The emptiness test must come first, since front() needs an element.
    if (!placed.empty() && sharedBy(placed.front())) {
        for (const CUnwrittenFile& file : placed)
            text += L"\n" + file.m_what + L" (" + SplitFolder(file.m_path).second + L")";
        text += L"\nin " + SplitFolder(placed.front().m_path).first + L": " + placed.front().m_reason;
    } else {
        for (const CUnwrittenFile& file : placed)
            text += L"\n" + file.m_what + L": " + file.m_path + L": " + file.m_reason;
    }
    for (const CUnwrittenFile& file : unplaced)
        text += L"\n" + file.m_what;
    text += L"\n\nGo back to save the game elsewhere?";
    return text;
}

} // namespace talvorn
