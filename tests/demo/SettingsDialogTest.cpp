// The settings dialog through scripted clicks, and its template and artwork.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo/DemoSettings.h"
#include "platform/win32/dialog_template.h"
#include "tests/demo/ProgramFixture.h"

namespace {

// Each test starts from the fixture's reset program with message boxes recorded; the helpers add a
// modal run of the settings dialog and the audio library's device names.
class SettingsDialogTest : public ProgramTest {
protected:
    // The dialog with its defaults, clicked through; its result must be 0.
    DemoSettings run(const std::vector<int>& clicks) {
        // A fresh record each time, so the defaults the dialog starts from are the record's own
        // and nothing carries over between cases.
        DemoSettings settings;
        // Queued before the call, since DialogBoxParamA is modal and returns only once a scripted
        // click ends the dialog.
        win32test::scriptDialogAnswers(clicks);
        // The record's address goes in as the init parameter, and the return value is what the
        // dialog ended with: both Start and Quit are expected to end it with 0.
        EXPECT_EQ(DialogBoxParamA(instance(), MAKEINTRESOURCEA(kSettingsDialogId), nullptr, settingsDialogProc,
                                  reinterpret_cast<LPARAM>(&settings)),
                  0);
        return settings;
    }

    static std::vector<std::string> devices() {
        std::vector<std::string> names;
        char* name = nullptr;
        // Counts up from device 0 and stops at the first number the library refuses, so the list
        // holds every device in the library's own order.
        for (DWORD n = 0; BASS_GetDeviceDescription(n, &name); ++n) names.emplace_back(name);
        return names;
    }
};

TEST_F(SettingsDialogTest, ChoicesFillTheRecord) {
    struct Case {
        const char* what;
        std::vector<int> clicks;
        int32_t width, height;
        uint8_t windowed, noSound;
        int checkedMode;
        bool listEnabled;
    };
    const Case cases[] = {
        {"Start at once", {IDOK}, 1024, 768, 0, 0, kIdMode1024, true},
        {"Windowed, then 800x600", {kIdWindowed, kIdMode800, IDOK}, 800, 600, 0, 0, kIdMode800, true},
        {"Windowed", {kIdWindowed, IDOK}, 640, 480, 1, 0, kIdWindowed, true},
        {"640x480", {kIdMode640, IDOK}, 640, 480, 0, 0, kIdMode640, true},
        {"No sound twice", {kIdNoSound, kIdNoSound, IDOK}, 1024, 768, 0, 0, kIdMode1024, true},
        // The list is disabled, but its selection is still stored.
        {"No sound", {kIdNoSound, IDOK}, 1024, 768, 0, 1, kIdMode1024, false},
    };
    const std::vector<std::string> expectedRows = devices();
    // With no devices the rows check below would pass on two empty lists, and selection 0 would
    // name nothing.
    ASSERT_FALSE(expectedRows.empty()) << "the audio library lists at least one device";
    for (const Case& c : cases) {
        // Cases share one process and SetUp runs once per test, so the quit flag is cleared by
        // hand before each run.
        g_quitRequested = 0;
        // "Windowed" alone stores 640x480 with windowed 0? No: it stores 640x480 and windowed 1,
        // while a later resolution click moves the radio away and clears windowed, as the second
        // case shows.
        const DemoSettings s = run(c.clicks);
        EXPECT_EQ(s.width, c.width) << c.what;
        EXPECT_EQ(s.height, c.height) << c.what;
        EXPECT_EQ(s.windowed, c.windowed) << c.what;
        EXPECT_EQ(s.noSound, c.noSound) << c.what;
        // Start copies the list's selection, 0, into device, unlike Quit, which leaves the default
        // -1.
        EXPECT_EQ(s.device, 0) << c.what << ": the first listed device";
        EXPECT_EQ(g_quitRequested, 0) << c.what;

        const win32test::DialogRecord d = win32test::lastDialog();
        EXPECT_TRUE(d.ended) << c.what;
        // Walks the radio ids as one range, so the four of them must stay consecutive, from
        // 640x480 to Windowed, as the template test lists them.
        for (int id = kIdMode640; id <= kIdWindowed; ++id) {
            EXPECT_EQ(d.controls.at(id).checked, id == c.checkedMode) << c.what << ", radio " << id;
        }
        EXPECT_EQ(d.controls.at(kIdNoSound).checked, c.noSound == 1) << c.what;
        EXPECT_EQ(d.controls.at(kIdDeviceList).enabled, c.listEnabled) << c.what;
        EXPECT_EQ(d.controls.at(kIdDeviceList).rows, expectedRows) << c.what << ": unsorted, in device order";
        EXPECT_EQ(d.controls.at(kIdDeviceList).selection, 0) << c.what;
    }
}

// Cancel after other clicks: the record keeps every default and only the quit flag changes.
TEST_F(SettingsDialogTest, QuitLeavesTheDefaultsAndAsksToQuit) {
    const DemoSettings s = run({kIdWindowed, kIdNoSound, IDCANCEL});
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.height, 768);
    EXPECT_EQ(s.windowed, 0);
    EXPECT_EQ(s.noSound, 0);
    EXPECT_EQ(s.device, -1);
    EXPECT_EQ(s.reserved, 0);
    EXPECT_EQ(g_quitRequested, 1);
}

