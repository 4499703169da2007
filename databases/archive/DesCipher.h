#pragma once
// Single DES in ECB mode over whole 8-byte blocks, with the key schedule made
// from 8 key bytes whose parity bits are not checked; and the folding of a
// password into such a key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace talvorn {

using DesKey = std::array<uint8_t, 8>;

// The password in the system ANSI code page, p[0..n-1]: no bytes give a zero
// key; up to 8 bytes are repeated to fill the key; longer passwords are
// folded, k[j mod 8] = (k[j mod 8] * 2) XOR p[j].
DesKey FoldPasswordToDesKey(std::wstring_view password);

class CDesCipher {
public:
    CDesCipher();
    ~CDesCipher();
    CDesCipher(const CDesCipher&) = delete;
    CDesCipher& operator=(const CDesCipher&) = delete;

    void SetKey(const DesKey& key);
    // Deciphers or enciphers blockCount blocks of 8 bytes in place.
    void Decrypt(uint8_t* data, size_t blockCount) const;
    void Encrypt(uint8_t* data, size_t blockCount) const;

private:
    struct Schedule;
    std::unique_ptr<Schedule> m_schedule;
};

} // namespace talvorn
