#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>

// The text of a PDF file as pdftotext reads it (-layout keeps the line order of the page), or an
// empty text when the file is missing or not a complete PDF yet. The PDF's spaces may come out
// as U+0001; they are made spaces again.
inline QString pdfText(const std::filesystem::path& pdf, bool layout = true)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << QString::fromStdString(pdf.string()) << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.replace(QChar(0x0001), QLatin1Char(' '));
    return text;
}
