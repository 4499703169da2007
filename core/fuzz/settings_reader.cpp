// Feeds arbitrary bytes to the settings file reader. Beyond not crashing, the
// store that was read must write a file that reads back to the same file.

#include "core/util/CodePage.h"
#include "core/util/SettingsStore.h"
#include "core/util/StreamStrings.h"
#include "platform/MemFile.h"

#include <cstdint>
#include <cstdlib>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSettingsStore store;
    store.SetString(L"Existing:Text", L"kept unless named");
    store.SetBlob(L"Existing:Block", "abc", 3);
    CMemFile input(data, size);
    store.Load(input);

    CMemFile first;
    store.Save(first);

    // A key whose UTF-8 form outgrew the length field is cut when saved, and
    // two cut keys may then fall together; only then may a second round differ.
    bool keyCut = false;
    store.ForEach([&](const std::wstring& key, const CSettingValue&) {
        keyCut = keyCut || WideToCodePage(key, kCodePageUtf8).size() > MaxWordLengthStringBytes;
    });

    CSettingsStore again;
    first.SeekToBegin();
    if (!again.Load(first)) std::abort();
    CMemFile second;
    again.Save(second);
    if (!keyCut && second.Bytes() != first.Bytes()) std::abort();
    return 0;
}
