#pragma once
// A registration with something that notifies (a listener list, a notifier)
// as an owned value: it holds the action that ends the registration and runs
// it once, on End() or when the subscription is destroyed. Move-only, so one
// registration has one owner.

#include <functional>
#include <utility>

namespace talvorn {

class CSubscription {
public:
    CSubscription() = default;
    explicit CSubscription(std::function<void()> end) : m_end(std::move(end)) { }
    ~CSubscription() { End(); }

    CSubscription(CSubscription&& other) noexcept : m_end(std::exchange(other.m_end, nullptr)) { }
    CSubscription& operator=(CSubscription&& other) noexcept
    {
        if (this != &other) {
            End();
            m_end = std::exchange(other.m_end, nullptr);
        }
        return *this;
    }
    CSubscription(const CSubscription&) = delete;
    CSubscription& operator=(const CSubscription&) = delete;

    // Ends the registration; later calls do nothing.
    void End()
    {
        // Cleared before running: the action may destroy or reach this object.
        if (std::function<void()> end = std::exchange(m_end, nullptr)) end();
    }
    bool IsActive() const { return static_cast<bool>(m_end); }

private:
    std::function<void()> m_end;
};

} // namespace talvorn
