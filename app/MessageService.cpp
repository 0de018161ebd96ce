/*
 * Puts questions and notices to the operator in modal Qt message boxes, or answers them from a
 * prepared queue without showing anything. Both ways take the same arguments and return the same
 * button values. The scripted way records each message together with its answer and then calls the
 * observer, if one is set.
 */
#include "MessageService.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace mixyard {

namespace {

QMessageBox::Icon toQt(MessageService::Icon icon)
{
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
    // Escape counts as No, since Qt takes the single button with the No role as the escape button.
    return box.exec() == QMessageBox::Yes ? Button::Yes : Button::No;
}

void MessageBoxService::inform(const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent_);
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8(texts::message::ok));
    box.exec();
}

MessageService::Button ScriptedMessages::askYesNo(const QString& title, const QString& text, Icon icon,
                                                  Button defaultButton)
{
    // Prepared answers are used up in order, then fallback_ serves: with No queued and Yes as the
    // fallback, two questions get No, then Yes.
    Button answer = fallback_;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // The answer has left the queue before the observer runs, so a question asked from the
    // observer gets the next one.
    record({title, text, icon, {Button::Yes, Button::No}, defaultButton, answer});
    return answer;
}

void ScriptedMessages::inform(const QString& title, const QString& text, Icon icon)
{
    record({title, text, icon, {Button::Ok}, Button::Ok, Button::Ok});
}

void ScriptedMessages::record(Shown shown)
{
    shown_.push_back(std::move(shown));
    if (observer_)
        observer_(shown_.back());
}

} // namespace mixyard
