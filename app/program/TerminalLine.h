#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace mixyard {

// One line of a command that runs without a window, "mixyard: " first, on `to` at once.
inline void sayOnTerminal(std::FILE* to, const QString& text)
{
    const QByteArray bytes = (QStringLiteral("mixyard: ") + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to);
}

} // namespace mixyard
