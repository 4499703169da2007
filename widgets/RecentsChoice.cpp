/*
 * Derives the display texts of recent entries and carries out a choice by reordering the list it
 * is given.
 */
#include "widgets/RecentsChoice.h"

#include "core/util/PathHelpers.h"

namespace talvorn {

std::wstring RecentDisplayText(const std::wstring& entry)
{
    return IsInternetUrl(entry) ? entry : GetFileNamePart(entry);
}

std::vector<std::wstring> RecentDisplayTexts(const CRecentList& list)
{
    std::vector<std::wstring> texts;
    for (const std::wstring& entry : list.Entries())
        texts.push_back(RecentDisplayText(entry));
    return texts;
}

RecentChoice ChooseRecentEntry(CRecentList& list, int index, const std::function<bool(const std::wstring&)>& fileExists,
                               std::wstring& missing)
{
    if (index < 0 || static_cast<size_t>(index) >= list.Entries().size()) return RecentChoice::Nothing;
    // A copy, since Add erases and inserts in the same vector and would invalidate a reference
    // into it.
    const std::wstring entry = list.Entries()[static_cast<size_t>(index)];
    list.Add(entry);
    // The file check is not called for an internet address.
    if (IsInternetUrl(entry) || fileExists(entry)) return RecentChoice::Chosen;
    // Add has just put the entry in front, so TakeFirst removes that one.
    missing = list.TakeFirst();
    return RecentChoice::Missing;
}

std::wstring FileNotFoundMessage(const std::wstring& messageTemplate, const std::wstring& entry)
{
    std::wstring message = messageTemplate;
    // Only the first "%1" is replaced; a template without it comes back unchanged.
    if (const size_t at = message.find(L"%1"); at != std::wstring::npos) message.replace(at, 2, entry);
    return message;
}

} // namespace talvorn
