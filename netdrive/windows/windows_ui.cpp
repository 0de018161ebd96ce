/*
 * Shows the connector's messages and login dialog with Win32 windows, or writes them to the
 * recorder when there is one. The dialog is created on first use, then hidden and shown again, so
 * one window serves later calls. Button presses come in through dialogProc, which copies the typed
 * texts into the connector's dialog model and then calls the connector. That call can lead back
 * into showMessage, showLoginDialog or hideLoginDialog while runUntilHidden is still waiting
 * further up. bind must be called before the buttons have an effect.
 */
#include "windows_ui.h"

#include "resource.h"
#include "text_codec.h"

#include <atomic>

namespace sharemount::windows {
namespace {

// Counted up in createDialog and down on WM_NCDESTROY, so it also follows windows that
// releaseWindow has let go.
std::atomic<long> dialogsAlive{0};

int boxId(LoginBox box) { return box == LoginBox::password ? IDC_PASSWORD : IDC_USER_NAME; }

const char* boxName(LoginBox box) { return box == LoginBox::password ? "password" : "user name"; }

std::string windowText(HWND window) {
    // The length excludes the terminator, hence the extra character: "abc" needs 4, and the resize
    // below cuts it back to the 3 copied.
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied));
    return narrow(text);
}

}  // namespace

long liveDialogCount() { return dialogsAlive.load(); }

WindowsUserInterface::WindowsUserInterface(HINSTANCE resources, Recorder* recorder)
    : resources_(resources), recorder_(recorder) {}

WindowsUserInterface::~WindowsUserInterface() {
    // WM_NCDESTROY arrives during this call, while the object still exists, and lets dialogProc
    // clear dialog_.
    if (dialog_ != nullptr) DestroyWindow(dialog_);
}

void WindowsUserInterface::releaseWindow() {
    // With the pointer cleared, dialogProc no longer reaches this object, but WM_NCDESTROY still
    // lowers dialogsAlive.
    if (dialog_ != nullptr) SetWindowLongPtrW(dialog_, DWLP_USER, 0);
    dialog_ = nullptr;
}

void WindowsUserInterface::showMessage(const std::string& text) {
    // Over an open dialog the box belongs to it, so that the dialog cannot be pressed again
    // while the box waits for OK.
    const HWND owner = dialog_ != nullptr && IsWindowVisible(dialog_) ? dialog_ : nullptr;
    if (recorder_ != nullptr) {
        recorder_->record("message.caption", libraryTitle);
        recorder_->record("message.style", messageBoxStyle == MB_OK ? "ok only, no icon" : "other");
        recorder_->record("message.owner", owner != nullptr ? "login dialog" : "none");
        recorder_->record("message.text", text);
        return;
    }
    const std::wstring caption = widen(libraryTitle);
    MessageBoxW(owner, widen(text).c_str(), caption.c_str(), messageBoxStyle);
}

void WindowsUserInterface::showLoginDialog(LoginBox box) {
    if (dialog_ == nullptr && !createDialog()) {
        showMessage("로그인 창을 만들 수 없습니다.");
        return;
    }
    // Read before ShowWindow, because it decides whether this call has to wait. A template with
    // WS_VISIBLE would make a new dialog look already shown, and the call would return at once.
    const bool wasVisible = IsWindowVisible(dialog_) != FALSE;
    if (!wasVisible) {
        ShowWindow(dialog_, SW_SHOW);
        SetForegroundWindow(dialog_);
    }
    selectBox(box);
    if (recorder_ != nullptr) {
        recordDialog(box);
        return;
    }
    // Already shown: the loop that waits for it is further up this same call chain.
    if (!wasVisible) runUntilHidden();
}

void WindowsUserInterface::hideLoginDialog() {
    // Hiding is also what ends the loop in runUntilHidden.
    if (dialog_ != nullptr) ShowWindow(dialog_, SW_HIDE);
    if (recorder_ != nullptr) recorder_->record("dialog.hidden", "");
}

bool WindowsUserInterface::createDialog() {
    dialog_ = CreateDialogParamW(resources_, MAKEINTRESOURCEW(IDD_FRM_CONNECTION), nullptr, dialogProc,
                                 reinterpret_cast<LPARAM>(this));
    if (dialog_ == nullptr) return false;
    ++dialogsAlive;
    return true;
}

