#include "databases/native/UpdateMark.h"

#include "core/util/PathHelpers.h"
#include "databases/native/JournalTrust.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/WriterMarks.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/FileWriters.h"
#include "platform/RegularFile.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr wchar_t kMarkSuffix[] = L".updating";
constexpr wchar_t kReplaceJournalSuffix[] = L".replace-journal";
// A mark with facts: this first line, a line per fact, the last line.
constexpr char kFactsHead[] = "talvorn update 1";
constexpr char kFactsEnd[] = "end";
// More than a deletion of every game a family can hold is no mark of ours.
constexpr size_t kLongestMark = size_t{128} << 20;

constexpr std::pair<UpdateMarkFacts::Kind, const char*> kKindNames[] = {{UpdateMarkFacts::Kind::Import, "import"},
                                                                        {UpdateMarkFacts::Kind::Save, "save"},
                                                                        {UpdateMarkFacts::Kind::Replace, "replace"},
                                                                        {UpdateMarkFacts::Kind::Delete, "delete"},
                                                                        {UpdateMarkFacts::Kind::Text, "text"}};

bool Stands(const std::wstring& path)
{
    struct stat info { };
    return ::lstat(WideToUtf8(NativePath(path)).c_str(), &info) == 0;
}

// A mark stands that a writer of the family could have left: a regular
// file of a user who may write it. A link, or a file of another user, is
// no mark: it says nothing of the family and is never acted on.
bool WritersMarkStands(const std::wstring& path, const std::wstring& headerPath)
{
    struct stat info { };
    if (::lstat(WideToUtf8(NativePath(path)).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return MayHaveWrittenFor(info.st_uid, FamilyFilePaths(headerPath));
}

void Remove(const std::wstring& path, const wchar_t* work) { RemoveSideFile(NativePath(path), work); }

} // namespace

std::wstring UpdateMarkPath(const std::wstring& headerPath) { return WriterMarkBase(headerPath) + kMarkSuffix; }

bool HasUpdateMark(const std::wstring& headerPath)
{
    for (const std::wstring& base : FamilyMarkBases(headerPath)) {
        if (WritersMarkStands(base + kMarkSuffix, headerPath)) return true;
    }
    return HasUpdateAttribute(headerPath);
}

std::string EncodeUpdateMarkFacts(const UpdateMarkFacts& facts)
{
    std::string text = std::string(kFactsHead) + "\n";
    for (const auto& [kind, name] : kKindNames) {
        if (kind == facts.kind) text += std::string("kind ") + name + "\n";
    }
    if (facts.gamesBefore >= 0) text += "games " + std::to_string(facts.gamesBefore) + "\n";
    if (facts.game >= 0) text += "game " + std::to_string(facts.game) + "\n";
    if (!facts.marked.empty()) {
        text += "marked";
        for (const int number : facts.marked)
            text += " " + std::to_string(number);
        text += "\n";
    }
    return text + kFactsEnd + "\n";
}

std::optional<UpdateMarkFacts> DecodeUpdateMarkFacts(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kFactsHead) return std::nullopt;
    UpdateMarkFacts facts;
    const auto number = [](std::istringstream& fields, int& value) {
        long long read = -1;
        if (!(fields >> read) || read < 0 || read > 0x7FFFFFFF) return false;
        value = static_cast<int>(read);
        return true;
    };
    while (std::getline(in, line)) {
        if (line == kFactsEnd) return facts;
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name == "kind") {
            std::string kind;
            fields >> kind;
            for (const auto& [known, word] : kKindNames) {
                if (kind == word) facts.kind = known;
            }
        } else if (name == "games") {
            if (!number(fields, facts.gamesBefore)) return std::nullopt;
        } else if (name == "game") {
            if (!number(fields, facts.game)) return std::nullopt;
        } else if (name == "marked") {
            for (int marked = 0; number(fields, marked);)
                facts.marked.push_back(marked);
            if (!fields.eof()) return std::nullopt;
        }
    }
    return std::nullopt; // not whole
}

