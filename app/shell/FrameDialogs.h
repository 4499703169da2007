#pragma once
// The dialogs the frame's commands open, behind one interface so that tests
// can script them; CWxFrameDialogs opens the real ones.

#include "core/util/SettingsStore.h"
#include "platform/Resource.h"

#include <wx/window.h>

namespace talvorn {

class CBmpManager;
class CRegistry;

class IFrameDialogs {
public:
    virtual ~IFrameDialogs() = default;
    // The options sheet over a working copy of `program`. On OK the working
    // settings replace `program` and the answer is true; the board colours
    // the sheet changed stay in `manager` either way.
    virtual bool RunOptions(CSettingsStore& program, CBmpManager& manager) = 0;
};

class CWxFrameDialogs : public IFrameDialogs {
public:
    CWxFrameDialogs(wxWindow* parent, const CRegistry& registry, const CResourceChain& chain)
        : m_parent(parent), m_registry(registry), m_chain(chain)
    {
    }

    bool RunOptions(CSettingsStore& program, CBmpManager& manager) override;

private:
    wxWindow* m_parent;
    const CRegistry& m_registry;
    const CResourceChain& m_chain;
};

} // namespace talvorn
