#pragma once
// Who may write a file, and why this user may not: the rules of the file's
// permission bits for any user (its owner, a member of its group while the
// group may write it, anyone while others may; root always), and the words
// that tell a user why a file stays read-only and what lets them write it.

#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace talvorn {

// The user is a member of the group (their own group or a further one).
bool UserInGroup(uid_t user, gid_t group);

// The user may write the file whose status is given, by its permission
// bits alone.
bool UserMayWrite(uid_t user, const struct stat& file);

// A file beside a database (a journal, a mark, a compacted file) owned by
// `writer` could have been written by a writer of the database: root, the
// owner of the database's first file, or a user who may write every one of
// the files that stands.
bool MayHaveWrittenFor(uid_t writer, const std::vector<std::wstring>& files);

// Why `user` may not write the files, for a sentence: "they are the user
// secretary's, and the group club may only read them". Empty when the user
// may write every one.
std::wstring DescribeWhyUserMayNotWrite(uid_t user, const std::vector<std::wstring>& files);

// The group's name, or "group <gid>" for one without a name.
std::wstring GroupName(gid_t group);

// Why this user cannot write the file at path and what would let them, for
// a message that begins with the database's name: "is read-only: its files
// are the user secretary's, and the group club may only read them; the user
// secretary or an administrator can let the group write them (chmod g+w)".
// The file system mounted read-only and a file of the user's own without
// write permission are told as such. Nothing when no reason is found.
std::optional<std::wstring> DescribeWhyNotWritable(const std::vector<std::wstring>& files);

// A file just made in a folder that others share (one its group or others
// may write) that only its maker may read, because of the maker's umask:
// "club2.pgn was made readable by you alone (your umask 077): others in the
// folder cannot read it; chmod g+rw to share it". Nothing otherwise.
std::optional<std::wstring> DescribePrivateNewFile(const std::wstring& path);

} // namespace talvorn
