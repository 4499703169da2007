#pragma once
// A list of listener pointers the owner does not own. A pointer is held at
// most once; notifying walks a snapshot, so a listener may unregister itself
// (or others) while it is being called.

#include <algorithm>
#include <vector>

namespace talvorn {

template <class Listener>
class CListenerList {
public:
    void Add(Listener* listener)
    {
        Remove(listener);
        m_items.push_back(listener);
    }

    void Remove(Listener* listener)
    {
        auto it = std::find(m_items.begin(), m_items.end(), listener);
        if (it != m_items.end()) m_items.erase(it);
    }

    bool Contains(const Listener* listener) const
    {
        return std::find(m_items.begin(), m_items.end(), listener) != m_items.end();
    }

    int GetCount() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

    template <class Call>
    void Notify(Call&& call) const
    {
        const std::vector<Listener*> snapshot = m_items;
        for (Listener* listener : snapshot) {
            // Skip listeners removed by an earlier call of this round.
            if (Contains(listener)) call(*listener);
        }
    }

private:
    std::vector<Listener*> m_items;
};

} // namespace talvorn
