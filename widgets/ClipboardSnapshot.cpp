#include "widgets/ClipboardSnapshot.h"

#include <algorithm>

namespace talvorn {

uint64_t CClipboardSnapshot::BeginOwnerChange()
{
    m_formats.clear();
    m_ownTexts.clear();
    return ++m_generation;
}

void CClipboardSnapshot::OfferFormats(uint64_t generation, const std::vector<std::wstring>& formats)
{
    if (generation != m_generation) return;
    m_formats.insert(formats.begin(), formats.end());
}

bool CClipboardSnapshot::PutText(const std::wstring& text, const std::wstring& privateFormat)
{
    if (m_writer == nullptr || !m_writer->PutText(text, privateFormat)) return false;
    // The owner change this causes is announced later; until then the
    // snapshot already holds what was put.
    const uint64_t generation = BeginOwnerChange();
    OfferFormats(generation, {kUtf8TextTarget, privateFormat});
    m_ownTexts[kUtf8TextTarget] = text;
    m_ownTexts[privateFormat] = text;
    return true;
}

void CClipboardSnapshot::FetchText(const std::wstring& privateFormat, std::function<void(CPastedText)> done)
{
    std::vector<std::wstring> formats;
    for (const std::wstring& format : {privateFormat, std::wstring(kUtf8TextTarget), std::wstring(kAnsiTextTarget)})
        if (!format.empty() && Offers(format)) formats.push_back(format);
    FetchFirst(std::move(formats), std::move(done));
}

void CClipboardSnapshot::FetchFirst(std::vector<std::wstring> formats, std::function<void(CPastedText)> done)
{
    if (formats.empty()) return done(CPastedText{});
    const std::wstring format = formats.front();
    if (const auto own = m_ownTexts.find(format); own != m_ownTexts.end()) return done(CPastedText{own->second, {}});
    if (m_fetcher == nullptr) return done(CPastedText{});
    formats.erase(formats.begin());
    m_fetcher->Fetch(
        format,
        [this, format, formats = std::move(formats), done = std::move(done)](std::span<const uint8_t> bytes) mutable {
            // Checked before anything is copied: a text beyond a game's length
            // costs no more than the owner's answer itself.
            if (bytes.size() > kLongestPastedText)
                return done(CPastedText{std::nullopt, PastedTextTooLongMessage(bytes.size())});
            if (bytes.empty()) return FetchFirst(std::move(formats), std::move(done));
            done(CPastedText{DecodeClipboardBytes(format, bytes), {}});
        });
}

namespace {

// Megabytes as the desktop's file manager counts them (a million bytes),
// to a tenth, rounded up or down.
std::wstring Megabytes(size_t bytes, bool roundUp)
{
    constexpr size_t kTenth = 100000;
    const size_t tenths = roundUp ? (bytes + kTenth - 1) / kTenth : bytes / kTenth;
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10);
}

} // namespace

std::wstring PastedTextTooLongMessage(size_t bytes)
{
    // The text's size rounded up and the limit down: a text one byte too
    // long never reads as within the limit.
    return L"The clipboard's text is longer than a game can be (" + Megabytes(bytes, true) +
        L" MB; a paste takes at most " + Megabytes(kLongestPastedText, false) + L" MB). Nothing was pasted.";
}

} // namespace talvorn
