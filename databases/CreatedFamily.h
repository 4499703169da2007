#pragma once
// The files of a database that an operation makes and then fails to fill (a
// full disk): removed when the operation fails, so that it leaves nothing
// behind. The family is every regular file with the target's name before
// the extension (a PGN file and its index, a native database's files) that
// was not there when the operation began. Another writer may have made the
// family meanwhile and be writing it: the files stay while another writer
// holds the family's lock.

#include <filesystem>
#include <vector>

namespace talvorn {

class CCreatedFamily {
public:
    // Watches only when the target does not exist yet.
    explicit CCreatedFamily(std::filesystem::path target);
    // Without Keep() the files made since the construction are removed.
    ~CCreatedFamily();
    CCreatedFamily(const CCreatedFamily&) = delete;
    CCreatedFamily& operator=(const CCreatedFamily&) = delete;

    // The operation succeeded: what it made stays.
    void Keep() { m_watching = false; }
    // True until Keep(): the target did not exist before the operation.
    bool Removes() const { return m_watching; }

private:
    std::vector<std::filesystem::path> FamilyFiles() const;

    std::filesystem::path m_target;
    bool m_watching = false;
    std::vector<std::filesystem::path> m_before;
};

} // namespace talvorn
