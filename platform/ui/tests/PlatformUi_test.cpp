/*
 * Checks the layer between the program's Windows-style data and wx: colours, fonts, drawing,
 * menus, accelerators, pictures, and the message queue that the event loop serves. Most tests send
 * a value through a conversion and compare what comes back, or draw into a bitmap in memory and
 * read its pixels. Menus and pictures are first packed into a resource table built in the test and
 * then loaded through a chain, so the reading code is exercised too. The queue and screen tests
 * depend on the event loop being pumped, since their callbacks are expected there and not at the
 * call that causes them.
 */
#include "platform/MessageTarget.h"
#include "platform/ResourceReaders.h"
#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DcDraw.h"
#include "platform/ui/FontWx.h"
#include "platform/ui/ResourcesWx.h"
#include "platform/ui/WxPlatform.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/mstream.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <dlfcn.h>

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

// Starts white so that a pixel the drawing code leaves alone can be told from one it has painted.
wxBitmap WhiteBitmap(int width, int height)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    return bitmap;
}

TEST(ColorRef, StoresRedInTheLowByte)
{
    // Red 0x12 lands in the lowest byte and blue 0x56 in the third, the reverse of the order in
    // which the hex digits of a web colour are read.
    EXPECT_EQ(MakeRGB(0x12, 0x34, 0x56), 0x00563412u);
    const wxColour colour = ToWxColour(0x00563412);
    EXPECT_EQ(colour.Red(), 0x12);
    EXPECT_EQ(colour.Blue(), 0x56);
    EXPECT_EQ(FromWxColour(colour), 0x00563412u);
}

TEST(MainQueue, AWorkersPostRunsOnTheInterfaceThread)
{
    TALVORN_REQUIRE_GUI();
    const auto uiThread = std::this_thread::get_id();
    std::atomic<bool> delivered{false};
    std::thread::id deliveredOn;
    CMessageTarget target(CMessageQueue::Main(), [&](CMessage& message) {
        deliveredOn = std::this_thread::get_id();
        EXPECT_EQ(*message.PayloadValue<std::wstring>(), L"/home/a.pgn");
        delivered = true;
    });
    auto handle = target.GetHandle();
    std::thread worker(
        [handle] { handle.PostMessage(kAppMessageBase + 1, 0, 0, MakePayload(std::wstring(L"/home/a.pgn"))); });
    // The worker has ended before the queue is pumped, so the message must wait in the queue with
    // its payload and cannot depend on the sender still running.
    worker.join();
    // Nobody pumps the queue by hand: the event loop does it.
    EXPECT_TRUE(talvorn::testing::PumpUntil([&] { return delivered.load(); }));
    EXPECT_EQ(deliveredOn, uiThread);
}

// The toolkit's screen reports a change of size (RandR) by its size and its
// monitors signals: the watcher hears of it once, on the event loop.
TEST(ScreenWatch, TheScreensSignalsOfOneChangeCallTheWatcherOnce)
{
    TALVORN_REQUIRE_GUI();
    using DefaultScreen = void* (*)();
    using EmitByName = void (*)(void*, const char*, ...);
    // The functions are looked up among the libraries already loaded into the process, so the test
    // needs no GTK headers. The casts must match the real C signatures.
    const auto defaultScreen = reinterpret_cast<DefaultScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    const auto emit = reinterpret_cast<EmitByName>(dlsym(RTLD_DEFAULT, "g_signal_emit_by_name"));
    ASSERT_NE(defaultScreen, nullptr);
    ASSERT_NE(emit, nullptr);
    void* screen = defaultScreen();
    ASSERT_NE(screen, nullptr);
    int calls = 0;
    WatchScreenChanges([&calls] { ++calls; });
    emit(screen, "size-changed");
    emit(screen, "monitors-changed");
    EXPECT_EQ(calls, 0) << "called from the signal, not the event loop";
    EXPECT_TRUE(talvorn::testing::PumpUntil([&] { return calls > 0; })) << "the watcher was not called";
    // Runs whatever is still queued, so that a second call caused by the same change would show up
    // in the count.
    talvorn::testing::PumpPending();
    EXPECT_EQ(calls, 1);
    emit(screen, "monitors-changed");
    EXPECT_TRUE(talvorn::testing::PumpUntil([&] { return calls > 1; })) << "a second change was not heard";
    // The watcher refers to the local counter, so it must not stay registered after the test
    // returns.
    WatchScreenChanges({});
}

