#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>

// The text of a PDF file as pdftotext reads it (-layout keeps the line order of the page), or an
// empty text when the file is missing or not a complete PDF yet. The text is as pdftotext gives
// it: nothing is normalised, so a blank that reads back as anything but a space shows.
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
    return QString::fromUtf8(p.readAllStandardOutput());
}
