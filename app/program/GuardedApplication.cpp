/*
 * Loads Qt's Korean translation at start-up and wraps event delivery, so that an exception leaving
 * an event handler is shown in the error box. The error handler has to be set before events can
 * fail: until then such an exception ends the process.
 */
#include "GuardedApplication.h"

#include "ErrorHandler.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaEnum>
#include <QTranslator>

#include <cstdio>
#include <exception>

namespace mixyard {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The distribution's translation of Qt's own texts. Without it the message boxes still speak
    // Korean (their buttons carry their own texts); the rest of Qt's texts stay English.
    auto* qtTexts = new QTranslator(this);
    // The translator is installed only if it loaded, and the flag is true only when both
    // succeeded.
    koreanQtTexts_ = qtTexts->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"),
                                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                     installTranslator(qtTexts);
    if (!koreanQtTexts_)
        std::fputs("mixyard: Qt's Korean translation (qtbase_ko.qm) is not installed\n", stderr);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // valueToKey gives null for a type the enum does not name, such as one registered at run
        // time; the number is shown instead.
        const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        const QString statement =
            QString::fromUtf8("%2의 %1 이벤트 처리")
                .arg(type ? QString::fromLatin1(type) : QString::number(event->type()),
                     receiver->objectName().isEmpty() ? QString::fromLatin1(receiver->metaObject()->className())
                                                      : receiver->objectName());
        if (handler_) {
            handler_->handleCurrentException(statement);
        } else {
            std::fputs("mixyard: an error left an event handler before the error handler was installed\n", stderr);
            std::terminate();
        }
        // Reached when the operator chose to go on; the event then counts as not handled.
        return false;
    }
}

} // namespace mixyard
