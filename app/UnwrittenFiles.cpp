#include "app/UnwrittenFiles.h"

#include "core/util/SettingsFile.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"

#include <cstdio>
#include <cstring>

namespace talvorn {

std::wstring WriteFailureText(const std::wstring& path, const std::exception& failure)
{
    if (const auto* file = dynamic_cast<const CFileException*>(&failure);
        file != nullptr && file->m_osError > 0 && file->m_osError != kErrorNotRegularFile)
        return path + L": " + Utf8ToWide(std::strerror(file->m_osError));
    if (const auto* own = dynamic_cast<const CException*>(&failure)) {
        std::wstring text = own->GetMessageText();
        if (!text.empty()) return text;
    }
    return path + L": " + Utf8ToWide(failure.what());
}

std::optional<CUnwrittenFile> SaveSettingsInto(const std::wstring& folder, const CSettingsStore& settings)
{
    const std::wstring path = folder + L"/" + kSettingsFileName;
    try {
        ReplaceFileAtomically(path, [&](CFile& file) { settings.Save(file); });
        return std::nullopt;
    } catch (const std::exception& failure) {
        const std::wstring reason = WriteFailureText(path, failure);
        std::fprintf(stderr, "talvorn: settings not saved: %s\n", WideToUtf8(reason).c_str());
        return CUnwrittenFile{L"The settings", reason};
    }
}

std::wstring UnwrittenFilesQuestion(const std::vector<CUnwrittenFile>& files)
{
    std::wstring text = L"These could not be written:\n";
    for (const CUnwrittenFile& file : files)
        text += L"\n" + file.m_what + L": " + file.m_reason;
    text += L"\n\nEach file keeps what it held before. Go back to save the game elsewhere or make room, or close "
            L"anyway.";
    return text;
}

} // namespace talvorn
