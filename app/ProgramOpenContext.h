#pragma once
// What the program's database opens may ask of the user: the password of an
// encrypted container, whether an existing file may be overwritten (a Yes/No
// question naming the file), long work behind a progress display, and the
// archive size limit of the settings. The dialogs come through a seam, so the
// context is tested without a display.

#include "core/util/SettingsStore.h"
#include "databases/FormatFactory.h"

#include <functional>
#include <optional>
#include <string>

namespace talvorn {

// "%s exists already. Do you want to replace it?"
inline constexpr unsigned kStringConfirmOverwrite = 1339;

class IOpenContextDialogs {
public:
    virtual ~IOpenContextDialogs() = default;
    // None when cancelled.
    virtual std::optional<std::wstring> AskPassword(const std::wstring& path) = 0;
    virtual bool AskYesNo(const std::wstring& question) = 0;
    // Runs the work with a progress display until it ends.
    virtual void RunWithProgress(const std::function<void(CProgressSink&)>& work) = 0;
};

// `overwriteQuestion` holds "%s" where the file's path goes.
CDatabaseOpenContext MakeProgramOpenContext(IOpenContextDialogs& dialogs, const CSettingsStore& settings,
                                            const std::wstring& overwriteQuestion);

} // namespace talvorn