TEST(FontWx, RecordsSurviveTheRoundTrip)
{
    TALVORN_REQUIRE_GUI();
    CFontRecord record;
    // The height has to come back with its sign, not just its size.
    record.m_height = -14;
    record.m_weight = FW_BOLD;
    record.m_underline = true;
    record.m_faceName = L"DejaVu Sans";
    const CFontRecord back = RecordFromFont(FontFromRecord(record));
    EXPECT_EQ(back.m_height, -14);
    EXPECT_EQ(back.m_weight, FW_BOLD);
    EXPECT_TRUE(back.m_underline);
    EXPECT_FALSE(back.m_strikeOut);
    EXPECT_EQ(back.m_faceName, L"DejaVu Sans");
}

TEST(DcDraw, NegativeExtentsTurnThePictureAndTheKeyColourStaysOut)
{
    TALVORN_REQUIRE_GUI();
    // Red left half, blue right half; the top-left pixel green.
    wxImage picture(4, 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            picture.SetRGB(x, y, x < 2 ? 255 : 0, 0, x < 2 ? 0 : 255);
    picture.SetRGB(0, 0, 0, 255, 0);

    wxBitmap target = WhiteBitmap(8, 4);
    {
        wxMemoryDC dc(target);
        // Negative extents run left and up from (8, 4), so the picture covers the whole target.
        // Target pixel (x, y) shows source pixel (3 - x/2, 1 - y/2): (0, 0) shows (3, 1), which is
        // blue, (7, 0) shows (0, 1), red, and (7, 3) shows the green (0, 0).
        StretchCopy(dc, 8, 4, -8, -4, picture, wxRect(0, 0, 4, 2)); // turned by 180 degrees, doubled
    }
    EXPECT_EQ(PixelAt(target, 0, 0), *wxBLUE);
    EXPECT_EQ(PixelAt(target, 7, 0), *wxRED);
    EXPECT_EQ(PixelAt(target, 7, 3), *wxGREEN);

    wxImage keyed(2, 1);
    // This pixel has the key colour, so the white below it must remain; the red one beside it is
    // copied.
    keyed.SetRGB(0, 0, 255, 0, 255);
    keyed.SetRGB(1, 0, 255, 0, 0);
    wxBitmap over = WhiteBitmap(2, 1);
    {
        wxMemoryDC dc(over);
        TransparentCopy(dc, 0, 0, keyed, kMagenta);
    }
    EXPECT_EQ(PixelAt(over, 0, 0), *wxWHITE);
    EXPECT_EQ(PixelAt(over, 1, 0), *wxRED);
}

TEST(DcDraw, TextFlagsCentreMeasureAndClip)
{
    TALVORN_REQUIRE_GUI();
    wxBitmap bitmap = WhiteBitmap(200, 40);
    wxMemoryDC dc(bitmap);
    dc.SetFont(FontFromRecord(CFontRecord{-14, FW_NORMAL, false, false, false, L"DejaVu Sans"}));
    CRect measured{0, 0, 200, 40};
    // With DT_CALCRECT the rectangle is an output: it shrinks to the text, and its height equals
    // the returned one.
    const int height = DrawTextFlags(dc, L"Move", measured, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(measured.Width(), 10);
    EXPECT_EQ(measured.Height(), height);

    // 0x25: one line, centred both ways: the ink lies around the middle.
    dc.SetTextForeground(*wxBLACK);
    CRect box{0, 0, 200, 40};
    DrawTextFlags(dc, L"Move", box, 0x25);
    // The bitmap has to leave the device context before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    // These start as an empty range. If no dark pixel is found maxX stays -1, and the assertion
    // below stops the test before a middle is worked out from nothing.
    int minX = 200, maxX = -1;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 40; ++y)
            if (image.GetRed(x, y) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0);
    // The middle of the 200 pixel box is 100; the 4 pixels leave room for the uneven space around
    // the letters.
    EXPECT_NEAR((minX + maxX) / 2, 100, 4);

    wxMemoryDC measure(bitmap);
    measure.SetFont(FontFromRecord(CFontRecord{-14, FW_NORMAL, false, false, false, L"DejaVu Sans"}));
    // At 30 pixels each word needs a line of its own, hence the three line heights expected below.
    CRect narrow{0, 0, 30, 100};
    DrawTextFlags(measure, L"one two three", narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(narrow.Height(), 3 * measure.GetCharHeight());
    // The width allowed is exactly that of "abc", so three of the six characters fit. The
    // positions still cover all six and add up, so the last equals the full width.
    const CTextExtent extent = MeasureTextExtent(measure, L"abcdef", measure.GetTextExtent("abc").GetWidth());
    EXPECT_EQ(extent.m_fit, 3);
    ASSERT_EQ(extent.m_positions.size(), 6u);
    EXPECT_EQ(extent.m_positions.back(), extent.m_size.cx);
}

TEST(ResourcesWx, MenusFromResourcesAreRoutedAndTrimmed)
{
    TALVORN_REQUIRE_GUI();
    const auto item = [](const wchar_t* text, unsigned id, unsigned flags = 0) {
        return CMenuItemData{text, id, flags, {}};
    };
    const std::vector<CMenuItemData> tree{
        CMenuItemData{L"&Game",
                      0,
                      MF_POPUP,
                      {item(L"A\tCtrl+M", 101), item(L"", 0), item(L"B", 102, MF_CHECKABLE), item(L"", 0),
                       item(L"C", 103), CMenuItemData{L"More", 0, MF_POPUP, {item(L"D", 104)}}}}};
    // The resource entry points into these bytes, so they have to outlive the module and the chain
    // that read them.
    const std::vector<unsigned char> bytes = WriteMenuResource(tree);
    const TalvornResourceEntry entries[] = {{"#4", 128, 0x409, bytes.data(), static_cast<uint32_t>(bytes.size())}};
    CResourceModule module(L"test", entries);
    CResourceChain chain;
    chain.Add(&module);
    auto bar = LoadMenuBar(chain, 128);
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->GetMenuCount(), 1u);
    wxMenu& menu = *bar->GetMenu(0);

    CCmdTarget target;
    target.OnCommand(101, [](unsigned) {});
    // The new text has no tab part; the shortcut expected below can only come from the item's old
    // label.
    target.OnUpdate(101, [](CCmdUI& ui) { ui.SetText(L"Other"); });
    target.OnUpdate(102, [](CCmdUI& ui) { ui.SetCheck(1); });
    UpdateMenuCommandUI(target, menu);
    EXPECT_EQ(menu.GetLabel(101), "Other\tCtrl+M") << "a new text keeps the item's shortcut";
    EXPECT_TRUE(menu.IsEnabled(101));
    EXPECT_TRUE(menu.IsChecked(102));
    EXPECT_FALSE(menu.IsEnabled(103)); // nobody handles it
    // The item sits in the submenu, so the update must go down into submenus to disable it.
    EXPECT_FALSE(menu.IsEnabled(104));

    EXPECT_TRUE(RemoveMenuCommand(menu, 102));
    // There were six entries. Taking out B would leave two separators side by side, so one of them
    // goes as well and four remain.
    EXPECT_EQ(menu.GetMenuItemCount(), 4u); // A, separator, C, More
    // Removal searches submenus too: 104 is found inside More. An id found nowhere gives false.
    EXPECT_TRUE(RemoveMenuCommand(menu, 104));
    EXPECT_FALSE(RemoveMenuCommand(menu, 999));
}

// A command checked elsewhere (a toolbar button) may stand in a menu as a
// plain item: the menu's own update leaves it plain, without a toolkit
// assertion.
TEST(ResourcesWx, AMenusPlainItemTakesNoCheckMark)
{
    TALVORN_REQUIRE_GUI();
    wxMenu menu;
    menu.Append(WxIdFromCommand(32801), "Swap Window");
    menu.AppendCheckItem(WxIdFromCommand(32802), "Change Side");
    CCmdTarget target;
    // Both commands ask for a check mark, but only the second item was appended as checkable, so
    // any difference comes from the kind of item.
    for (const unsigned command : {32801u, 32802u}) {
        target.OnCommand(command, [](unsigned) {});
        target.OnUpdate(command, [](CCmdUI& ui) { ui.SetCheck(1); });
    }
    wxEvtHandler handler;
    BindCommandRange(handler, target, 1, kLastMappedWxId);
    // Makes the menu send an update event for its items to the handler, the way wx does before it
    // shows a menu.
    menu.UpdateUI(&handler);
    EXPECT_FALSE(menu.FindItem(WxIdFromCommand(32801))->IsCheckable());
    EXPECT_TRUE(menu.IsChecked(WxIdFromCommand(32802)));
}

TEST(ResourcesWx, AcceleratorsAndPictures)
{
    TALVORN_REQUIRE_GUI();
    const auto entries = MakeAcceleratorEntries({{FVIRTKEY | FCONTROL, 'Q', 57665},
                                                 {FVIRTKEY | FNOINVERT, 0x25, 32794},
                                                 {FNOINVERT, '-', 32868},
                                                 {FVIRTKEY, 0xE5, 32777}}); // a key wx has no code for is not bound
    // The unmapped fourth key is dropped, not kept as an empty entry, so indexes 0 to 2 below
    // match the first three rows.
    ASSERT_EQ(entries.size(), 3u);
    // Every virtual key wx knows comes back from its wx code.
    for (unsigned key = 1; key < 256; ++key)
        if (const int wxKey = WxKeyFromVirtualKey(key)) {
            EXPECT_EQ(VirtualKeyFromWxKey(wxKey), key) << key;
        }
    for (const auto& [vk, wxKey] : {std::pair{0x60u, int(WXK_NUMPAD0)},
                                    {0x87u, int(WXK_F24)},
                                    {0x6Bu, int(WXK_NUMPAD_ADD)},
                                    {0x13u, int(WXK_PAUSE)},
                                    {0x4Bu, int('K')}})
        EXPECT_EQ(WxKeyFromVirtualKey(vk), wxKey) << vk;
    // A lower-case letter gives the same virtual key as its capital, since the virtual key names
    // the key and not the character.
    EXPECT_EQ(VirtualKeyFromWxKey('k'), 0x4Bu);
    EXPECT_EQ(VirtualKeyFromWxKey(WXK_SHIFT), 0x10u);
    EXPECT_EQ(VirtualKeyFromWxKey(WXK_MENU), 0u);
    EXPECT_EQ(entries[0].GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(entries[0].GetKeyCode(), 'Q');
    EXPECT_EQ(entries[1].GetKeyCode(), WXK_LEFT);
    EXPECT_EQ(entries[2].GetKeyCode(), '-');
    // 32868 is above 0x7FFF = 32767, so the entry holds a substitute id and the command must be
    // translated back before comparing.
    EXPECT_EQ(CommandFromWxId(entries[2].GetCommand()), 32868u);
    // Commands above wx's id limit get ids below it, the same each time.
    const int exit = WxIdFromCommand(57665);
    EXPECT_LT(exit, 0x7FFF);
    EXPECT_EQ(WxIdFromCommand(57665), exit);
    // Neighbouring commands must not share an id, or a menu event could not be traced back to its
    // command.
    EXPECT_NE(WxIdFromCommand(57664), exit);
    EXPECT_EQ(CommandFromWxId(exit), 57665u);
    // An id that already fits below the limit passes through unchanged.
    EXPECT_EQ(WxIdFromCommand(324), 324);

    wxImage gif(3, 2);
    gif.SetRGB(0, 0, 10, 20, 30);
    wxMemoryOutputStream out;
    // Writing PNG needs the image handlers, which the test program's main sets up before it runs
    // the tests.
    ASSERT_TRUE(gif.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::vector<unsigned char> png(out.GetSize());
    out.CopyTo(png.data(), png.size());
    // The second entry offers just the first 3 bytes of the same picture, too few to decode. Id 7,
    // asked for below, is in no entry at all.
    const TalvornResourceEntry table[] = {{"PNG", 5, 0x409, png.data(), static_cast<uint32_t>(png.size())},
                                          {"TIFF", 6, 0x409, png.data(), 3}};
    CResourceModule module(L"pictures", table);
    CResourceChain chain;
    chain.Add(&module);
    const wxImage loaded = LoadImageResource(chain, nullptr, 5);
    ASSERT_TRUE(loaded.IsOk());
    // The source image was made without an alpha channel, so the loaded one owes its alpha to the
    // loading path.
    EXPECT_TRUE(loaded.HasAlpha());
    EXPECT_EQ(loaded.GetWidth(), 3);
    EXPECT_EQ(loaded.GetRed(0, 0), 10);
    EXPECT_FALSE(LoadImageResource(chain, nullptr, 6).IsOk()); // damaged bytes decode to nothing
    EXPECT_FALSE(LoadImageResource(chain, nullptr, 7).IsOk());
}

} // namespace
