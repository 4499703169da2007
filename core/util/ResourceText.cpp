/*
 * Thin wrappers that test, cut or split what LoadResourceString returns.
 */
#include "core/util/ResourceText.h"

#include "core/util/StringTable.h"
#include "core/util/TextUtilities.h"

namespace talvorn {

bool LoadStringFromModule(unsigned id, std::wstring& text)
{
    text = LoadResourceString(id);
    // Emptiness is the only sign of failure, so any empty result counts as missing.
    return !text.empty();
}

std::wstring DuplicateResourceString(unsigned id) { return LoadResourceString(id).substr(0, 254); }

void SplitStringResource(unsigned id, std::vector<std::wstring>& tokens)
{
    SplitIntoTokens(LoadResourceString(id), L";", tokens);
}

} // namespace talvorn