TEST_F(SettingsDialogTest, OtherCommandsAndMessagesReturnFalse) {
    // Neither an unknown command id nor an unhandled message is claimed, and the null window is
    // never touched on these paths.
    EXPECT_EQ(settingsDialogProc(nullptr, WM_COMMAND, 1234, 0), FALSE);
    EXPECT_EQ(settingsDialogProc(nullptr, WM_TIMER, 1, 0), FALSE);
}

TEST(ResourcesTest, TheDialogTemplateHoldsTheControlsInTabOrder) {
    DWORD size = 0;
    const BYTE* bytes = settingsDialogTemplate(&size);
    win32::DialogTemplate t;
    // The template bytes are parsed back, so these checks see the layout the dialog would be built
    // from.
    ASSERT_TRUE(win32::parseDialogTemplate(bytes, size, &t));
    EXPECT_EQ(t.style, 0x80CB08C0u);
    EXPECT_EQ(t.caption, "Korvanel Demo Settings");
    EXPECT_EQ(t.font, "MS Sans Serif");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 265);
    EXPECT_EQ(t.cy, 175);

    struct Control {
        int id;
        WORD atom;
        const char* text;
        DWORD styles;  // beyond WS_CHILD | WS_VISIBLE
        int x, y, cx, cy;
    };
    const Control expected[] = {
        {1, 0x80, "Start", BS_DEFPUSHBUTTON | WS_TABSTOP, 208, 135, 50, 14},
        {2, 0x80, "Quit", BS_PUSHBUTTON | WS_TABSTOP, 208, 154, 50, 14},
        {1000, 0x80, "640x480", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 17, 113, 43, 10},
        {1001, 0x80, "800x600", BS_AUTORADIOBUTTON | WS_TABSTOP, 17, 126, 43, 10},
        {1002, 0x80, "1024x768", BS_AUTORADIOBUTTON, 17, 139, 47, 10},
        {1003, 0x80, "Windowed", BS_AUTORADIOBUTTON, 17, 152, 50, 10},
        {-1, 0x80, "Display settings", BS_GROUPBOX, 7, 101, 78, 67},
        {1004, 0x80, "No sound", BS_AUTOCHECKBOX | WS_TABSTOP, 99, 114, 47, 10},
        {-1, 0x82, nullptr, SS_BITMAP | SS_REALSIZEIMAGE | SS_SUNKEN | WS_BORDER, 7, 7, 252, 87},
        {-1, 0x80, "Sound settings", BS_GROUPBOX, 90, 101, 109, 67},
        {1005, 0x85, "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 102, 140, 85, 82},
        {-1, 0x80, "Sound device", BS_GROUPBOX, 97, 129, 96, 30},
    };
    // Asserted rather than expected, so the loop below never reads past the end of the table.
    ASSERT_EQ(t.items.size(), std::size(expected));
    for (size_t i = 0; i < t.items.size(); ++i) {
        const win32::DialogItem& item = t.items[i];
        const Control& e = expected[i];
        EXPECT_EQ(item.id, e.id) << "control " << i;
        EXPECT_EQ(item.classAtom, e.atom) << "control " << i;
        // The table lists only the extra style bits; every control also carries WS_CHILD and
        // WS_VISIBLE.
        EXPECT_EQ(item.style, WS_CHILD | WS_VISIBLE | e.styles) << "control " << i;
        EXPECT_EQ(item.x, e.x) << "control " << i;
        EXPECT_EQ(item.y, e.y) << "control " << i;
        EXPECT_EQ(item.cx, e.cx) << "control " << i;
        EXPECT_EQ(item.cy, e.cy) << "control " << i;
        if (e.text) {
            EXPECT_EQ(item.text, e.text) << "control " << i;
        } else {
            // The picture control has no caption; its text names the banner bitmap by resource
            // number instead.
            EXPECT_EQ(item.textResource, kBannerBitmapId) << "control " << i;
        }
    }
}

TEST(ResourcesTest, BannerAndIconArePicturesOfTheirSize) {
    DWORD size = 0;
    const BYTE* banner = bannerBitmap(&size);
    int w = 0, h = 0;
    std::vector<BYTE> rgb, iconRgb;
    ASSERT_TRUE(win32::decodeDib(banner, size, &w, &h, &rgb));
    EXPECT_EQ(w, 368);
    EXPECT_EQ(h, 138);
    // The resource holds a bare DIB with no file header, so byte 14 (4 + 4 + 4 + 2 into the info
    // header) is the low byte of the bit count.
    EXPECT_EQ(banner[14], 24) << "bits per pixel";
    const BYTE* icon = programIcon(&size);
    ASSERT_TRUE(win32::decodeDib(icon, size, &w, &h, &iconRgb));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    // Artwork, not a blank: the banner has more than a handful of colours.
    std::vector<BYTE> first(rgb.begin(), rgb.begin() + 3);
    bool varied = false;
    // Stops at the first pixel whose three bytes differ from the first pixel's.
    for (size_t i = 0; i + 3 <= rgb.size() && !varied; i += 3) varied = !std::equal(first.begin(), first.end(), rgb.begin() + i);
    EXPECT_TRUE(varied);
}

}  // namespace
