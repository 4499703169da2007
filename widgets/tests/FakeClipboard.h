#pragma once
// A clipboard in memory for the clipboard rules' tests.

#include "widgets/Clipboard.h"

#include <map>

namespace talvorn::testing {

// What another program or this one left on the clipboard.
class CFakeClipboard : public IClipboard {
public:
    bool PutText(const std::wstring& text, const std::wstring& privateFormat) override
    {
        if (!m_opens) return false;
        m_formats.clear();
        m_formats[privateFormat] = EncodePrivateClipboardText(text);
        m_unicode = text;
        m_ansi.reset();
        return true;
    }
    bool IsFormatAvailable(const std::wstring& format) override { return m_formats.count(format) != 0; }
    std::optional<std::vector<uint8_t>> GetFormatBytes(const std::wstring& format) override
    {
        const auto found = m_formats.find(format);
        if (found == m_formats.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::wstring> GetUnicodeText() override { return m_unicode; }
    std::optional<std::string> GetAnsiBytes() override { return m_ansi; }

    bool m_opens = true;
    std::map<std::wstring, std::vector<uint8_t>> m_formats;
    std::optional<std::wstring> m_unicode;
    std::optional<std::string> m_ansi;
};

} // namespace talvorn::testing
