#pragma once
// The tag pairs of a game that the header has no field for, in the order
// they were read or set: a game written back keeps the order of its tags.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvorn {

class CExtraTags {
public:
    using Pair = std::pair<std::wstring, std::wstring>;
    using const_iterator = std::vector<Pair>::const_iterator;

    // The value of the name; a new empty pair at the end when there is none.
    std::wstring& operator[](std::wstring_view name)
    {
        auto it = FindPair(name);
        if (it != m_pairs.end()) return it->second;
        return m_pairs.emplace_back(std::wstring(name), std::wstring()).second;
    }
    const std::wstring& at(std::wstring_view name) const
    {
        const auto it = find(name);
        if (it == end()) throw std::out_of_range("no such tag");
        return it->second;
    }
    const_iterator find(std::wstring_view name) const
    {
        return std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair& p) { return p.first == name; });
    }
    size_t count(std::wstring_view name) const { return find(name) == end() ? 0 : 1; }
    void erase(std::wstring_view name)
    {
        if (auto it = FindPair(name); it != m_pairs.end()) m_pairs.erase(it);
    }
    const_iterator begin() const { return m_pairs.begin(); }
    const_iterator end() const { return m_pairs.end(); }
    size_t size() const { return m_pairs.size(); }
    bool empty() const { return m_pairs.empty(); }
    void clear() { m_pairs.clear(); }

    // The same names with equal values, in any order (a game written and
    // read back keeps its tags, but the written roster may put a tag kept
    // beside its field in another place).
    friend bool operator==(const CExtraTags& a, const CExtraTags& b)
    {
        if (a.m_pairs.size() != b.m_pairs.size()) return false;
        if (a.m_pairs == b.m_pairs) return true;
        std::vector<Pair> left = a.m_pairs, right = b.m_pairs;
        std::sort(left.begin(), left.end());
        std::sort(right.begin(), right.end());
        return left == right;
    }

private:
    std::vector<Pair>::iterator FindPair(std::wstring_view name)
    {
        return std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair& p) { return p.first == name; });
    }

    std::vector<Pair> m_pairs;
};

} // namespace talvorn
