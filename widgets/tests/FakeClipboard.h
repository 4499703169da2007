#pragma once
// A clipboard in memory for the clipboard rules' tests.

#include "widgets/Clipboard.h"
#include "widgets/ClipboardSnapshot.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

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

// Another program that owns the clipboard: its data by format, the formats
// asked for, and answers that come when the test says (Answer) or never.
class CFakeClipboardOwner : public IClipboardFetcher {
public:
    void Fetch(const std::wstring& format, std::function<void(std::span<const uint8_t>)> answer) override
    {
        m_asked.push_back(format);
        m_pending.emplace_back(format, std::move(answer));
        if (m_answersAtOnce) AnswerAll();
    }
    // Gives the waiting requests their data (none for a format it lacks).
    void AnswerAll()
    {
        auto pending = std::exchange(m_pending, {});
        for (auto& [format, answer] : pending) {
            const auto found = m_data.find(format);
            answer(found == m_data.end() ? std::span<const uint8_t>() : std::span<const uint8_t>(found->second));
        }
    }

    bool m_answersAtOnce = true;
    std::map<std::wstring, std::vector<uint8_t>> m_data;
    std::vector<std::wstring> m_asked;
    std::vector<std::pair<std::wstring, std::function<void(std::span<const uint8_t>)>>> m_pending;
};

} // namespace talvorn::testing
