#pragma once
// Detached Ed25519 signatures of whole files: the signature file holds the
// 64 raw signature bytes; keys are PEM files (a private key to sign, the
// public key to verify).

#include <string>

namespace talvorn {

// Writes the signature of dataPath to signaturePath.
bool SignFile(const std::string& privateKeyPath, const std::string& dataPath, const std::string& signaturePath,
              std::string& error);

// True only when the public key is an Ed25519 key and the signature matches
// the file's bytes.
bool VerifyFileSignature(const std::string& publicKeyPath, const std::string& dataPath,
                         const std::string& signaturePath, std::string& error);

} // namespace talvorn
