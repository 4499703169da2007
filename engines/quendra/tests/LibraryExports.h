// The twelve exports of an engine library opened with dlopen, for the tests
// that drive a built library directly.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "engines/common/EngineInterface.h"

namespace quendra_test {

struct Exports {
    GetEngineDataWFunction getEngineData;
    SetEngineStateAFunction setEngineState;
    IsReadyFunction isReady;
    NewGameFunction newGame;
    SetStartPositionAFunction setStartPosition;
    SetPositionAFunction setPosition;
    GoAFunction go;
    StopEngineFunction stop;
    PonderHitFunction ponderHit;
    QuitEngineFunction quit;
    DescribeOptionWFunction describeOption;
    SetOptionWFunction setOption;
};

// The library stays loaded for the rest of the test program.
inline Exports LoadExports(const char* path)
{
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << dlerror();
    void* f[12];
    for (int i = 0; i < 12; ++i)
        f[i] = dlsym(module, kEngineExportNames[i]);
    Exports e{};
    e.getEngineData = reinterpret_cast<GetEngineDataWFunction>(f[0]);
    e.setEngineState = reinterpret_cast<SetEngineStateAFunction>(f[1]);
    e.isReady = reinterpret_cast<IsReadyFunction>(f[2]);
    e.newGame = reinterpret_cast<NewGameFunction>(f[3]);
    e.setStartPosition = reinterpret_cast<SetStartPositionAFunction>(f[4]);
    e.setPosition = reinterpret_cast<SetPositionAFunction>(f[5]);
    e.go = reinterpret_cast<GoAFunction>(f[6]);
    e.stop = reinterpret_cast<StopEngineFunction>(f[7]);
    e.ponderHit = reinterpret_cast<PonderHitFunction>(f[8]);
    e.quit = reinterpret_cast<QuitEngineFunction>(f[9]);
    e.describeOption = reinterpret_cast<DescribeOptionWFunction>(f[10]);
    e.setOption = reinterpret_cast<SetOptionWFunction>(f[11]);
    return e;
}

// The characters of an ASCII UTF-16 text.
inline std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += static_cast<char>(c);
    return out;
}

} // namespace quendra_test
