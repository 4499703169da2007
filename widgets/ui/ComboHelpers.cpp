/*
 * Stores a number with each item by placing it in the item's client data pointer, and later reads
 * or selects by that number. These pointers are plain integers and are not dereferenced here. The
 * remaining functions select by text or convert between an entry's text and an int.
 */
#include "widgets/ui/ComboHelpers.h"

#include "widgets/ComboText.h"
#include "core/util/StringTable.h"

namespace talvorn {

namespace {

void* AsClientData(intptr_t value) { return reinterpret_cast<void*>(value); }

} // namespace

// Adds after the items already there. An item beyond the end of data gets its own index: three
// strings with data {7, 9} get 7, 9 and 2.
void FillComboFromStringArray(wxItemContainer& combo, const std::vector<std::wstring>& strings,
                              const std::vector<intptr_t>* data)
{
    for (size_t i = 0; i < strings.size(); ++i) {
        const int position = combo.Append(wxString(strings[i]));
        const intptr_t value = data && i < data->size() ? (*data)[i] : static_cast<intptr_t>(i);
        combo.SetClientData(static_cast<unsigned>(position), AsClientData(value));
    }
}

void FillComboFromStringIds(wxItemContainer& combo, const unsigned* ids, size_t count,
                            const std::vector<intptr_t>* data)
{
    std::vector<std::wstring> texts;
    // Id 0 makes an empty item instead of being left out, so later items stay in step with data.
    for (size_t i = 0; i < count; ++i)
        texts.push_back(ids[i] == 0 ? std::wstring() : LoadResourceString(ids[i]));
    FillComboFromStringArray(combo, texts, data);
}

// An item whose data is 0 looks the same as no selection.
intptr_t GetComboSelectedData(const wxItemContainer& combo)
{
    const int selection = combo.GetSelection();
    if (selection == wxNOT_FOUND || !combo.HasClientUntypedData()) return 0;
    return reinterpret_cast<intptr_t>(combo.GetClientData(static_cast<unsigned>(selection)));
}

bool SelectComboItemByData(wxItemContainer& combo, intptr_t data)
{
    // wx objects to GetClientData on a container without untyped data, so that is checked first.
    if (!combo.HasClientUntypedData()) return false;
    for (unsigned i = 0; i < combo.GetCount(); ++i) {
        if (reinterpret_cast<intptr_t>(combo.GetClientData(i)) == data) {
            combo.SetSelection(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// The comparison is exact, case included. Without a match the selection stays as it was.
int SelectComboExactString(wxItemContainer& combo, const std::wstring& text)
{
    for (unsigned i = 0; i < combo.GetCount(); ++i) {
        if (combo.GetString(i).ToStdWstring() == text) {
            combo.SetSelection(static_cast<int>(i));
            return static_cast<int>(i);
        }
    }
    return -1;
}

int GetComboTextAsInt(const wxTextEntry& entry) { return ComboTextAsInt(entry.GetValue().ToStdWstring()); }

void SetComboTextInt(wxTextEntry& entry, int value, const wchar_t* zeroText)
{
    entry.SetValue(wxString(ComboTextForInt(value, zeroText)));
}

} // namespace talvorn
