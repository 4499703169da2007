// The twelve exports of an engine library opened with dlopen, for the tests
// that drive a built library directly.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "engines/common/EngineInterface.h"
#include "engines/quendra/tests/HostMemory.h"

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

// A test of the library that `library` returns, on a fresh test host; the
// engine is quit afterwards and every block must have come back.
template <const Exports& (*library)()>
class ExportsFixture : public ::testing::Test {
protected:
    void SetUp() override { library().setEngineState(&host.callbacks); }
    void TearDown() override
    {
        library().quit();
        EXPECT_TRUE(host.outstanding.empty()) << "blocks left after QuitEngine";
        EXPECT_EQ(host.badFrees, 0);
    }
    void Ready() { ASSERT_EQ(library().isReady(), 1); }
    int Go(EngineGoParams params)
    {
        host.ClearReports();
        return library().go(&params);
    }
    static EngineGoParams Depth(int depth)
    {
        EngineGoParams p{};
        p.depth = depth;
        return p;
    }
    TestHost host;
};

// The characters of an ASCII UTF-16 text.
inline std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += static_cast<char>(c);
    return out;
}

} // namespace quendra_test
