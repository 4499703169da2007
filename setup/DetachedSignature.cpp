#include "setup/DetachedSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace talvorn {
namespace {

constexpr size_t kSignatureSize = 64;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return bytes.str();
}

KeyPtr ReadKey(const std::string& path, bool privateKey)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    KeyPtr key(privateKey ? PEM_read_PrivateKey(file, nullptr, nullptr, nullptr)
                          : PEM_read_PUBKEY(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
    return key;
}

// The Ed25519 key and the whole file it signs or checks.
bool ReadKeyAndData(const std::string& keyPath, bool privateKey, const std::string& dataPath, KeyPtr& key,
                    std::string& data, std::string& error)
{
    key = ReadKey(keyPath, privateKey);
    if (!key) {
        error = std::string("no Ed25519 ") + (privateKey ? "private" : "public") + " key in " + keyPath;
        return false;
    }
    auto bytes = ReadFile(dataPath);
    if (!bytes) {
        error = "cannot read " + dataPath;
        return false;
    }
    data = std::move(*bytes);
    return true;
}

} // namespace

bool SignFile(const std::string& privateKeyPath, const std::string& dataPath, const std::string& signaturePath,
              std::string& error)
{
    KeyPtr key;
    std::string data;
    if (!ReadKeyAndData(privateKeyPath, true, dataPath, key, data, error)) return false;
    const ContextPtr context(EVP_MD_CTX_new());
    unsigned char signature[kSignatureSize];
    size_t size = sizeof signature;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &size, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1) {
        error = "cannot sign " + dataPath;
        return false;
    }
    std::ofstream out(signaturePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(signature), static_cast<std::streamsize>(size));
    out.close();
    if (out.fail()) {
        error = "cannot write " + signaturePath;
        return false;
    }
    return true;
}

bool VerifyFileSignature(const std::string& publicKeyPath, const std::string& dataPath,
                         const std::string& signaturePath, std::string& error)
{
    const auto signature = ReadFile(signaturePath);
    if (!signature || signature->size() != kSignatureSize) {
        error = "no signature in " + signaturePath;
        return false;
    }
    KeyPtr key;
    std::string data;
    if (!ReadKeyAndData(publicKeyPath, false, dataPath, key, data, error)) return false;
    const ContextPtr context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                         reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
        error = "the signature of " + dataPath + " does not match";
        return false;
    }
    return true;
}

} // namespace talvorn
