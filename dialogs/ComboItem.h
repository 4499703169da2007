#pragma once
// An item of a combo box as the settings pages fill them: its text and the
// number stored for it.

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

struct CComboItem {
    std::wstring m_text;
    intptr_t m_data = 0;
};

// The index of the first item with the data; -1 when none has it.
int FindComboItem(const std::vector<CComboItem>& items, intptr_t data);
// The string's text from the program's string table, else the fallback.
std::wstring ResourceTextOr(unsigned id, const wchar_t* fallback);

} // namespace talvorn
