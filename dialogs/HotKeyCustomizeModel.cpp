/*
 * Keeps a working copy of the command table for the key assignments list, which edits change and
 * Store writes out. An index outside the table gives an empty text or leaves the table alone.
 */
#include "dialogs/HotKeyCustomizeModel.h"

namespace talvorn {

// The chain is held by reference and must outlive the model; the settings are only needed during
// construction.
CHotKeyCustomizeModel::CHotKeyCustomizeModel(const CSettingsStore& settings, const CResourceChain& chain)
    : m_chain(chain), m_table(BuildHotKeyCommandTable(settings, chain))
{ }

std::wstring CHotKeyCustomizeModel::Text(size_t index, int column) const
{
    if (index >= m_table.size()) return {};
    return column == 0 ? m_table[index].m_text : AccelListText(m_table[index].m_accels, m_chain);
}

bool CHotKeyCustomizeModel::CanRemove(int index) const
{
    return IsIndex(index) && !m_table[static_cast<size_t>(index)].m_accels.empty();
}

void CHotKeyCustomizeModel::Remove(int index)
{
    if (IsIndex(index)) m_table[static_cast<size_t>(index)].m_accels.clear();
}

void CHotKeyCustomizeModel::Replace(int index, const CHotKeyCommand& command)
{
    if (IsIndex(index)) m_table[static_cast<size_t>(index)] = command;
}

} // namespace talvorn
