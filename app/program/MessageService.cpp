/*
 * Puts questions and messages to the operator in two ways: as Qt boxes with Korean button texts,
 * or from a queue of prepared answers with a record of each box. In the scripted form a question
 * takes its answer first, then stores the box with that answer and tells the observer.
 */
#include "MessageService.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace mixyard {

namespace {

QMessageBox::Icon toQt(MessageService::Icon icon)
{
    // Without a default label a compiler can warn when a new Icon has no case here.
    switch (icon) {
    case MessageService::Icon::Information:
        return QMessageBox::Information;
    case MessageService::Icon::Question:
        return QMessageBox::Question;
    case MessageService::Icon::Exclamation:
        return QMessageBox::Warning;
    case MessageService::Icon::Critical:
        return QMessageBox::Critical;
    case MessageService::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageService::Button MessageBoxService::askYesNo(const QString& title, const QString& text, Icon icon,
                                                   Button defaultButton)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8(texts::message::yes));
    box.button(QMessageBox::No)->setText(QString::fromUtf8(texts::message::no));
    box.setDefaultButton(defaultButton == Button::No ? QMessageBox::No : QMessageBox::Yes);
    // Anything but Yes counts as No, so closing the box is not taken as consent.
    return box.exec() == QMessageBox::Yes ? Button::Yes : Button::No;
}

MessageService::Button MessageBoxService::askYesNoCancel(const QString& title, const QString& text, Icon icon,
                                                         Button defaultButton)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8(texts::message::yes));
    box.button(QMessageBox::No)->setText(QString::fromUtf8(texts::message::no));
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8(texts::message::cancel));
    box.setDefaultButton(defaultButton == Button::No       ? QMessageBox::No
                         : defaultButton == Button::Cancel ? QMessageBox::Cancel
                                                           : QMessageBox::Yes);
    // Escape and the window's close button give Cancel, not No, so leaving the box is not mistaken
    // for a decision.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Button::Yes;
    case QMessageBox::No:
        return Button::No;
    default:
        return Button::Cancel;
    }
}

void MessageBoxService::inform(const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent_);
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8(texts::message::ok));
    box.exec();
}

MessageService::Button ScriptedMessages::nextAnswer()
{
    // Answers are used in the order they were set. With one Yes queued and a fallback of No, the
    // first question gets Yes and the second No.
    if (answers_.empty())
        return fallback_;
    const Button answer = answers_.front();
    answers_.pop_front();
    return answer;
}

MessageService::Button ScriptedMessages::askYesNo(const QString& title, const QString& text, Icon icon,
                                                  Button defaultButton)
{
    const Button answer = nextAnswer();
    // The answer is already taken here, so one that the observer sets now serves the next
    // question, not this one.
    record({title, text, icon, {Button::Yes, Button::No}, defaultButton, answer});
    return answer;
}

MessageService::Button ScriptedMessages::askYesNoCancel(const QString& title, const QString& text, Icon icon,
                                                        Button defaultButton)
{
    const Button answer = nextAnswer();
    record({title, text, icon, {Button::Yes, Button::No, Button::Cancel}, defaultButton, answer});
    return answer;
}

void ScriptedMessages::inform(const QString& title, const QString& text, Icon icon)
{
    // A message takes nothing from the queue; the answers stay for the questions.
    record({title, text, icon, {Button::Ok}, Button::Ok, Button::Ok});
}

void ScriptedMessages::record(Shown shown)
{
    // Stored before the observer runs, so that last() already gives this box. The reference passed
    // on may dangle once another box is recorded, since the vector can move its elements.
    shown_.push_back(std::move(shown));
    if (observer_)
        observer_(shown_.back());
}

} // namespace mixyard
