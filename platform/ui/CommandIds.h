#pragma once
// wx takes window, menu and tool ids only below 0x7FFF, while the program's
// command ids reach 0xFFFF. Ids below kFirstMappedWxId stay as they are;
// higher commands get ids of a reserved block in the order they are first
// used (the same command always the same id within a process).

namespace talvorn {

inline constexpr int kFirstMappedWxId = 28000;
inline constexpr int kLastMappedWxId = 0x7FFE;

// The wx id of a command (-1, wxID_ANY, when the block is used up).
int WxIdFromCommand(unsigned command);
// The command of a wx id (the id itself when it is not a mapped one).
unsigned CommandFromWxId(int id);

} // namespace talvorn
