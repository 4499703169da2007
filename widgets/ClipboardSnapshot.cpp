#include "widgets/ClipboardSnapshot.h"

#include "platform/Utf8.h"

namespace talvorn {

uint64_t CClipboardSnapshot::BeginOwnerChange()
{
    m_formats.clear();
    return ++m_generation;
}

void CClipboardSnapshot::Offer(uint64_t generation, const std::wstring& format, std::vector<uint8_t> bytes)
{
    if (generation != m_generation || bytes.empty()) return;
    m_formats[format] = std::move(bytes);
}

bool CClipboardSnapshot::PutText(const std::wstring& text, const std::wstring& privateFormat)
{
    if (m_writer == nullptr || !m_writer->PutText(text, privateFormat)) return false;
    // The owner change this causes is announced later; until its answers
    // come, the snapshot already holds what was put.
    const uint64_t generation = BeginOwnerChange();
    const std::string utf8 = WideToUtf8(text);
    Offer(generation, kUtf8TextTarget, std::vector<uint8_t>(utf8.begin(), utf8.end()));
    Offer(generation, privateFormat, EncodePrivateClipboardText(text));
    return true;
}

bool CClipboardSnapshot::IsFormatAvailable(const std::wstring& format) { return m_formats.count(format) != 0; }

std::optional<std::vector<uint8_t>> CClipboardSnapshot::GetFormatBytes(const std::wstring& format)
{
    const auto found = m_formats.find(format);
    if (found == m_formats.end()) return std::nullopt;
    return found->second;
}

std::optional<std::wstring> CClipboardSnapshot::GetUnicodeText()
{
    const auto bytes = GetFormatBytes(kUtf8TextTarget);
    if (!bytes) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return Utf8ToWide(text.substr(0, text.find('\0')));
}

std::optional<std::string> CClipboardSnapshot::GetAnsiBytes()
{
    const auto bytes = GetFormatBytes(kAnsiTextTarget);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace talvorn