void WindowsUserInterface::selectBox(LoginBox box) {
    HWND edit = GetDlgItem(dialog_, boxId(box));
    // The dialog manager moves the focus and selects an edit box's whole text.
    SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

void WindowsUserInterface::takeTexts() {
    if (connector_ == nullptr) return;
    connector_->dialog().setText(LoginBox::userName, windowText(GetDlgItem(dialog_, IDC_USER_NAME)));

    // The password is read here rather than through windowText so that the wide copy can be wiped
    // as well as the UTF-8 one.
    HWND passwordBox = GetDlgItem(dialog_, IDC_PASSWORD);
    const int length = GetWindowTextLengthW(passwordBox);
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    wide.resize(static_cast<std::size_t>(GetWindowTextW(passwordBox, wide.data(), length + 1)));
    std::string password = narrow(wide);
    wipe(wide);
    connector_->dialog().setText(LoginBox::password, password);
    sharemount::wipe(password);
}

void WindowsUserInterface::runUntilHidden() {
    // The caller may have no message loop of its own (a script host), so the dialog brings
    // one and the call waits here until "연 결" succeeded or "취 소" was pressed.
    HWND dialog = dialog_;
    MSG message;
    // Waits on a copy of the handle, since dialog_ becomes null when the window is destroyed.
    while (IsWindow(dialog) && IsWindowVisible(dialog)) {
        // No window filter, so the thread's other windows stay responsive meanwhile.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // leave it for the caller's loop
            break;
        }
        if (got == -1) break;
        // IsDialogMessageW handles Tab, Enter and Escape and dispatches what it takes, so such a
        // message must not be dispatched again.
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void WindowsUserInterface::recordDialog(LoginBox box) {
    recorder_->record("dialog.shown", boxName(box));
    recorder_->record("dialog.caption", windowText(dialog_));
    for (int id : {IDC_USER_LABEL, IDC_PASSWORD_LABEL, IDC_CONNECT, IDC_CANCEL})
        recorder_->record("dialog.control." + std::to_string(id), windowText(GetDlgItem(dialog_, id)));

    HWND passwordBox = GetDlgItem(dialog_, IDC_PASSWORD);
    const LONG_PTR style = GetWindowLongPtrW(passwordBox, GWL_STYLE);
    recorder_->record("dialog.password.masked", (style & ES_PASSWORD) != 0 ? "yes" : "no");
    const wchar_t mask = static_cast<wchar_t>(SendMessageW(passwordBox, EM_GETPASSWORDCHAR, 0, 0));
    recorder_->record("dialog.password.char", narrow(std::wstring(1, mask)));

    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
    if (handle != nullptr && GetObjectW(handle, sizeof font, &font) != 0)
        recorder_->record("dialog.font", narrow(font.lfFaceName));
    else
        recorder_->record("dialog.font", "");

    // GetFocus sees only windows attached to the calling thread's input queue, so this must run on
    // the dialog's thread.
    const HWND focused = GetFocus();
    const char* focusName = focused == passwordBox                             ? "password"
                            : focused == GetDlgItem(dialog_, IDC_USER_NAME) ? "user name"
                                                                            : "other";
    recorder_->record("dialog.focus", focusName);
    HWND edit = GetDlgItem(dialog_, boxId(box));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const auto length = static_cast<DWORD>(GetWindowTextLengthW(edit));
    // EM_GETSEL gives 0 and 3 for a fully selected "abc"; an empty box gives 0 and 0 and counts as
    // whole text.
    recorder_->record("dialog.selection", start == 0 && end == length ? "whole text" : "part");
}

INT_PTR CALLBACK WindowsUserInterface::dialogProc(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG and after releaseWindow.
    auto* self = reinterpret_cast<WindowsUserInterface*>(GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        SendDlgItemMessageW(window, IDC_PASSWORD, EM_SETPASSWORDCHAR, L'*', 0);
        return TRUE;
    case WM_COMMAND:
        if (self == nullptr || self->connector_ == nullptr || HIWORD(wParam) != BN_CLICKED) break;
        if (LOWORD(wParam) == IDC_CONNECT) {
            // The model has to hold the typed texts before the connector acts on them.
            self->takeTexts();
            self->connector_->connectPressed();
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_CANCEL) {
            self->takeTexts();
            self->connector_->cancelPressed();
            return TRUE;
        }
        break;
    case WM_NCDESTROY:
        --dialogsAlive;
        if (self != nullptr && self->dialog_ == window) self->dialog_ = nullptr;
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace sharemount::windows
