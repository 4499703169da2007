#include "core/util/ProgressSink.h"

namespace talvorn {

std::unique_ptr<CProgressSink> CProgressSink::CreateSection(int /*index*/)
{
    return std::make_unique<CProgressSectionSink>(*this);
}

void CProgressSectionSink::Finish()
{
    // Counted once, even when a caller's unwinding path finishes it again.
    if (m_finished) return;
    m_finished = true;
    m_parent.m_sectionOffset += m_total;
}

} // namespace talvorn
