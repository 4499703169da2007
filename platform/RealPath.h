#pragma once
// The one name a file has once every symbolic link, "." and ".." on the way
// to it is followed: two names that reach one file through links or linked
// folders give the same real path. Hard links and bind mounts stay names of
// their own (they are told apart by device and inode, see FileIdentity).

#include <string>

namespace talvorn {

// The absolute real path of path. A file not made yet gets the real path of
// its folder and its own name; a link to a file not made yet, the real path
// of the file it names. A path whose folder cannot be resolved either (a
// missing folder, a loop of links) comes back as given.
std::string RealPathOf(const std::string& path);

} // namespace talvorn
