/*
 * Signs files and checks their signatures with Ed25519 keys through OpenSSL. SignFile and
 * VerifyFileSignature both get the key and the file's bytes from ReadKeyAndData, then hand the
 * whole buffer to a one-shot OpenSSL call. Files are checked through the open descriptor, so the
 * type and size tested belong to the same file that is read. Each failure returns false with a
 * message in error.
 */
#include "setup/DetachedSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <memory>
#include <optional>
#include <vector>

namespace talvorn {
namespace {

// ReadSignature demands exactly this size, and SignFile uses it for its output buffer.
constexpr size_t kSignatureSize = 64;

// These deleters let the unique_ptr types below free the OpenSSL objects on every return path.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

// The bytes of an opened signed file: Ed25519 signs the whole message in
// one pass, so the file is bounded and read whole. It is read, not mapped: a
// file cut while it is read is then a short read and refused, where a mapping
// would end the process with SIGBUS. A file that grows meanwhile is refused
// as well.
bool ReadOpenedFile(int fd, const std::string& path, std::vector<unsigned char>& bytes, std::string& error)
{
    struct stat status { };
    if (fstat(fd, &status) != 0) {
        error = "cannot read " + path;
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "not a regular file: " + path;
        return false;
    }
    // The cast to unsigned also turns a negative size into a huge one, which is refused here
    // before the resize.
    if (static_cast<uint64_t>(status.st_size) > kMaxSignedFileSize) {
        error = path + " is larger than " + std::to_string(kMaxSignedFileSize) + " bytes";
        return false;
    }
    bytes.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    // read may deliver fewer bytes than asked for, so the loop goes on until the size fstat gave
    // is reached; a call interrupted by a signal is repeated.
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got == 0 ? path + " became shorter while it was read" : "cannot read " + path;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    // Only an end of file right here is accepted. If fstat gave 100 bytes and the file now has
    // 101, this read returns 1 and the file is refused; a read error (-1) is refused too.
    unsigned char more = 0;
    if (read(fd, &more, 1) != 0) {
        error = path + " changed while it was read";
        return false;
    }
    return true;
}

bool ReadSignedFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error)
{
    // Without O_NONBLOCK opening a pipe would wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read " + path;
        return false;
    }
    const bool read = ReadOpenedFile(fd, path, bytes, error);
    close(fd);
    return read;
}

// The signature file: a regular file of exactly the signature's size.
std::optional<std::string> ReadSignature(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat status { };
    std::string signature(kSignatureSize, '\0');
    // The order matters: status is only looked at after fstat has filled it. The size test comes
    // before the read because a longer file would otherwise pass with its first 64 bytes. A short
    // read counts as incomplete.
    const bool complete = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size == static_cast<off_t>(kSignatureSize) &&
        ::read(fd, signature.data(), signature.size()) == static_cast<ssize_t>(kSignatureSize);
    close(fd);
    if (!complete) return std::nullopt;
    return signature;
}

// Returns null alike for a file that cannot be opened, one that holds no readable PEM key of the
// wanted kind, and a key of another algorithm.
KeyPtr ReadKey(const std::string& path, bool privateKey)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    KeyPtr key(privateKey ? PEM_read_PrivateKey(file, nullptr, nullptr, nullptr)
                          : PEM_read_PUBKEY(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    // The key of another type is freed by its KeyPtr on this return.
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
    return key;
}

// The Ed25519 key and the bytes of the file it signs or checks.
bool ReadKeyAndData(const std::string& keyPath, bool privateKey, const std::string& dataPath, KeyPtr& key,
                    std::vector<unsigned char>& data, std::string& error)
{
    // The key comes first, so a bad key is reported without reading a data file of up to 512 MiB.
    key = ReadKey(keyPath, privateKey);
    if (!key) {
        error = std::string("no Ed25519 ") + (privateKey ? "private" : "public") + " key in " + keyPath;
        return false;
    }
    return ReadSignedFile(dataPath, data, error);
}

} // namespace

bool SignFile(const std::string& privateKeyPath, const std::string& dataPath, const std::string& signaturePath,
              std::string& error)
{
    KeyPtr key;
    std::vector<unsigned char> data;
    if (!ReadKeyAndData(privateKeyPath, true, dataPath, key, data, error)) return false;
    const ContextPtr context(EVP_MD_CTX_new());
    unsigned char signature[kSignatureSize];
    // Goes in as the buffer's capacity and comes back as the length of the signature written.
    size_t size = sizeof signature;
    // The digest argument is null because Ed25519 does its own hashing and OpenSSL accepts no
    // separate digest for it.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &size, data.data(), data.size()) != 1) {
        error = "cannot sign " + dataPath;
        return false;
    }
    std::ofstream out(signaturePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(signature), static_cast<std::streamsize>(size));
    // Closed before the test so that an error while flushing is also reported.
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
    const auto signature = ReadSignature(signaturePath);
    if (!signature) {
        error = "no signature in " + signaturePath;
        return false;
    }
    KeyPtr key;
    std::vector<unsigned char> data;
    if (!ReadKeyAndData(publicKeyPath, false, dataPath, key, data, error)) return false;
    const ContextPtr context(EVP_MD_CTX_new());
    // EVP_DigestVerify returns 1 for a match, 0 for a mismatch and possibly a negative value for
    // other errors. Comparing with 1 matters: a plain test for non-zero would take a negative
    // result as a match.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                         data.data(), data.size()) != 1) {
        error = "the signature of " + dataPath + " does not match";
        return false;
    }
    return true;
}

} // namespace talvorn
