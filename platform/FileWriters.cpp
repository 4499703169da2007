/*
 * Works out which users may write a set of files and puts the reason into words when one may not.
 * The verdicts rest on the owner, group and mode bits from stat: UserMayWrite judges one file,
 * with UserInGroup settling membership, and FirstNotWritable finds the file that the messages then
 * describe. DescribePrivateNewFile looks instead at a file that others in a shared folder cannot
 * read.
 */
#include "platform/FileWriters.h"

#include "platform/SideFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace talvorn {

namespace {

std::optional<struct stat> StatOf(const std::wstring& path)
{
    struct stat info { };
    if (::stat(WideToUtf8(path).c_str(), &info) != 0) return std::nullopt;
    return info;
}

std::wstring NameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The first of the files that stands and that user may not write.
std::optional<struct stat> FirstNotWritable(uid_t user, const std::vector<std::wstring>& files)
{
    for (const std::wstring& file : files) {
        const std::optional<struct stat> info = StatOf(file);
        // A file that is missing or cannot be examined blocks nobody and is passed over.
        if (info && !UserMayWrite(user, *info)) return info;
    }
    return std::nullopt;
}

// "they are the user secretary's, and the group club may only read them"
std::wstring DescribeOwnership(uid_t user, const struct stat& file)
{
    const std::wstring owner = UserName(file.st_uid);
    const std::wstring group = GroupName(file.st_gid);
    std::wstring text = L"they are the user " + owner + L"'s";
    if (!UserInGroup(user, file.st_gid))
        return text + L", and only " + owner + L" and the group " + group + L" may write them";
    if ((file.st_mode & S_IRGRP) != 0) return text + L", and the group " + group + L" may only read them";
    return text + L", and the group " + group + L" may neither read nor write them";
}

// The process's umask, as /proc tells it; nullopt where it does not.
std::optional<mode_t> CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        unsigned value = 0;
        // The umask is read here because umask(2) can only tell it by setting a new one. The
        // digits are octal: "0022" gives 18, which is 022.
        if (std::sscanf(line.c_str(), "Umask: %o", &value) == 1) return static_cast<mode_t>(value);
    }
    return std::nullopt;
}

} // namespace

bool UserInGroup(uid_t user, gid_t group)
{
    // For the process's own user the groups it actually runs with count, not those in the account
    // database: a user added to a group since logging in does not have it yet.
    if (user == ::geteuid()) {
        if (group == ::getegid()) return true;
        const int count = ::getgroups(0, nullptr);
        std::vector<gid_t> groups(static_cast<size_t>(std::max(count, 0)));
        // The first call only asked for the number of groups; a different number from the second
        // means no supplementary group is accepted.
        if (count > 0 && ::getgroups(count, groups.data()) == count)
            for (const gid_t member : groups)
                if (member == group) return true;
        return false;
    }
    // The strings of the entry found lie in this buffer, so it must live as long as found is used.
    std::vector<char> buffer(16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
    if (found->pw_gid == group) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // When the array is too small, getgrouplist returns -1 and sets count to the number needed:
    // with 100 groups, count goes from 64 to 100 and the second call fits.
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) return false;
    }
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<size_t>(i)] == group) return true;
    return false;
}

bool UserMayWrite(uid_t user, const struct stat& file)
{
    if (user == 0) return true;
    // Only the first class that matches counts, as in the kernel: with mode 0060 the owner is
    // refused even as a member of the group, while other members may write.
    if (user == file.st_uid) return (file.st_mode & S_IWUSR) != 0;
    if (UserInGroup(user, file.st_gid)) return (file.st_mode & S_IWGRP) != 0;
    return (file.st_mode & S_IWOTH) != 0;
}

bool MayHaveWrittenFor(uid_t writer, const std::vector<std::wstring>& files)
{
    if (writer == 0) return true;
    if (!files.empty()) {
        // The first file is taken as the database, and its owner is accepted whatever the mode
        // says, since an owner can change the mode. For anyone else but root, every file that
        // stands must be writable; an empty list blocks nobody.
        if (const std::optional<struct stat> database = StatOf(files.front()); database && database->st_uid == writer)
            return true;
    }
    return !FirstNotWritable(writer, files).has_value();
}

std::wstring DescribeWhyUserMayNotWrite(uid_t user, const std::vector<std::wstring>& files)
{
    const std::optional<struct stat> blocked = FirstNotWritable(user, files);
    if (!blocked) return {};
    return DescribeOwnership(user, *blocked);
}

std::wstring GroupName(gid_t group)
{
    std::vector<char> buffer(16384);
    struct group entry { };
    struct group* found = nullptr;
    // A group without an entry returns 0 with found null, so both are tested; the number then
    // stands in, as in "group 1005".
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return Utf8ToWide(found->gr_name);
    return L"group " + std::to_wstring(group);
}

std::optional<std::wstring> DescribeWhyNotWritable(const std::vector<std::wstring>& files)
{
    for (const std::wstring& file : files) {
        // A read-only mount is looked for first, because the mode bits cannot show it and changing
        // them would not help. errno is only read after access has failed.
        if (::access(WideToUtf8(file).c_str(), W_OK) == 0 || errno != EROFS) continue;
        return L"the file system it lies on is mounted read-only; a copy in a folder you may write can be written";
    }
    const uid_t user = ::geteuid();
    const std::optional<struct stat> blocked = FirstNotWritable(user, files);
    if (!blocked) return std::nullopt;
    // An owner gets here only when the owner's write bit is missing, so chmod alone is the remedy.
    if (blocked->st_uid == user)
        return std::wstring(L"its files are yours, but their permissions let nobody write them; chmod u+w lets you");
    const std::wstring owner = UserName(blocked->st_uid);
    std::wstring text = L"its files are the user " + owner + L"'s";
    if (!UserInGroup(user, blocked->st_gid))
        return text + L", and you are not in their group " + GroupName(blocked->st_gid) + L"; " + owner +
            L" or an administrator can let you write them";
    return text + L", and the group " + GroupName(blocked->st_gid) + L" may only read them; " + owner +
        L" or an administrator can let the group write them (chmod g+w)";
}

std::optional<std::wstring> DescribePrivateNewFile(const std::wstring& path)
{
    const std::optional<struct stat> file = StatOf(path);
    const size_t slash = path.find_last_of(L'/');
    // The folder of "x" is ".", of "/x" it is "/", and of "/a/x" it is "/a".
    const std::optional<struct stat> folder = StatOf(slash == std::wstring::npos ? L"."
                                                         : slash == 0            ? L"/"
                                                                                 : path.substr(0, slash));
    // Only a folder that its group or others may write counts as shared.
    if (!file || !folder || (folder->st_mode & (S_IWGRP | S_IWOTH)) == 0) return std::nullopt;
    // Mode 0600 goes on to the message; 0640 or 0604 lets someone else read, so nothing is said.
    if ((file->st_mode & (S_IRGRP | S_IROTH)) != 0) return std::nullopt;
    std::wstring umask;
    if (const std::optional<mode_t> mask = CurrentUmask()) {
        wchar_t digits[8];
        // Padded to three octal digits, as umasks are usually written: 2 becomes "002".
        std::swprintf(digits, std::size(digits), L"%03o", static_cast<unsigned>(*mask));
        umask = L" (your umask " + std::wstring(digits) + L")";
    }
    return NameOf(path) + L" was made readable by you alone" + umask +
        L": others in the folder cannot read it; chmod g+rw to share it";
}

} // namespace talvorn
