/*
 * Tests the Win32 main window against its stored layout: title, client size, style, each control's
 * class, place, text and tab stop, the tab order, how the image control paints, and how the open
 * dialog and OpenClick behave. Each test gets a fresh TForm1 from the fixture, set as the global
 * Form1 for its life, with the program's end made to throw ProgramEnded. The open dialog and the
 * message boxes are modal, so DialogDriver and WindowsBoxDriver play them from thread timers that
 * fire inside the modal loops. Test pictures are built as bytes, written to a temp file and loaded
 * through LoadPicture.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>
// jpeglib.h uses size_t and FILE without declaring them.
#include <cstddef>
#include <cstdio>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/wide_text.h"
#include "tests/support/jpeg_encoder.h"
#include "tests/support/test_files.h"
#include "tests/ui/windows/box_driver_windows.h"
#include "ui/program_end.h"
#include "ui/windows/unit1.h"

namespace {

std::wstring TextOf(HWND window) {
  // Room for the terminator; the resize then keeps only what GetWindowTextW copied, so an empty
  // text gives an empty string.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  // GetClassNameW cuts longer names to 63 characters and terminates them; every class compared
  // here is shorter.
  GetClassNameW(window, name, 64);
  return name;
}

// A control's place in its parent's client area.
RECT PlaceOf(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  // GetWindowRect gives screen coordinates; a RECT is two POINTs, so both corners map into the
  // parent's client coordinates, the units the stored layout uses.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void Pump() {
  MSG message;
  // Handles only what is queued now and returns once the queue is empty, so sizing and focus
  // messages from Show or SetWindowPos take effect before the checks.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Tab as the event loop hands it over, with Shift held or not.
void PressTab(HWND form, bool shift) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // IsDialogMessageW reads Shift through this thread's key state, and bit 0x80 marks the key as
  // down.
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  // Built and handed over directly, not posted, so the focus has moved when the call returns.
  MSG message{GetFocus(), WM_KEYDOWN, VK_TAB, 1, 0, {}};
  IsDialogMessageW(form, &message);
  // Released again so no later press or test sees Shift held.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

// 0x00RRGGBB of the picture, as the screen shows it.
COLORREF Shown(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

// Neighbours always differ, so a shift of one pixel in x or y shows: (0,0) and (1,1) match, (1,0)
// does not.
std::uint32_t CheckerAt(int x, int y) { return (x + y) % 2 == 0 ? 0xff2040c0u : 0xffe0c010u; }

// A 24-bit BMP of checkers, loaded as OpenClick loads a file.
ImageControl::Picture Checkers(int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes: width 10 gives 30 bytes, stored as 32; width 300
  // gives 900, already a multiple.
  const int rowSize = (width * 3 + 3) / 4 * 4;
  // The 14-byte file header and 40-byte info header come before the pixels.
  const auto size = static_cast<std::uint32_t>(54 + rowSize * height);
  std::string bytes(size, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    // Little endian, as BMP stores its fields.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  // A positive height means rows are stored bottom-up.
  put32(22, static_cast<std::uint32_t>(height));
  bytes[26] = 1;
  // One plane, 24 bits a pixel; the zeroed compression field means uncompressed.
  bytes[28] = 24;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = CheckerAt(x, y);
      // Picture row y goes to stored row height-1-y, so with height 7 row 0 is written last; each
      // pixel is blue, green, red.
      const std::size_t at = 54 + static_cast<std::size_t>((height - 1 - y) * rowSize + x * 3);
      bytes[at] = static_cast<char>(argb);
      bytes[at + 1] = static_cast<char>(argb >> 8);
      bytes[at + 2] = static_cast<char>(argb >> 16);
    }
  }
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "checkers.bmp";
  std::ofstream(path, std::ios::binary) << bytes;
  auto picture = tonquil::LoadPicture(tonquil::Utf8FromWide(path.wstring()));
  // Removed right after loading, so the returned picture must hold its pixels itself.
  std::filesystem::remove(path);
  return picture;
}

COLORREF AsColorRef(std::uint32_t argb) {
  // Drops the alpha byte and builds the same COLORREF layout GetPixel returns, so the two compare
  // directly.
  return RGB((argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff);
}

class MainWindowWindows : public testing::Test {
 protected:
  void SetUp() override {
    tonquil::SetProgramEndHandler(ThrowProgramEnded);
    // Set before construction so WindowAsStored can see that creating the form resets it.
    ImageLoaded = true;  // FormCreate must clear it
    form_ = new TForm1;
    Form1 = form_;
  }
  void TearDown() override {
    // Form1 is cleared after the delete so no later code finds a pointer to a freed form.
    delete form_;
    Form1 = nullptr;
  }
  TForm1* form_ = nullptr;
};

TEST_F(MainWindowWindows, WindowAsStored) {
  EXPECT_FALSE(ImageLoaded);
  HWND window = form_->Handle();
  EXPECT_EQ(TextOf(window), L"Tonquil generator 1.00");
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 372);
  EXPECT_EQ(client.bottom, 314);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_THICKFRAME);
  // Win32 takes a system colour as a class brush by its index plus one.
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  // MAINICON as the large and the small icon.
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICONSM), 0);

  form_->Show();
  RECT frame{};
  GetWindowRect(window, &frame);
  // Centred on the screen by the stored client size: a 1920-wide screen gives left (1920-372)/2 =
  // 774.
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - 372) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - 314) / 2);
  // A larger frame moves no control.
  const RECT runBefore = PlaceOf(form_->Run);
  // The frame grows to 640 by 520 in place; Pump delivers the sizing, and Run keeping its left and
  // bottom shows no control is anchored to the right or bottom.
  SetWindowPos(window, nullptr, 0, 0, 640, 520, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  const RECT runAfter = PlaceOf(form_->Run);
  EXPECT_EQ(runAfter.left, runBefore.left);
  EXPECT_EQ(runAfter.bottom, runBefore.bottom);
}

// One control's expected state: a getter, its window class, its place in the form's client area,
// its text and whether Tab stops on it.
struct ControlCase {
  const wchar_t* name;
  std::function<HWND(TForm1&)> control;
  const wchar_t* kind;
  RECT place;
  const wchar_t* text;
  bool tabStop;
};

TEST_F(MainWindowWindows, ControlsAsStored) {
  // Image1's window is the image control's own TImage class; the class match ignores case.
  const ControlCase cases[] = {
      {L"Image1",
       [](TForm1& f) { return f.Image1->Handle(); },
       L"TImage",
       {32, 16, 232, 216},
       L"",
       false},
      {L"Label1",
       [](TForm1& f) { return f.Label1; },
       L"Static",
       {33, 239, 114, 258},
       L"Output file:",
       false},
      {L"Open", [](TForm1& f) { return f.Open; }, L"Button", {280, 16, 355, 41}, L"Open", true},
      {L"Run",
       [](TForm1& f) { return f.Run; },
       L"Button",
       {280, 64, 355, 89},
       L"Tonquil gen",
       true},
      {L"Edit1",
       [](TForm1& f) { return f.Edit1; },
       L"Edit",
       {32, 266, 343, 289},
       L"Output.txt",
       true},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(tonquil::Utf8FromWide(c.name));
    HWND control = c.control(*form_);
    // A missing control ends the whole test here, since ASSERT returns from the test body.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), form_->Handle());
    EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), c.kind), 0)
        << tonquil::Utf8FromWide(ClassOf(control));
    const RECT place = PlaceOf(control);
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.right, c.place.right);
    EXPECT_EQ(place.bottom, c.place.bottom);
    EXPECT_EQ(TextOf(control), c.text);
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    EXPECT_EQ((style & WS_TABSTOP) != 0, c.tabStop);
    if (_wcsicmp(c.kind, L"Button") == 0) {
      // No default button, and no accelerator in a caption.
      EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
      EXPECT_EQ(TextOf(control).find(L'&'), std::wstring::npos);
    }
  }
  // The window answers that it has no default button.
  EXPECT_NE(HIWORD(SendMessageW(form_->Handle(), DM_GETDEFID, 0, 0)), DC_HASDEFID);
}

// The first focus is where the tab order starts.
TEST_F(MainWindowWindows, TabMovesThroughOpenRunEdit1) {
  form_->Show();
  Pump();
  EXPECT_EQ(GetFocus(), form_->Open);
  // Label1 and Image1 have no tab stop, so Tab cycles over the three others and wraps to Open;
  // Shift+Tab below walks the same cycle backwards.
  for (HWND next : {form_->Run, form_->Edit1, form_->Open}) {
    PressTab(form_->Handle(), false);
    EXPECT_EQ(GetFocus(), next);
  }
  for (HWND next : {form_->Edit1, form_->Run, form_->Open}) {
    PressTab(form_->Handle(), true);
    EXPECT_EQ(GetFocus(), next);
  }
}

TEST_F(MainWindowWindows, ImageDrawsAtNaturalSizeClipped) {
  form_->Show();
  Pump();
  HWND image = form_->Image1->Handle();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // With no picture the control paints the button face colour everywhere, checked at both corners
  // of its 200 by 200 area.
  EXPECT_EQ(Shown(image, 0, 0), face);  // nothing loaded: the background
  EXPECT_EQ(Shown(image, 199, 199), face);

  // A 300 by 250 picture is larger than the control, so it is drawn from the top-left at natural
  // size: control pixel (x, y) shows picture pixel (x, y).
  form_->Image1->SetPicture(Checkers(300, 250));
  UpdateWindow(form_->Handle());
  for (POINT p : {POINT{0, 0}, POINT{1, 0}, POINT{199, 199}, POINT{120, 57}}) {
    EXPECT_EQ(Shown(image, p.x, p.y), AsColorRef(CheckerAt(p.x, p.y)));
  }
  // Beyond the control the window's background shows, not the picture's 201st column.
  EXPECT_EQ(Shown(form_->Handle(), 32 + 200, 16 + 10), face);

  // A 10 by 7 picture: (9, 6) is its last pixel, and (10, 0) just beyond it shows the background,
  // so the rest of the control is filled.
  form_->Image1->SetPicture(Checkers(10, 7));
  UpdateWindow(form_->Handle());
  EXPECT_EQ(Shown(image, 1, 0), AsColorRef(CheckerAt(1, 0)));
  EXPECT_EQ(Shown(image, 9, 6), AsColorRef(CheckerAt(9, 6)));
  EXPECT_EQ(Shown(image, 10, 0), face);
  EXPECT_EQ(Shown(image, 100, 150), face);
}

// Plays the user in the open dialog from a timer of the thread that runs it.
class DialogDriver {
 public:
  struct Seen {
    std::wstring name;
    std::wstring type;
    std::wstring folder;
    bool readOnlyShown = false;
  };
  // Empty `typed`: Cancel. `type`: the index of the type to choose first, or -1.
  DialogDriver(std::wstring typed, int type = -1) : typed_(std::move(typed)), type_(type) {
    // A thread timer callback gets no object, so the one live driver is reached through this
    // static; a second driver alive at once would replace it.
    active = this;
    // A windowless timer of this thread, every 20 ms, fires in whatever loop pumps the thread,
    // including the dialog's modal one.
    timer_ = SetTimer(nullptr, 0, 20, Tick);
  }
  ~DialogDriver() {
    KillTimer(nullptr, timer_);
    active = nullptr;
  }
  Seen seen;
  bool done = false;

 private:
  static inline DialogDriver* active = nullptr;
  static BOOL CALLBACK Find(HWND window, LPARAM found) {
    // Stops the enumeration at the first visible window of this thread with the dialog's title,
    // storing it through the LPARAM.
    if (IsWindowVisible(window) && TextOf(window) == L"Open image file") {
      *reinterpret_cast<HWND*>(found) = window;
      return FALSE;
    }
    return TRUE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    // done limits each driver to one dialog; ticks before the dialog is visible find nothing and
    // wait.
    if (active == nullptr || active->done) return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), Find, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    active->done = true;
    active->Play(dialog);
  }
  void Play(HWND dialog) {
    // The name field is the cmb13 combo box when present, otherwise the edt1 edit.
    HWND name = GetDlgItem(dialog, cmb13);
    if (name == nullptr) name = GetDlgItem(dialog, edt1);
    seen.name = TextOf(name);
    HWND types = GetDlgItem(dialog, cmb1);
    seen.type = TextOf(types);
    std::wstring folder(MAX_PATH, L'\0');
    const LRESULT length =
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder.data()));
    // The answer counts the terminator, so length minus one characters are kept; zero or a
    // negative failure leaves the folder empty.
    folder.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    seen.folder = folder;
    HWND readOnly = GetDlgItem(dialog, chx1);
    seen.readOnlyShown = readOnly != nullptr && IsWindowVisible(readOnly);
    if (type_ >= 0) {
      // CB_SETCURSEL alone notifies nobody, so the dialog is then sent the commands a person's
      // pick would send, which make it switch the filter.
      SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(type_), 0);
      // What the combo box tells its dialog when a person picks an entry.
      for (int notification : {CBN_SELCHANGE, CBN_SELENDOK}) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, static_cast<WORD>(notification)),
                     reinterpret_cast<LPARAM>(types));
      }
    }
    if (typed_.empty()) {
      // Posted so Play and the timer callback return before the dialog closes and Execute returns.
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    SetWindowTextW(name, typed_.c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }
  std::wstring typed_;
  int type_;
  UINT_PTR timer_;
};

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  // Text that is not UTF-8 becomes a marker no path equals, so the comparison fails visibly.
  return tonquil::WideFromUtf8(utf8, wide) ? wide : L"<not UTF-8>";
}

std::wstring Lower(std::wstring text) {
  // Windows file names ignore case, so paths are compared after lowering each character.
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

TEST_F(MainWindowWindows, OpenDialogRemembersAsAPersonGoesThrough) {
  namespace fs = std::filesystem;
  const fs::path workDir = fs::current_path();
  const fs::path pictures = fs::temp_directory_path() / L"tonquil-dialog-test" / L"my.pictures";
  fs::create_directories(pictures);
  const std::wstring first = (pictures / L"first.png").wstring();
  // A real file, so the dialog accepts the name as an existing one.
  std::ofstream(pictures / L"first.png") << "not really a picture";
  EXPECT_EQ(form_->OpenDialog1.Title(), L"Open image file");
  EXPECT_EQ(form_->OpenDialog1.Filter(),
            std::wstring(L"Image files\0*.png;*.jpg\0All files\0*.*\0", 38));
  form_->Show();

  std::string chosen;
  {
    DialogDriver driver(first);  // the first use: no name, the first type
    ASSERT_TRUE(form_->OpenDialog1.Execute(form_->Handle(), chosen));
    EXPECT_TRUE(driver.seen.name.empty());
    EXPECT_EQ(driver.seen.type, L"Image files");
    EXPECT_TRUE(driver.seen.readOnlyShown);
  }
  EXPECT_EQ(Lower(Wide(chosen)), Lower(first));
  // Running the dialog must leave the current directory as it was.
  EXPECT_EQ(fs::current_path(), workDir);
  {
    // The file chosen last is preset; a typed name that does not exist comes back as it is,
    // in the folder that the dialog shows, and the type chosen now is kept.
    DialogDriver driver(L"missing.jpg", 1);
    ASSERT_TRUE(form_->OpenDialog1.Execute(form_->Handle(), chosen));
    EXPECT_EQ(Lower(driver.seen.folder), Lower(pictures.wstring()));
    EXPECT_NE(Lower(driver.seen.name).find(L"first.png"), std::wstring::npos);
  }
  EXPECT_EQ(Lower(Wide(chosen)), Lower((pictures / L"missing.jpg").wstring()));
  // The dialog picked combo index 1, counted from 0; FilterIndex counts from 1, so 2.
  EXPECT_EQ(form_->OpenDialog1.FilterIndex(), 2u);
  {
    DialogDriver driver(L"");  // cancel
    EXPECT_FALSE(form_->OpenDialog1.Execute(form_->Handle(), chosen));
    // The type chosen in the previous run, All files, is where this one opens.
    EXPECT_EQ(driver.seen.type, L"All files");
  }
  {
    DialogDriver driver(L"");  // after a cancel: the same folder, an empty name
    EXPECT_FALSE(form_->OpenDialog1.Execute(form_->Handle(), chosen));
    EXPECT_TRUE(driver.seen.name.empty());
    EXPECT_EQ(Lower(driver.seen.folder), Lower(pictures.wstring()));
  }
  EXPECT_EQ(fs::current_path(), workDir);
  // Removes the whole tonquil-dialog-test folder, not only the pictures folder.
  fs::remove_all(pictures.parent_path());
}

TEST_F(MainWindowWindows, OpenClickWithAFileThatDoesNotLoad) {
  form_->Show();
  ImageLoaded = false;
  // Both drivers run at once: the dialog driver answers only the titled open dialog, the box
  // driver the error box that follows, dismissed with Enter.
  WindowsBoxDriver boxes;
  boxes.Then(PressKey(VK_RETURN));
  // A path on a drive that does not exist, so loading fails after the dialog returns it.
  DialogDriver driver(L"Z:\\no\\such\\picture.png");
  form_->OpenClick();
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, "Unsupported image format");
  EXPECT_FALSE(ImageLoaded);
  EXPECT_EQ(boxes.Unexpected(), 0);
}

// 576 MB of pixels held at once, by the 32-bit program too.
TEST_F(MainWindowWindows, OpenClickLoadsA12000By12000Jpeg) {
  // 12000 by 12000 pixels at 4 bytes each is the 576,000,000 bytes of the comment above.
  constexpr int kSide = 12000;
  const tonquil::test::ScratchDir scratch;
  const std::filesystem::path file =
      std::filesystem::path(scratch.Path("large.jpg")).make_preferred();
  // Black above the middle row, white below.
  ASSERT_NO_FATAL_FAILURE(tonquil::test::WriteGrayJpeg(
      file, kSide, [](int row) { return static_cast<std::uint8_t>(row < kSide / 2 ? 0 : 255); }));
  form_->Show();
  ImageLoaded = false;
  WindowsBoxDriver boxes;
  DialogDriver driver(file.wstring());
  form_->OpenClick();
  EXPECT_TRUE(driver.done);
  EXPECT_TRUE(boxes.Seen().empty()) << boxes.Seen()[0].text;
  EXPECT_EQ(boxes.Unexpected(), 0);
  EXPECT_TRUE(ImageLoaded);
  ImageControl::Picture& held = form_->Image1->Held();
  ASSERT_FALSE(held.IsNull());
  EXPECT_EQ(held.width, kSide);
  EXPECT_EQ(held.height, kSide);
  // Both halves, down to the last row, as the file has them.
  const auto gray = [&](int x, int y) { return static_cast<int>(held.Row(y)[x] & 0xff); };
  // A tolerance of 2 allows for JPEG rounding; rows kSide/2-1 and kSide/2 are the two sides of the
  // boundary.
  EXPECT_LE(gray(0, 0), 2);
  EXPECT_LE(gray(kSide - 1, kSide / 2 - 1), 2);
  EXPECT_GE(gray(0, kSide / 2), 253);
  EXPECT_GE(gray(kSide - 1, kSide - 1), 253);
  // The top byte of each held pixel is alpha, fully opaque.
  EXPECT_EQ(held.Row(kSide - 1)[kSide - 1] >> 24, 0xffu);
  // And the window shows its top-left corner.
  UpdateWindow(form_->Handle());
  // (199, 199) lies in the black top half, since the control shows only the picture's top-left 200
  // by 200.
  EXPECT_LE(GetGValue(Shown(form_->Image1->Handle(), 199, 199)), 2);
}

}  // namespace
