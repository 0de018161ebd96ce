/*
 * Writes each output as a PDF and then records it; printer and preview output get a made-up
 * numbered name, while PDF output keeps its own path.
 */
#include "PdfLayoutPrinter.h"

#include "program/ErrorHandler.h"
#include "PrintTexts.h"

namespace mixyard::print {

PdfLayoutPrinter::PdfLayoutPrinter(LayoutStore store, std::filesystem::path folder)
    : StoredLayoutPrinter(std::move(store)), folder_(std::move(folder))
{
}

void PdfLayoutPrinter::put(const QString& layoutName, const Layout& layout, const PrintData& data, const Output& output)
{
    if (output.kind == Output::Kind::Printer && noPrinter_)
        throw ProgramError(QString::fromUtf8(texts::print::noDefaultPrinter).arg(layoutName).toStdString(), "인쇄");
    std::filesystem::path file = output.pdf;
    if (output.kind != Output::Kind::Pdf) {
        const char* kind = output.kind == Output::Kind::Printer ? "printer" : "preview";
        // The number counts all recorded outputs, PDF ones too: a first print of SONG10 becomes
        // 001-SONG10-printer.pdf.
        file = folder_ / QStringLiteral("%1-%2-%3.pdf")
                             .arg(printed_.size() + 1, 3, 10, QLatin1Char('0'))
                             .arg(layoutName, QString::fromLatin1(kind))
                             .toStdString();
    }
    writePdf(layout, layoutName, data, file);
    // Recorded only once writePdf() has returned, so a failed output is not listed and its number
    // is used again.
    printed_.push_back({layoutName, output.kind, file});
}

} // namespace mixyard::print
