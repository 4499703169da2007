#pragma once
// Tag values of PGN kept as they were read where the header's field cannot
// give them back: a round "-" or "A", a time control "G/90", "*60", "-" or
// "300+0", a category under the name "EventCategory". The value is kept
// whole among the header's extra tags under the tag's name; the writer
// writes it in place of the field's own form for as long as it still reads
// as the field's value (a field changed since is written in its own form).

#include <optional>
#include <string>
#include <string_view>

namespace talvorn {

class CGameHeader;

constexpr wchar_t kRoundTag[] = L"Round";
constexpr wchar_t kTimeControlTag[] = L"TimeControl";
// The category's tag as other programs name it; the program's own writer
// names it "EventCategoty".
constexpr wchar_t kEventCategoryTag[] = L"EventCategory";

// Called after the field of the tag was set from `value`: keeps the value
// among the extra tags when the field's own form differs from it, and
// removes a kept one otherwise.
void KeepTagForm(CGameHeader& header, std::wstring_view name, std::wstring_view value);

// The kept value of the tag when there is one and it still reads as the
// field's value.
std::optional<std::wstring> KeptTagForm(const CGameHeader& header, std::wstring_view name);

// What the writer gives the round or time control tag from its field alone,
// without a kept form: the round's numbers or "?", the time control's
// periods, nothing (no tag) for no time control.
std::optional<std::wstring> FieldTagValue(const CGameHeader& header, std::wstring_view name);

// Whether the extra tag of that name is a kept form of a field.
bool IsTagFormName(std::wstring_view name);

// Whether the kept form of the tag says more than its field holds ("A" or
// "1.2.3.4" for a round, "G/90" for a time control); a form that only
// writes the same value differently ("-", "300+0", "EventCategory") does not.
bool TagFormSaysMore(const CGameHeader& header, std::wstring_view name);

} // namespace talvorn
