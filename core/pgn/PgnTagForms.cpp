#include "core/pgn/PgnTagForms.h"

#include "core/chess/GameHeader.h"
#include "core/pgn/PgnTimeControl.h"
#include "core/util/ParseInt.h"

#include <algorithm>

namespace talvorn {

namespace {

// The field's own written form; nothing when the field is not set, so that
// any value read for it is kept.
std::optional<std::wstring> FieldForm(const CGameHeader& header, std::wstring_view name)
{
    if (name == kRoundTag) {
        std::wstring round = header.GetRoundText();
        if (round.empty()) return std::nullopt;
        return round;
    }
    if (name == kTimeControlTag) {
        if (header.m_timeControl.IsEmpty()) return std::nullopt;
        return FormatTimeControlText(header.m_timeControl);
    }
    // Under this name the field is never written in its own form.
    return std::nullopt;
}

bool ReadsAsField(const CGameHeader& header, std::wstring_view name, std::wstring_view value)
{
    if (name == kRoundTag) {
        CGameHeader read;
        read.SetRoundText(value);
        return std::equal(std::begin(read.m_round), std::end(read.m_round), std::begin(header.m_round));
    }
    if (name == kTimeControlTag) {
        CTimeControl read;
        ParseTimeControlText(read, value);
        return read == header.m_timeControl;
    }
    if (name == kEventCategoryTag) return ParseInt32Saturating(value) == header.m_event.m_category;
    return false;
}

} // namespace

std::optional<std::wstring> FieldTagValue(const CGameHeader& header, std::wstring_view name)
{
    std::optional<std::wstring> value = FieldForm(header, name);
    if (!value && name == kRoundTag) value = L"?";
    return value;
}

bool IsTagFormName(std::wstring_view name)
{
    return name == kRoundTag || name == kTimeControlTag || name == kEventCategoryTag;
}

void KeepTagForm(CGameHeader& header, std::wstring_view name, std::wstring_view value)
{
    header.m_extraTags.erase(name);
    if (value.empty() || FieldForm(header, name) == value) return;
    header.m_extraTags[name] = std::wstring(value);
}

std::optional<std::wstring> KeptTagForm(const CGameHeader& header, std::wstring_view name)
{
    const auto kept = header.m_extraTags.find(name);
    if (kept == header.m_extraTags.end() || !ReadsAsField(header, name, kept->second)) return std::nullopt;
    return kept->second;
}

bool TagFormSaysMore(const CGameHeader& header, std::wstring_view name)
{
    // A value kept from before the field was changed says nothing now.
    const std::optional<std::wstring> kept = KeptTagForm(header, name);
    if (!kept) return false;
    if (*kept == L"-" || *kept == L"?") return false;
    if (name == kRoundTag) {
        // Numbers, "?" for an unknown one, at most three of them.
        int parts = 1;
        for (const wchar_t c : *kept) {
            if (c == L'.')
                ++parts;
            else if (!(c >= L'0' && c <= L'9') && c != L'?')
                return true;
        }
        return parts > 3;
    }
    if (name == kTimeControlTag) return header.m_timeControl.IsEmpty();
    return false;
}

} // namespace talvorn
