#pragma once
// The bytes of a lesson as the demuxer reads them: a regular file or bytes in
// memory. Devices, pipes and folders are refused, since they may never end.
//
// A damaged file can make a demuxer step back to bytes it has read and read
// them again for ever. Each step of the caller (opening, or playing on after
// a seek) may therefore read only a few times the file's size; beyond this
// budget every read fails, so the demuxer ends with an error. For every step
// back to pass through here, the demuxer reads through a context of a
// one-byte buffer; larger reads go straight into the demuxer's memory.
//
// A file's length says nothing of what it holds: a short lesson with a long
// tail of zeros would have a demuxer look for its next packet (or, opening,
// for the last one) byte by byte through the whole tail. So the work between
// two packets is bounded too, by what one packet of a lesson can be: a step
// may make at most kCallsWithoutPacket reads and seeks before the caller
// hands out a packet (NotePacket); opening hands out none.

#include "mediaplayer/pipeline/AvHandles.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace talvorn::media {

class CMediaSource {
public:
    // The budget of one step: this many times the size, plus the slack.
    static constexpr uint64_t kBudgetPasses = 4;
    static constexpr uint64_t kBudgetSlack = 1u << 20;
    // What a seek costs in the budget, so that no loop is free.
    static constexpr uint64_t kSeekCost = 64;
    // Reads and seeks of one step before a packet: a packet's bytes come in
    // one read, its header in a few dozen; opening a lesson's container
    // takes some thousands. Byte by byte this is a fraction of a second.
    static constexpr uint64_t kCallsWithoutPacket = uint64_t{1} << 21;

    CMediaSource() = default;
    ~CMediaSource();
    CMediaSource(const CMediaSource&) = delete;
    CMediaSource& operator=(const CMediaSource&) = delete;

    // 0, or a negative FFmpeg error: AVERROR(EINVAL) for a file that is not
    // a regular file. Nothing stays open on failure.
    int OpenFile(const std::wstring& path);
    // The bytes must outlive the source.
    void OpenMemory(std::span<const uint8_t> bytes);
    void Close();

    // A reading context over the bytes from their start; null when out of
    // memory. The source must outlive it.
    IoContextPtr MakeContext(int bufferSize);

    // Starts a new step with a full budget.
    void RenewBudget();
    // The demuxer handed out a packet: the work without one starts again.
    void NotePacket() { m_calls = 0; }
    bool BudgetSpent() const { return m_spent; }
    uint64_t Size() const { return m_size; }
    // The bytes one step may read.
    uint64_t Budget() const;

private:
    static int ReadThunk(void* opaque, uint8_t* buffer, int size);
    static int64_t SeekThunk(void* opaque, int64_t offset, int whence);
    int Read(uint8_t* buffer, int size);
    int64_t Seek(int64_t offset, int whence);
    // Copies from the file through the cache; 0 at its end.
    int ReadFile(uint8_t* buffer, size_t count);

    int m_fd = -1;
    std::span<const uint8_t> m_memory;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
    uint64_t m_used = 0;
    uint64_t m_calls = 0; // reads and seeks since the last packet
    bool m_spent = false;
    std::vector<uint8_t> m_cache;
    uint64_t m_cacheStart = 0;
    size_t m_cacheLength = 0;
};

} // namespace talvorn::media
