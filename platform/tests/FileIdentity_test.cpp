/*
 * Takes the identity of a file once, then changes the file step by step and compares that first
 * identity with the path after each change. The steps build on one another, so their order
 * matters.
 */
#include "platform/FileIdentity.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace talvorn {

namespace {

namespace fs = std::filesystem;

TEST(FileIdentity, TellsHowAnotherProgramChangedTheFile)
{
    const fs::path folder = fs::temp_directory_path() / ("talvorn-identity-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "club.pgn";
    std::ofstream(path) << "[Event \"a\"]\n\n1. e4 *\n";

    const auto read = FileIdentity::OfPath(path.wstring());
    ASSERT_TRUE(read);
    EXPECT_EQ(CompareWithPath(*read, path.wstring()), FileChange::None);

    const auto FingerprintOfWhatWasRead = [&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        // Covers just the length first read, so text appended after it leaves the fingerprint
        // equal, while a rewrite of those bytes changes it.
        const uint64_t fingerprint = FingerprintBefore(fd, read->size);
        ::close(fd);
        return fingerprint;
    };
    const uint64_t fingerprint = FingerprintOfWhatWasRead();
    std::ofstream(path, std::ios::app) << "\n[Event \"c\"]\n\n1. c4 *\n";
    EXPECT_EQ(CompareWithPath(*read, path.wstring()), FileChange::Grew);
    EXPECT_EQ(FingerprintOfWhatWasRead(), fingerprint);
    // Rewritten in place and longer: it looks grown, the fingerprint tells.
    std::ofstream(path) << "[Event \"b\"]\n\n1. d4 *\n\n[Event \"d\"]\n\n1. c4 *\n";
    EXPECT_EQ(CompareWithPath(*read, path.wstring()), FileChange::Grew);
    EXPECT_NE(FingerprintOfWhatWasRead(), fingerprint);

    // The same file, now 4 bytes long and so shorter than the 21 first read, cannot have grown and
    // counts as rewritten.
    fs::resize_file(path, 4);
    EXPECT_EQ(CompareWithPath(*read, path.wstring()), FileChange::Rewritten);

    std::ofstream(folder / "other.pgn") << "x";
    // The rename puts a different file under the old name. A missing file, checked next, gives the
    // same answer.
    fs::rename(folder / "other.pgn", path);
    EXPECT_EQ(CompareWithPath(*read, path.wstring()), FileChange::Replaced);
    fs::remove(path);
    EXPECT_EQ(CompareWithPath(*read, path.wstring()), FileChange::Replaced);
    fs::remove_all(folder);
}

} // namespace

} // namespace talvorn
