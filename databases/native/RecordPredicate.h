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

// True when every child is (none: true).
class CAllOfPredicate : public CFunctorBase {
public:
    void Add(std::unique_ptr<CFunctorBase> child) { m_children.Add(std::move(child)); }
    bool Test(const NativeRecord& record) override
    {
        for (size_t i = 0; i < m_children.GetSize(); ++i) {
            if (!m_children[i].Test(record)) return false;
        }
        return true;
    }

private:
    CPredicateArray m_children;
};

class CNeverPredicate : public CFunctorBase {
public:
    bool Test(const NativeRecord&) override { return false; }
};

// Result bits: 1 Black won, 2 draw, 4 White won; an unknown result never
// passes.
class CResultPredicate : public CFunctorBase {
public:
    explicit CResultPredicate(int bits) : m_bits(bits) { }
    bool Test(const NativeRecord& record) override
    {
        const int result = record.result & 3;
        return result != 3 && (m_bits & (1 << result)) != 0;
    }

private:
    int m_bits;
};

// Rating bounds (0: none; a rating of 0 is outside any bound) over both
// ratings, either, White's or Black's by mode.
class CEloPredicate : public CFunctorBase {
public:
    CEloPredicate(int minimum, int maximum, int mode) : m_minimum(minimum), m_maximum(maximum), m_mode(mode) { }
    bool Test(const NativeRecord& record) override;

private:
    bool InRange(int rating) const;
    int m_minimum;
    int m_maximum;
    int m_mode;
};

// A game of one player: a side is the player's slot and the children of
// that side pass. A game of the player against the same name (such as an
// unknown "NN" on both sides) passes when either side's children do.
class CPlayerColourPredicate : public CFunctorBase {
public:
    explicit CPlayerColourPredicate(bool white) : m_white(white) { }
    void SetPlayerSlot(int32_t slot) { m_slot = slot; }
    CAllOfPredicate& SearchedColour() { return m_searched; }
    CAllOfPredicate& OtherColour() { return m_other; }
    bool Test(const NativeRecord& record) override
    {
        const bool asWhite = record.white == m_slot;
        const bool asBlack = record.black == m_slot;
        if (asWhite && asBlack) return m_searched.Test(record) || m_other.Test(record);
        if (!asWhite && !asBlack) return false;
        return (asWhite == m_white ? m_searched : m_other).Test(record);
    }

private:
    bool m_white;
    int32_t m_slot = -1;
    CAllOfPredicate m_searched;
    CAllOfPredicate m_other;
};

} // namespace talvorn