std::optional<UpdateMarkFacts> ReadUpdateMarkFacts(const std::wstring& headerPath, int games)
{
    const std::vector<std::wstring> family = FamilyFilePaths(headerPath);
    std::optional<std::wstring> foreign;
    for (const std::wstring& base : FamilyMarkBases(headerPath)) {
        const std::wstring mark = NativePath(base + kMarkSuffix);
        CFile file;
        if (!file.TryOpen(mark, CFile::modeRead | CFile::modeNoFollow)) continue;
        // What a user who may not write the family put where a mark goes
        // is no mark: its facts are never read (see WritersMarkStands).
        const uid_t owner = OwnerOfOpenFile(file.Descriptor(), mark);
        if (!MayHaveWrittenFor(owner, family)) {
            if (!foreign) foreign = mark;
            continue;
        }
        if (file.GetLength() > kLongestMark) return std::nullopt;
        std::string text(static_cast<size_t>(file.GetLength()), '\0');
        text.resize(file.Read(text.data(), text.size()));
        std::optional<UpdateMarkFacts> facts = DecodeUpdateMarkFacts(text);
        // A deletion's list is applied to the games as they are: every game
        // it names is one the family holds.
        if (facts && facts->kind == UpdateMarkFacts::Kind::Delete && facts->gamesBefore == games) {
            for (const int number : facts->marked)
                if (number >= games) RefuseGamesOutside(mark, owner, games);
        }
        return facts;
    }
    // Only such a file stands, and the update it would tell of is repaired
    // from the games: refused by name with its owner, the family untouched.
    if (foreign) RequireFamilyWritersFile(*foreign, headerPath);
    return std::nullopt;
}

void SetUpdateMark(const std::wstring& headerPath, const UpdateMarkFacts& facts)
{
    // The attribute first: a writer killed between the two leaves a mark
    // either way.
    SetUpdateAttribute(headerPath);
    // Made under its own name only: a link or another user's file planted
    // there is refused, and a mark that stands (a writer killed before)
    // says the same.
    const std::wstring mark = NativePath(UpdateMarkPath(headerPath));
    bool made = false;
    try {
        if (Stands(mark) && !WritersMarkStands(mark, headerPath))
            throw CSideFileRefusedException(mark, CSideFileRefusedException::Reason::InPlaceOfMark);
        int descriptor = -1;
        made = CreateSideFileExclusively(mark, NativePath(headerPath), &descriptor);
        if (made) {
            // Written through the descriptor made, never reopened by a name
            // another user may fill meanwhile; the facts are on the device
            // before the mark's name is.
            CFile file;
            file.Attach(descriptor, mark);
            const std::string text = EncodeUpdateMarkFacts(facts);
            file.Write(text.data(), text.size());
            file.Flush();
        }
        SyncFolderOf(mark);
    } catch (const CSideFileRefusedException&) {
        ClearUpdateAttribute(headerPath);
        throw;
    } catch (const CFileException& error) {
        // Nothing was changed yet: a mark made here goes again.
        if (made) ::unlink(WideToUtf8(mark).c_str());
        ClearUpdateAttribute(headerPath);
        // The mark is no file the user knows: the database is.
        CFileException::ThrowErrno(error.m_osError, headerPath);
    }
}

void ClearUpdateMark(const std::wstring& headerPath)
{
    // What another user put under a mark's name is theirs to remove.
    for (const std::wstring& base : FamilyMarkBases(headerPath))
        if (WritersMarkStands(base + kMarkSuffix, headerPath)) Remove(base + kMarkSuffix, L"update");
    ClearUpdateAttribute(headerPath);
}

std::optional<KeptUpdateMark> UpdateMarkKeptForOwner(const std::wstring& headerPath)
{
    for (const std::wstring& base : FamilyMarkBases(headerPath)) {
        const std::wstring mark = NativePath(base + kMarkSuffix);
        if (!WritersMarkStands(mark, headerPath)) continue;
        if (const std::optional<uid_t> owner = KeptForOwner(mark)) return KeptUpdateMark{mark, *owner};
    }
    return std::nullopt;
}

std::wstring ReplaceJournalPath(const std::wstring& headerPath)
{
    return WriterMarkBase(headerPath) + kReplaceJournalSuffix;
}

std::vector<std::wstring> StandingReplaceJournals(const std::wstring& headerPath)
{
    std::vector<std::wstring> journals;
    for (const std::wstring& base : FamilyMarkBases(headerPath)) {
        if (Stands(base + kReplaceJournalSuffix)) journals.push_back(base + kReplaceJournalSuffix);
    }
    return journals;
}

bool HasReplaceJournal(const std::wstring& headerPath) { return !StandingReplaceJournals(headerPath).empty(); }

void RemoveReplaceJournal(const std::wstring& headerPath)
{
    Remove(ReplaceJournalPath(headerPath), L"replace of a game");
}

void RemoveReplaceJournalAt(const std::wstring& journalPath) { Remove(journalPath, L"replace of a game"); }

void RemoveStaleReplaceJournalTemporaries(const std::wstring& headerPath)
{
    for (const std::wstring& base : FamilyMarkBases(headerPath))
        RemoveStaleTemporaries(base + kReplaceJournalSuffix);
}

} // namespace talvorn
