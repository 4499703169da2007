/*
 * Fills a database open context with callbacks that forward to the dialogs. They hold the dialogs
 * by reference, so the dialogs must outlive the context, while the question is copied.
 */
#include "app/ProgramOpenContext.h"

#include "databases/archive/ArchiveFactories.h"

namespace talvorn {

CDatabaseOpenContext MakeProgramOpenContext(IOpenContextDialogs& dialogs, const CSettingsStore& settings,
                                            const std::wstring& overwriteQuestion)
{
    CDatabaseOpenContext context;
    context.askPassword = [&dialogs](const std::wstring& path) { return dialogs.AskPassword(path); };
    context.confirmOverwrite = [&dialogs, overwriteQuestion](const std::wstring& path) {
        std::wstring question = overwriteQuestion;
        // Only the first "%s" is replaced; a text without one gets the path appended, so the
        // question still names the file.
        if (const size_t at = question.find(L"%s"); at != std::wstring::npos)
            question.replace(at, 2, path);
        else
            question += L" " + path;
        return dialogs.AskYesNo(question);
    };
    context.runWithProgress = [&dialogs](const std::function<void(CProgressSink&)>& work) {
        dialogs.RunWithProgress(work);
    };
    context.archiveSizeLimit = GetArchiveSizeLimit(settings);
    return context;
}

} // namespace talvorn
