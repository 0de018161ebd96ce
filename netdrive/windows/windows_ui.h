// The connector's user interface on Windows: OK message boxes and the login dialog
// frmConnection from the resource script.
#pragma once

#include "connector.h"
#include "recorder.h"

#include <windows.h>

namespace sharemount::windows {

// MB_OK and nothing else: one button, no icon.
inline constexpr UINT messageBoxStyle = MB_OK;

// Dialog windows that still exist: their window procedure lives in this module.
long liveDialogCount();

class WindowsUserInterface final : public UserInterface {
public:
    // `resources` holds the dialog template. Without a recorder the message boxes wait for OK
    // and the dialog is modal: showLoginDialog returns once the dialog is hidden again. With
    // one, both are written down and nothing waits; the dialog stays shown so that a test can
    // type into it and press its buttons.
    WindowsUserInterface(HINSTANCE resources, Recorder* recorder);
    ~WindowsUserInterface() override;
    WindowsUserInterface(const WindowsUserInterface&) = delete;
    WindowsUserInterface& operator=(const WindowsUserInterface&) = delete;

    // The connector whose dialog model the window mirrors and whose buttons it presses.
    void bind(Connector& connector) { connector_ = &connector; }

    void showMessage(const std::string& text) override;
    void showLoginDialog(LoginBox box) override;
    void hideLoginDialog() override;

    HWND dialogWindow() const { return dialog_; }
    // Forgets the window without destroying it, for a thread that is ending.
    void releaseWindow();

private:
    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool createDialog();
    void selectBox(LoginBox box);
    void takeTexts();
    void runUntilHidden();
    void recordDialog(LoginBox box);

    HINSTANCE resources_;
    Recorder* recorder_;
    Connector* connector_ = nullptr;
    HWND dialog_ = nullptr;
};

}  // namespace sharemount::windows
