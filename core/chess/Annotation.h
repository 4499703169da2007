#pragma once
// The abstract annotation attached to a move, its type numbers and the factory
// by type number. Each kind holds one value (CValueAnnotation) and stores it
// as the payload of a binary record: a 6-byte big-endian header (24-bit move
// number, type byte, 16-bit record length counting the header) and then the
// payload bytes of the kind.

#include <cstdint>
#include <memory>

namespace talvorn {

class CFile;

enum AnnotationType : int {
    AnnotationBlockInfo = 1,
    AnnotationTextAfter = 2,
    AnnotationSymbols = 3,
    AnnotationColouredSquares = 4,
    AnnotationArrows = 5,
    AnnotationDiagram = 6,
    AnnotationMoveTime = 7,
    AnnotationTrainingQuestion = 9,
    AnnotationEval = 33,
    AnnotationMedals = 34,
    AnnotationTimeControl = 36,
    AnnotationClockTime = 41,
    AnnotationTextBefore = 130,
};

constexpr int kAnnotationHeaderLength = 6;
// The record length field has 16 bits and counts the header.
constexpr int kMaxAnnotationRecordLength = 0xFFFF;
constexpr int kMaxAnnotationPayloadLength = kMaxAnnotationRecordLength - kAnnotationHeaderLength;

// GetPayloadSize results that are not a byte count.
constexpr int kPayloadSizeAfterWriting = -1;
constexpr int kPayloadNotStored = -2;

class CAnnotation {
public:
    explicit CAnnotation(int type) : m_type(type) { }
    virtual ~CAnnotation() = default;
    CAnnotation& operator=(const CAnnotation&) = delete;

    // A new, empty annotation of that type with move number 0, or null for a
    // type without a kind (1 and every unknown number).
    static std::unique_ptr<CAnnotation> Create(int type);

    virtual std::unique_ptr<CAnnotation> Clone() const = 0;

    // Reads exactly `length` payload bytes into the value (bytes a kind does not
    // use are skipped). The base version skips them all.
    virtual void ReadPayload(int length, CFile& stream);

    // Writes the complete record (header and payload). Returns false when the
    // annotation is not stored or its record would not fit the length field;
    // nothing is written then.
    bool Write(CFile& stream) const;

    // Payload length in bytes, kPayloadSizeAfterWriting when only known after
    // writing, kPayloadNotStored when the annotation is not stored at all.
    virtual int GetPayloadSize() const { return kPayloadNotStored; }
    virtual void WritePayload(CFile& stream) const;

    int GetType() const { return m_type; }

    int m_type;
    int m_moveNumber = 0;

protected:
    CAnnotation(const CAnnotation&) = default;
};

// Base of every kind that carries a value.
template <class T>
class CValueAnnotation : public CAnnotation {
public:
    using ValueType = T;

    explicit CValueAnnotation(int type, T value = T{}) : CAnnotation(type), m_value(std::move(value)) { }

    const T& GetValue() const { return m_value; }
    void SetValue(T value) { m_value = std::move(value); }

    T m_value;

protected:
    CValueAnnotation(const CValueAnnotation&) = default;
};

// Record header and block information record of the native annotation file.
struct AnnotationHeader {
    int moveNumber = 0; // sign-extended from 24 bits
    int type = 0;       // 0-255
    int length = 0;     // record length including the 6 header bytes
};

struct AnnotationBlockInfoRecord {
    int infoLength = 0;       // length byte of the information record, 14 when written
    uint32_t recordCount = 0; // 24-bit
    uint32_t blockLength = 0;
};

void WriteAnnotationHeader(CFile& stream, int moveNumber, int type, int recordLength);
// Returns false when the stream ended before the 6 bytes (the header is then
// zero-filled as far as bytes were missing).
bool ReadAnnotationHeader(CFile& stream, AnnotationHeader& header);
void WriteAnnotationBlockInfo(CFile& stream, uint32_t recordCount, uint32_t blockLength);
AnnotationBlockInfoRecord ReadAnnotationBlockInfo(CFile& stream);

} // namespace talvorn
