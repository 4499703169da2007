#pragma once
// The progress interface long jobs report to (a progress dialog implements
// it). A job may split its work into sections: each section sink reports its
// positions to the parent shifted by the totals of the sections finished
// before it.

#include <cstdint>
#include <memory>

namespace talvorn {

class CProgressSink {
public:
    virtual ~CProgressSink() = default;

    virtual void SetRange(int64_t total) = 0;
    // False when the user has cancelled; the job should stop.
    virtual bool SetPos(int64_t position) = 0;
    virtual void Finish() = 0;
    // A sink for one section of the work. Call its Finish also when leaving
    // by an exception, so the following sections start at the right place.
    virtual std::unique_ptr<CProgressSink> CreateSection(int index);

private:
    friend class CProgressSectionSink;
    int64_t m_sectionOffset = 0; // totals of the sections finished so far
};

class CProgressSectionSink : public CProgressSink {
public:
    explicit CProgressSectionSink(CProgressSink& parent) : m_parent(parent) { }

    void SetRange(int64_t total) override { m_total = total; }
    bool SetPos(int64_t position) override { return m_parent.SetPos(m_parent.m_sectionOffset + position); }
    void Finish() override;

private:
    CProgressSink& m_parent;
    int64_t m_total = 0;
    bool m_finished = false;
};

} // namespace talvorn
