/*
 * Turns a password into an 8-byte key and runs single DES over a caller's buffer in place. A
 * password is folded to a DesKey, SetKey expands it into the schedule held behind m_schedule, and
 * Encrypt and Decrypt share one loop that differs only in direction.
 */
#include "databases/archive/DesCipher.h"

#include "core/util/CodePage.h"

#include <openssl/des.h>

#include <string>

// The single-DES calls are deprecated in OpenSSL 3 but present, and the
// container format is built on them.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace talvorn {

struct CDesCipher::Schedule {
    DES_key_schedule schedule;
};

DesKey FoldPasswordToDesKey(std::wstring_view password)
{
    const std::string bytes = WideToCodePage(password, GetSystemAnsiCodePage());
    DesKey key{};
    const size_t n = bytes.size();
    if (n == 0) return key;
    if (n <= key.size()) {
        // A short password repeats: "abc" gives the key "abcabcab".
        for (size_t j = 0; j < key.size(); ++j)
            key[j] = static_cast<uint8_t>(bytes[j % n]);
        return key;
    }
    for (size_t j = 0; j < n; ++j) {
        uint8_t& k = key[j % key.size()];
        // For "abcdefghi" the first eight bytes land unchanged, then 'i' folds into k[0]: 0x61 * 2
        // XOR 0x69 = 0xAB.
        k = static_cast<uint8_t>((k * 2) ^ static_cast<uint8_t>(bytes[j]));
    }
    return key;
}

// Scheduling the zero key at once gives both directions a defined schedule before SetKey is
// called.
CDesCipher::CDesCipher() : m_schedule(std::make_unique<Schedule>()) { SetKey(DesKey{}); }

CDesCipher::~CDesCipher() = default;

void CDesCipher::SetKey(const DesKey& key)
{
    DES_cblock block;
    for (size_t i = 0; i < key.size(); ++i)
        block[i] = key[i];
    DES_set_key_unchecked(&block, &m_schedule->schedule);
}

namespace {

void Transform(DES_key_schedule& schedule, uint8_t* data, size_t blockCount, int direction)
{
    for (size_t i = 0; i < blockCount; ++i) {
        DES_cblock* block = reinterpret_cast<DES_cblock*>(data + 8 * i);
        DES_ecb_encrypt(block, block, &schedule, direction);
    }
}

} // namespace

void CDesCipher::Decrypt(uint8_t* data, size_t blockCount) const
{
    Transform(m_schedule->schedule, data, blockCount, DES_DECRYPT);
}

void CDesCipher::Encrypt(uint8_t* data, size_t blockCount) const
{
    Transform(m_schedule->schedule, data, blockCount, DES_ENCRYPT);
}

} // namespace talvorn
