#pragma once
// The system clipboard through wx: a copy is one composite data object with
// the plain text and the program's private format (registered by name,
// UTF-16 LE with its zero), so one clipboard ownership offers both.

#include "widgets/Clipboard.h"

namespace talvorn {

class CWxClipboard : public IClipboard {
public:
    bool PutText(const std::wstring& text, const std::wstring& privateFormat) override;
    bool IsFormatAvailable(const std::wstring& privateFormat) override;
    std::optional<std::vector<uint8_t>> GetFormatBytes(const std::wstring& privateFormat) override;
    std::optional<std::wstring> GetUnicodeText() override;
    // Text that another program offers only as the X "STRING" target.
    std::optional<std::string> GetAnsiBytes() override;
};

} // namespace talvorn
