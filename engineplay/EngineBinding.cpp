/*
 * Turns an engine library's exports into an IEngineBinding by looking each one up by name and
 * keeping its pointer. All the work that can fail to bind happens in the constructor, so an object
 * that exists has every pointer set and its methods forward without null checks. Arguments and
 * results pass through unchanged, and their meaning is a matter between caller and engine.
 */
#include "engineplay/EngineBinding.h"

#include "core/util/ExceptionEx.h"
#include "platform/DynamicLibrary.h"
#include "platform/Utf8.h"

namespace talvorn {

namespace {

class CLibraryBinding : public IEngineBinding {
public:
    explicit CLibraryBinding(const std::wstring& path)
    {
        // The library must be open before the first lookup.
        if (!m_library.Open(path)) throw CEngineException(std::wstring());
        // Each string must match the exported name exactly. A wrong one still compiles and shows
        // only as an exception when the library is bound.
        Bind(m_getEngineData, "GetEngineDataW");
        Bind(m_isReady, "IsReady");
        Bind(m_setEngineState, "SetEngineStateA");
        Bind(m_setStartPosition, "SetStartPositionA");
        Bind(m_setPosition, "SetPositionA");
        Bind(m_go, "GoA");
        Bind(m_stop, "StopEngine");
        Bind(m_ponderHit, "PonderHit");
        Bind(m_quit, "QuitEngine");
        Bind(m_newGame, "NewGame");
        Bind(m_setOption, "SetOptionW");
        Bind(m_describeOption, "DescribeOptionW");
    }

    void GetEngineData(char16_t* name, int nameLength, char16_t* author, int authorLength) override
    {
        m_getEngineData(name, nameLength, author, authorLength);
    }
    int IsReady() override { return m_isReady(); }
    void SetEngineState(EngineCallbacks* callbacks) override { m_setEngineState(callbacks); }
    void SetStartPosition(const char* moves) override { m_setStartPosition(moves); }
    void SetPosition(const char* fen, const char* moves) override { m_setPosition(fen, moves); }
    int Go(const EngineGoParams* parameters) override { return m_go(parameters); }
    void Stop() override { m_stop(); }
    void PonderHit() override { m_ponderHit(); }
    // Passes the request on and nothing more: the library stays loaded until the binding is
    // destroyed, and destroying it does not call Quit.
    void Quit() override { m_quit(); }
    void NewGame() override { m_newGame(); }
    int SetOption(const char16_t* name, const char16_t* value) override { return m_setOption(name, value); }
    int DescribeOption(int index, char16_t* line, int lineLength, int* length) override
    {
        return m_describeOption(index, line, lineLength, length);
    }

private:
    template <class Function>
    void Bind(Function& function, const char* name)
    {
        // The pointer type is deduced from the member, so the member's declaration fixes the
        // signature used. The lookup goes by name alone and cannot notice a signature that differs
        // from the library's.
        function = m_library.FindFunction<Function>(name);
        if (function == nullptr)
            throw CEngineException(L"The engine library does not export " + Utf8ToWide(name) + L".");
    }

    // Held by value because the pointers below lead into the library and are usable only while it
    // is loaded. If a lookup throws, this member is destroyed as the constructor unwinds.
    CDynamicLibrary m_library;
    GetEngineDataWFunction m_getEngineData = nullptr;
    IsReadyFunction m_isReady = nullptr;
    SetEngineStateAFunction m_setEngineState = nullptr;
    SetStartPositionAFunction m_setStartPosition = nullptr;
    SetPositionAFunction m_setPosition = nullptr;
    GoAFunction m_go = nullptr;
    StopEngineFunction m_stop = nullptr;
    PonderHitFunction m_ponderHit = nullptr;
    QuitEngineFunction m_quit = nullptr;
    NewGameFunction m_newGame = nullptr;
    SetOptionWFunction m_setOption = nullptr;
    DescribeOptionWFunction m_describeOption = nullptr;
};

} // namespace

// The caller gets a fully bound object or an exception, never null.
std::unique_ptr<IEngineBinding> BindEngineLibrary(const std::wstring& path)
{
    return std::make_unique<CLibraryBinding>(path);
}

} // namespace talvorn
