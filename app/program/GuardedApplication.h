#pragma once

#include <QApplication>

namespace mixyard {

class ErrorHandler;

// The application object. Event handlers catch their own failures and hand them to the error
// handler; this is the last net for an exception that still leaves a handler: it goes to the
// same error handler instead of ending the program unasked. It also loads Qt's own Korean
// texts (the standard buttons, the line edits' context menus, the dialogs).
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    void setErrorHandler(ErrorHandler* handler) { handler_ = handler; }
    ErrorHandler* errorHandler() const { return handler_; }

    bool notify(QObject* receiver, QEvent* event) override;

    // Whether Qt's Korean translation was found and installed.
    bool hasKoreanQtTexts() const { return koreanQtTexts_; }

private:
    bool koreanQtTexts_ = false;
    ErrorHandler* handler_ = nullptr;
};

} // namespace mixyard
