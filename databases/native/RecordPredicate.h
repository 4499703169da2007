#pragma once
// Predicates over header-file records, which searches combine and the cross
// index applies while collecting games.

#include "databases/native/NativeHeaderFile.h"

#include <memory>
#include <vector>

namespace talvorn {

class CFunctorBase {
public:
    virtual ~CFunctorBase() = default;
    virtual bool Test(const NativeRecord& record) = 0;
};

// Owns the children of a composite predicate.
class CPredicateArray {
public:
    void Add(std::unique_ptr<CFunctorBase> predicate) { m_predicates.push_back(std::move(predicate)); }
    size_t GetSize() const { return m_predicates.size(); }
    CFunctorBase& operator[](size_t index) const { return *m_predicates[index]; }

private:
    std::vector<std::unique_ptr<CFunctorBase>> m_predicates;
};

} // namespace talvorn
