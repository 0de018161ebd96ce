/*
 * Catches an exception that leaves an event handler at the point of delivery and gives it to the
 * error handler, described by event and receiver, so that it does not travel through Qt's event
 * loop.
 */
#include "GuardedApplication.h"

#include "ErrorHandler.h"

#include <QEvent>
#include <QMetaEnum>

#include <cstdio>
#include <exception>

namespace mixyard {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The key is null for a type without an enumerator; type 1001, for example, is then named
        // by its number.
        const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        const QString statement =
            QStringLiteral("%1 event to %2")
                .arg(type ? QString::fromLatin1(type) : QString::number(event->type()),
                     receiver->objectName().isEmpty() ? QString::fromLatin1(receiver->metaObject()->className())
                                                      : receiver->objectName());
        if (handler_) {
            // This has to run inside the catch block, while the exception is still the current
            // one.
            handler_->handleCurrentException(statement);
        } else {
            std::fputs("mixyard: an error left an event handler before the error handler was installed\n", stderr);
            std::terminate();
        }
        return false;
    }
}

} // namespace mixyard
