#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace mixyard {

namespace texts::message {
// The buttons of every box, whether or not Qt's own Korean texts are installed.
inline constexpr char yes[] = "예";
inline constexpr char no[] = "아니오";
inline constexpr char ok[] = "확인";
inline constexpr char cancel[] = "취소";
} // namespace texts::message

// The questions and messages the program puts to the operator. Every box of the program goes
// through this interface, so that a test can answer the questions and read every text shown.
class MessageService {
public:
    enum class Icon { None, Information, Question, Exclamation, Critical };
    enum class Button { Ok, Yes, No, Cancel };

    virtual ~MessageService() = default;

    // A question with the buttons Yes and No; returns the button pressed.
    virtual Button askYesNo(const QString& title, const QString& text, Icon icon, Button defaultButton) = 0;
    // A question with the buttons Yes, No and Cancel; returns the button pressed.
    virtual Button askYesNoCancel(const QString& title, const QString& text, Icon icon, Button defaultButton) = 0;
    // A message with an OK button.
    virtual void inform(const QString& title, const QString& text, Icon icon = Icon::None) = 0;
};

// The boxes on screen (QMessageBox), modal to the active window, with Korean buttons.
class MessageBoxService : public MessageService {
public:
    explicit MessageBoxService(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    Button askYesNo(const QString& title, const QString& text, Icon icon, Button defaultButton) override;
    Button askYesNoCancel(const QString& title, const QString& text, Icon icon, Button defaultButton) override;
    void inform(const QString& title, const QString& text, Icon icon = Icon::None) override;

private:
    QWidget* parent_;
};

// Answers the questions from a script and records every box it was shown: for the tests, and
// for the program's test-only option that answers the error box by itself.
class ScriptedMessages : public MessageService {
public:
    struct Shown {
        QString title;
        QString text;
        Icon icon = Icon::None;
        std::vector<Button> buttons;
        Button defaultButton = Button::Ok;
        Button answer = Button::Ok;
    };

    // `fallback` answers a question when no scripted answer is left.
    explicit ScriptedMessages(Button fallback = Button::No) : fallback_(fallback) {}

    void setNextAnswer(Button answer) { answers_.push_back(answer); }
    // Called with every box as it is shown.
    void setObserver(std::function<void(const Shown&)> observer) { observer_ = std::move(observer); }

    const std::vector<Shown>& shown() const { return shown_; }
    const Shown& last() const { return shown_.back(); }

    Button askYesNo(const QString& title, const QString& text, Icon icon, Button defaultButton) override;
    Button askYesNoCancel(const QString& title, const QString& text, Icon icon, Button defaultButton) override;
    void inform(const QString& title, const QString& text, Icon icon = Icon::None) override;

private:
    Button nextAnswer();
    void record(Shown shown);

    Button fallback_;
    std::deque<Button> answers_;
    std::vector<Shown> shown_;
    std::function<void(const Shown&)> observer_;
};

} // namespace mixyard
