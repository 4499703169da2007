/*
 * Sets up and takes down what the installers under test touch: scratch folders, files, environment
 * variables and child processes. CTempFolder and CEnvironment undo their work in their
 * destructors, so their scope decides how long a change lasts. A child inherits the environment at
 * its start, which is why a CEnvironment must exist before RunProgram is called and stay until
 * then.
 */
#pragma once
// Fixtures of the installation tests: temporary folders, files, keys and the
// built programs (TALVORN_BINARY_DIR, TALVORN_SETUP_FOLDER).

#include "setup/ChildProcess.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace talvorn::testing {

namespace fs = std::filesystem;

// Owns the folder and deletes it at the end. A copy would delete the same folder, so it is not to
// be passed by value.
class CTempFolder {
public:
    CTempFolder()
    {
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and the path is
        // taken only afterwards.
        std::string pattern = (fs::temp_directory_path() / "talvorn-setup-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        m_path = pattern;
    }
    ~CTempFolder()
    {
        // With an error code remove_all reports a failure without throwing, which a destructor
        // must not do.
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    const fs::path& Path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

inline void WriteTextFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened gives "", just as an empty one does; where that matters, check that
// it exists.
inline std::string ReadTextFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void CopyInto(const fs::path& source, const fs::path& target)
{
    fs::create_directories(target.parent_path());
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    // Set explicitly, so that a target which existed before also gets the mode of the source and a
    // program stays executable.
    fs::permissions(target, fs::status(source).permissions());
}

inline fs::path BuiltProgram(const std::string& name) { return fs::path(TALVORN_BINARY_DIR) / name; }
inline fs::path SetupProgram(const std::string& name) { return fs::path(TALVORN_SETUP_FOLDER) / name; }
inline fs::path FakeProgram() { return BuiltProgram("tests/setup_fake_program"); }

// Sets environment variables for the life of the object.
class CEnvironment {
public:
    CEnvironment(std::initializer_list<std::pair<std::string, std::string>> values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            // nullopt means that the variable was not set, so the destructor removes it instead of
            // leaving it empty. Name each variable once per object: the values are restored in
            // list order, and a second entry would bring back the first new value.
            m_old.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~CEnvironment()
    {
        for (const auto& [name, value] : m_old)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_old;
};

inline CProcessResult RunProgram(const fs::path& program, std::vector<std::string> arguments, bool capture = false)
{
    // The program's own path becomes argv[0]; callers pass only what follows it.
    arguments.insert(arguments.begin(), program.string());
    return RunProcess(program.string(), arguments, std::chrono::milliseconds(120000), capture);
}

// An Ed25519 key pair written as PEM files.
inline void MakeKeyPair(const fs::path& privateKey, const fs::path& publicKey)
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    ASSERT_NE(key, nullptr);
    // Only the folder of the public key is made; that of the private key must exist.
    fs::create_directories(publicKey.parent_path());
    FILE* file = std::fopen(privateKey.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Without a cipher the private key is written unencrypted, so SignFile needs no passphrase.
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
    file = std::fopen(publicKey.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    PEM_write_PUBKEY(file, key);
    std::fclose(file);
    EVP_PKEY_free(key);
}

} // namespace talvorn::testing
