/*
 * Loads a stored layout, completes the data with the plant's identity and the print time, and
 * sends both to a PDF file, the default printer or a preview. StoredLayoutPrinter::print does the
 * loading and completing, then put picks the way out. Each way draws through a LayoutRenderer,
 * which checks the names and splits the pages when it is built, before a device is opened. The
 * renderer keeps references to the layout and data, so both must live until the drawing is done.
 */
#include "LayoutPrinter.h"

#include "program/ErrorHandler.h"
#include "LayoutRenderer.h"
#include "PdfTextLayer.h"
#include "PlantIdentity.h"
#include "PrintTexts.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace mixyard::print {

namespace t = texts::print;

void writePdf(const Layout& layout, const QString& layoutName, const PrintData& data, const std::filesystem::path& file)
{
    // Built first, so that a field the data lacks throws before the target file is opened and
    // truncated.
    const LayoutRenderer renderer(layout, layoutName, data);
    const QString path = QString::fromStdString(file.string());
    const auto failed = [&] { return ProgramError(QString::fromUtf8(t::pdfFailed).arg(path).toStdString(), "PDF 인쇄"); };
    QByteArray pdf;
    {
        // The scope destroys the writer and then the buffer, so that pdf holds the finished
        // document when it is read below.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("mixyard"));
        writer.setTitle(layoutName);
        writer.setPageLayout(LayoutRenderer::pageLayout(layout.page));
        QPainter painter;
        if (!painter.begin(&writer))
            throw failed();
        renderer.render(writer, painter);
        painter.end();
    }
    if (pdf.isEmpty())
        throw failed();
    mendBlanks(pdf);
    QFile out(path);
    // A short write counts as a failure, and flush brings out errors of buffered bytes while they
    // can still be thrown.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(pdf) != pdf.size() || !out.flush())
        throw failed();
}

PrintData printedData(const LayoutStore& store, PrintData data)
{
    // Replaces whatever identity the caller gave; data is a copy, so the caller's own stays as it
    // was.
    data.identity = PlantIdentityFile(store.folder().parent_path()).read().values();
    const QString printedAt = QString::fromLatin1(printedAtValue);
    if (!data.values.contains(printedAt))
        data.values.insert(printedAt, QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    return data;
}

void StoredLayoutPrinter::print(const QString& layoutName, const PrintData& data, const Output& output)
{
    const Layout layout = store_.load(layoutName);
    put(layoutName, layout, printedData(store_, data), output);
}

QtLayoutPrinter::QtLayoutPrinter(LayoutStore store, QWidget* previewParent)
    : StoredLayoutPrinter(std::move(store)), previewParent_(previewParent)
{
}

void QtLayoutPrinter::put(const QString& layoutName, const Layout& layout, const PrintData& data, const Output& output)
{
    if (output.kind == Output::Kind::Pdf) {
        writePdf(layout, layoutName, data, output.pdf);
        return;
    }
    const LayoutRenderer renderer(layout, layoutName, data);
    if (output.kind == Output::Kind::Printer)
        toPrinter(layoutName, layout, renderer);
    else
        toPreview(layout, renderer);
}

void QtLayoutPrinter::toPrinter(const QString& name, const Layout& layout, const LayoutRenderer& renderer)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw ProgramError(QString::fromUtf8(t::noDefaultPrinter).arg(name).toStdString(), "인쇄");
    const auto refused = [&] {
        return ProgramError(QString::fromUtf8(t::printerFailed).arg(info.printerName(), name).toStdString(), "인쇄");
    };
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(name);
    // Positions are measured from the paper's edge (pre-printed forms), not from the printable area.
    printer.setFullPage(true);
    printer.setPageLayout(LayoutRenderer::pageLayout(layout.page));
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        throw refused();
    renderer.render(printer, painter);
    // The state is asked again after end, since a job can still fail while it is being closed.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw refused();
}

void QtLayoutPrinter::toPreview(const Layout& layout, const LayoutRenderer& renderer)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(LayoutRenderer::pageLayout(layout.page));
    QPrintPreviewDialog dialog(&printer, previewParent_);
    // The dialog emits this again whenever it needs its pages anew, so the slot must be
    // repeatable: the renderer's page split is fixed and drawing leaves it unchanged. The captured
    // reference holds because exec returns only once the dialog is closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&renderer](QPrinter* target) {
        QPainter painter(target);
        renderer.render(*target, painter);
    });
    dialog.exec();
}

} // namespace mixyard::print
