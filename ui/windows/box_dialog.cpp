#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/box_content.h"
#include "ui/windows/box_dialog.h"

// A dialog of our own rather than MessageBoxW: a message box with Yes and No but no Cancel
// ignores Escape and has no working close box, and the question box needs both.

namespace tonquil {
namespace {

// Not WideFromUtf8, which refuses a text that is not whole UTF-8: a box shows such a byte as
// U+FFFD rather than losing its text.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Static controls break lines at CR LF; a lone carriage return (or line feed) becomes one.
std::wstring WithLineBreaks(const std::wstring& text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      out += L"\r\n";
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

LPCWSTR SystemIconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return IDI_INFORMATION;
    case BoxIcon::Question:
      return IDI_QUESTION;
    case BoxIcon::Error:
      break;
  }
  return IDI_ERROR;
}

// Everything that needs memory is made before the box starts, so that nothing can throw
// inside the system's callbacks.
struct BoxState {
  const BoxContent& content;
  int answer;
  std::wstring caption;
  std::wstring text;
  std::vector<std::wstring> labels;
  HFONT font = nullptr;
  std::vector<HWND> disabled;  // the program's windows, disabled while the box is up
};

void EnableDisabled(BoxState& state) {
  for (HWND window : state.disabled) EnableWindow(window, TRUE);
  state.disabled.clear();
}

void Choose(HWND box, BoxState& state, int answer) {
  state.answer = answer;
  // Before the box goes, so that the system activates the program's window again.
  EnableDisabled(state);
  EndDialog(box, 1);
}

HWND AddControl(HWND box, LPCWSTR className, const std::wstring& text, DWORD style, int id,
                RECT rect, HFONT font) {
  HWND control = CreateWindowExW(
      0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
      rect.right - rect.left, rect.bottom - rect.top, box,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

// Lays the box out in pixels from the message font: the icon top left, the text beside it,
// the buttons centred in a row below; then centres the frame on the primary screen.
void Build(HWND box, const BoxState& state) {
  const BoxContent& content = state.content;
  const std::wstring& text = state.text;
  const std::vector<std::wstring>& labels = state.labels;
  HFONT font =
      state.font != nullptr ? state.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);

  // Dialog units from the font, as the dialog manager reckons them.
  HDC dc = GetDC(box);
  HGDIOBJ oldFont = SelectObject(dc, font);
  TEXTMETRICW fontMetrics{};
  GetTextMetricsW(dc, &fontMetrics);
  const int unitX = std::max<int>(fontMetrics.tmAveCharWidth, 1);
  const int unitY = std::max<int>(fontMetrics.tmHeight, 1);
  const auto dluX = [unitX](int units) { return MulDiv(units, unitX, 4); };
  const auto dluY = [unitY](int units) { return MulDiv(units, unitY, 8); };

  RECT textRect{0, 0, std::max(screenWidth / 2, dluX(160)), 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  int buttonWidth = dluX(50);
  for (const std::wstring& label : labels) {
    RECT labelRect{};
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &labelRect,
              DT_CALCRECT | DT_SINGLELINE);
    buttonWidth = std::max<int>(buttonWidth, labelRect.right + dluX(12));
  }
  SelectObject(dc, oldFont);
  ReleaseDC(box, dc);

  const int margin = dluX(7);
  const int gap = dluX(4);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  const int buttonHeight = dluY(14);
  const int buttonCount = static_cast<int>(labels.size());
  const int rowWidth = buttonCount * buttonWidth + std::max(buttonCount - 1, 0) * gap;
  const int bodyHeight = std::max<int>(iconHeight, textRect.bottom);
  const int clientWidth =
      std::max<int>(margin + iconWidth + 2 * gap + textRect.right + margin, 2 * margin + rowWidth);
  const int clientHeight = margin + bodyHeight + 2 * margin + buttonHeight + margin;

  HWND iconControl = AddControl(box, L"STATIC", L"", SS_ICON, kBoxIconId,
                                {margin, margin, margin + iconWidth, margin + iconHeight}, font);
  SendMessageW(iconControl, STM_SETICON,
               reinterpret_cast<WPARAM>(LoadIconW(nullptr, SystemIconOf(content.icon))), 0);
  const int textLeft = margin + iconWidth + 2 * gap;
  const int textTop = margin + (bodyHeight - textRect.bottom) / 2;
  AddControl(box, L"STATIC", text, SS_LEFT | SS_NOPREFIX, kBoxTextId,
             {textLeft, textTop, textLeft + textRect.right, textTop + textRect.bottom}, font);

  int buttonLeft = (clientWidth - rowWidth) / 2;
  const int buttonTop = clientHeight - margin - buttonHeight;
  for (int i = 0; i < buttonCount; ++i) {
    const bool isDefault = i == content.defaultButton;
    AddControl(box, L"BUTTON", labels[static_cast<std::size_t>(i)],
               WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (isDefault ? BS_DEFPUSHBUTTON : 0),
               kBoxFirstButtonId + i,
               {buttonLeft, buttonTop, buttonLeft + buttonWidth, buttonTop + buttonHeight}, font);
    buttonLeft += buttonWidth + gap;
  }

  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)));
  const int frameWidth = frame.right - frame.left;
  const int frameHeight = frame.bottom - frame.top;
  SetWindowPos(box, nullptr, (screenWidth - frameWidth) / 2, (screenHeight - frameHeight) / 2,
               frameWidth, frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextW(box, state.caption.c_str());

  if (content.defaultButton >= 0 && content.defaultButton < buttonCount) {
    SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(kBoxFirstButtonId + content.defaultButton),
                 0);
    SetFocus(GetDlgItem(box, kBoxFirstButtonId + content.defaultButton));
  }
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtrW(box, DWLP_USER));
  if (state == nullptr && message != WM_INITDIALOG) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(box, DWLP_USER, lParam);
      Build(box, *reinterpret_cast<BoxState*>(lParam));
      return FALSE;  // the focus is set already
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int count = static_cast<int>(state->labels.size());
      if (id >= kBoxFirstButtonId && id < kBoxFirstButtonId + count &&
          HIWORD(wParam) == BN_CLICKED) {
        Choose(box, *state, id - kBoxFirstButtonId);
        return TRUE;
      }
      // The dialog manager's answer to Escape (no button of ours has this id).
      if (id == IDCANCEL) {
        Choose(box, *state, state->content.escapeAnswer);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      // The close box, the system menu's Close and Alt+F4: left alone, the dialog manager would
      // turn this into IDCANCEL, the answer of Escape.
      Choose(box, *state, state->content.closeAnswer);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM lParam) {
  if (IsWindowVisible(window) && IsWindowEnabled(window)) {
    try {
      reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
    } catch (...) {
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

int RunBox(const BoxContent& content) {
  BoxState state{content,
                 content.closeAnswer,
                 Wide(content.caption),
                 WithLineBreaks(Wide(content.text)),
                 {},
                 nullptr,
                 {}};
  for (const std::string& label : content.buttons) state.labels.push_back(Wide(label));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    state.font = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // Modal for the whole program, like a task-modal message box: every window of this thread
  // waits, and the active one owns the box so that the box stays above it.
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabledWindow,
                    reinterpret_cast<LPARAM>(&state.disabled));
  HWND owner = GetActiveWindow();
  if (std::find(state.disabled.begin(), state.disabled.end(), owner) == state.disabled.end()) {
    owner = state.disabled.empty() ? nullptr : state.disabled.front();
  }
  for (HWND window : state.disabled) EnableWindow(window, FALSE);

  // An empty template: the controls are made and placed in pixels when the box starts.
  struct alignas(DWORD) {
    DLGTEMPLATE header;
    WORD menu, windowClass, title;
  } dialogTemplate{};
  dialogTemplate.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

  if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate.header, owner, BoxProc,
                              reinterpret_cast<LPARAM>(&state)) <= 0) {
    state.answer = content.closeAnswer;
  }
  EnableDisabled(state);
  if (state.font != nullptr) DeleteObject(state.font);
  return state.answer;
}

}  // namespace tonquil
