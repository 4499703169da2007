#pragma once
// The twelve exports of an engine library as calls. BindEngineLibrary binds
// them from a library file; tests put an in-process fake in its place.

#include "engines/common/EngineInterface.h"

#include <memory>
#include <string>

namespace talvorn {

class IEngineBinding {
public:
    virtual ~IEngineBinding() = default;

    virtual void GetEngineData(char16_t* name, int nameLength, char16_t* author, int authorLength) = 0;
    virtual int IsReady() = 0;
    virtual void SetEngineState(EngineCallbacks* callbacks) = 0;
    virtual void SetStartPosition(const char* moves) = 0;
    virtual void SetPosition(const char* fen, const char* moves) = 0;
    virtual int Go(const EngineGoParams* parameters) = 0;
    virtual void Stop() = 0;
    virtual void PonderHit() = 0;
    virtual void Quit() = 0;
    virtual void NewGame() = 0;
    virtual int SetOption(const char16_t* name, const char16_t* value) = 0;
    virtual int DescribeOption(int index, char16_t* line, int lineLength, int* length) = 0;
};

// Loads the engine library file and binds its exports; the library stays
// loaded as long as the binding lives. Throws CEngineException: with an empty
// message when the file cannot be loaded, naming the export it lacks
// otherwise.
std::unique_ptr<IEngineBinding> BindEngineLibrary(const std::wstring& path);

} // namespace talvorn
