#pragma once
// The notifier of the book pane's two sources: the local source over the
// engine's current book and the online book. One of them is current; only
// the current one has a listener, this notifier, which passes its replies on
// at once to the windows subscribed to it. Switching the source tells the
// subscribers before (to prepare for the new source: the old one's replies
// stop) and after (to query the new one), in this order:
//  1. OnBookSourceChanging(new source);
//  2. the old source loses its listener and is closed;
//  3. the new source becomes current and gets its listener;
//  4. OnBookSourceChanged(new source).
// Every call runs on the user-interface thread.

#include "databases/books/BookSource.h"
#include "platform/Notifier.h"

#include <memory>

namespace talvorn {

class COpeningBook;
struct COnlineSettings;

// What a window hears of the book sources.
class IBookNotifierListener {
public:
    // A reply of the current source (arrays valid during the call only).
    virtual void OnBookMoves(CBookSource& /*source*/, int /*requestId*/, const std::vector<CMoveNode>& /*moves*/,
                             const std::vector<CBookStatistics>& /*moveStatistics*/,
                             const CBookStatistics& /*positionStatistics*/)
    { }
    virtual void OnBookSourceChanging(CBookSource& /*next*/) { }
    virtual void OnBookSourceChanged(CBookSource& /*current*/) { }

protected:
    ~IBookNotifierListener() = default;
};

class CBookNotifier final : IBookSourceListener {
public:
    // The program's sources: a local source on `queue` and the online book
    // with these settings.
    explicit CBookNotifier(const COnlineSettings& settings, CMessageQueue& queue = CMessageQueue::Main());
    // Any two sources (tests give scripted ones).
    CBookNotifier(std::unique_ptr<CBookSource> local, std::unique_ptr<CBookSource> online,
                  CMessageQueue& queue = CMessageQueue::Main());
    ~CBookNotifier();
    CBookNotifier(const CBookNotifier&) = delete;
    CBookNotifier& operator=(const CBookNotifier&) = delete;

    [[nodiscard]] CSubscription Subscribe(IBookNotifierListener& listener) { return m_notifier.Subscribe(listener); }
    size_t GetSubscriberCount() const { return m_notifier.GetCount(); }

    CBookSource& GetLocalSource() const { return *m_local; }
    CBookSource& GetOnlineSource() const { return *m_online; }
    // Null until a source was made current.
    CBookSource* GetCurrentSource() const { return m_current; }
    bool IsOnlineCurrent() const { return m_current != nullptr && m_current == m_online.get(); }
    // Makes the online or the local source current (see the order above);
    // nothing when it already is.
    void MakeCurrent(bool online);

    // The book of the local source (it shares ownership while queries run);
    // null for none. Sources other than the program's local one keep theirs.
    void SetLocalBook(std::shared_ptr<COpeningBook> book);

private:
    void OnBookMoves(CBookSource& source, int requestId, const std::vector<CMoveNode>& moves,
                     const std::vector<CBookStatistics>& moveStatistics,
                     const CBookStatistics& positionStatistics) override;
    void OnBookBestMove(CBookSource&, int, ChessMove) override { }

    std::unique_ptr<CBookSource> m_local;
    std::unique_ptr<CBookSource> m_online;
    CBookSource* m_current = nullptr;
    CNotifier<IBookNotifierListener> m_notifier;
};

} // namespace talvorn
