/*
 * Owns a local and an online book source and relays the replies of whichever is current to its
 * subscribers. MakeCurrent moves the single listener registration from one source to the other,
 * and OnBookMoves passes the reply's arrays on by reference without keeping them.
 */
#include "databases/books/BookNotifier.h"

#include "databases/books/LocalBookSource.h"
#include "databases/online/OnlineBookSource.h"

namespace talvorn {

CBookNotifier::CBookNotifier(const COnlineSettings& settings, CMessageQueue& queue)
    : CBookNotifier(std::make_unique<CLocalBookSource>(queue), std::make_unique<COnlineBookSource>(settings, queue),
                    queue)
{ }

CBookNotifier::CBookNotifier(std::unique_ptr<CBookSource> local, std::unique_ptr<CBookSource> online,
                             CMessageQueue& queue)
    : m_local(std::move(local)), m_online(std::move(online)), m_notifier(queue)
{ }

CBookNotifier::~CBookNotifier()
{
    // The source holds a plain pointer to this object, so it is cleared before the members are
    // destroyed.
    if (m_current != nullptr) m_current->SetListener(nullptr);
}

void CBookNotifier::MakeCurrent(bool online)
{
    CBookSource& next = online ? *m_online : *m_local;
    if (m_current == &next) return;
    // During this call GetCurrentSource still returns the old source, or null on the first switch.
    m_notifier.Notify([&](IBookNotifierListener& listener) { listener.OnBookSourceChanging(next); });
    if (m_current != nullptr) {
        // Detaching comes before Close so that nothing the old source reports while closing gets
        // through.
        m_current->SetListener(nullptr);
        m_current->Close();
    }
    m_current = &next;
    m_current->SetListener(this);
    m_notifier.Notify([&](IBookNotifierListener& listener) { listener.OnBookSourceChanged(next); });
}

void CBookNotifier::SetLocalBook(std::shared_ptr<COpeningBook> book)
{
    if (auto* local = dynamic_cast<CLocalBookSource*>(m_local.get())) local->SetBook(std::move(book));
}

void CBookNotifier::OnBookMoves(CBookSource& source, int requestId, const std::vector<CMoveNode>& moves,
                                const std::vector<CBookStatistics>& moveStatistics,
                                const CBookStatistics& positionStatistics)
{
    // A reply from a source that is not current is dropped.
    if (&source != m_current) return;
    m_notifier.Notify([&](IBookNotifierListener& listener) {
        listener.OnBookMoves(source, requestId, moves, moveStatistics, positionStatistics);
    });
}

} // namespace talvorn
