#pragma once
// Detached Ed25519 signatures of whole files: the signature file holds the
// 64 raw signature bytes; keys are PEM files (a private key to sign, the
// public key to verify). Ed25519 signs the whole file in one pass, so signed
// files are read whole, bounded by kMaxSignedFileSize; one that changes size
// while it is read is refused.

#include <cstdint>
#include <string>

namespace talvorn {

// The largest file signed or checked: 512 MiB, far above any program update.
inline constexpr uint64_t kMaxSignedFileSize = uint64_t{512} << 20;

// Writes the signature of dataPath to signaturePath.
bool SignFile(const std::string& privateKeyPath, const std::string& dataPath, const std::string& signaturePath,
              std::string& error);

// True only when the public key is an Ed25519 key, the signature file is a
// regular file of exactly 64 bytes, the signed file a regular file within the
// bound, and the signature matches the file's bytes.
bool VerifyFileSignature(const std::string& publicKeyPath, const std::string& dataPath,
                         const std::string& signaturePath, std::string& error);

} // namespace talvorn
