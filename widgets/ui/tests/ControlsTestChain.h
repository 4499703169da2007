#pragma once
// The resource chain of the control tests: the test script's resources.

#include "ControlsTestResources.h"
#include "platform/Resource.h"

namespace talvorn::testing {

inline CResourceChain& ControlsTestChain()
{
    static CResourceChain chain;
    static const bool added = (chain.Add(&resources::ControlsTest()), true);
    (void)added;
    return chain;
}

} // namespace talvorn::testing
