#pragma once

#include "LayoutStore.h"
#include "PrintData.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <filesystem>

namespace mixyard::print {

class LayoutRenderer;

// Where a print goes: the default printer without a dialog, an on-screen preview, or a PDF file.
struct Output {
    enum class Kind { Printer, Preview, Pdf };
    Kind kind = Kind::Printer;
    std::filesystem::path pdf; // Kind::Pdf only

    static Output printer() { return {Kind::Printer, {}}; }
    static Output preview() { return {Kind::Preview, {}}; }
    static Output pdfFile(std::filesystem::path file) { return {Kind::Pdf, std::move(file)}; }
};

// Runs a named layout of PRINT over the data. Every failure (a missing or bad layout file, a
// field the data lacks, no default printer, a printer that refuses) is thrown as a
// ProgramError for the error handler; nothing is dropped silently.
class LayoutPrinter {
public:
    virtual ~LayoutPrinter() = default;
    virtual void print(const QString& layoutName, const PrintData& data, const Output& output) = 0;
};

// Writes the layout over the data to a PDF file.
void writePdf(const Layout& layout, const QString& layoutName, const PrintData& data,
              const std::filesystem::path& file);

// The program's printing: QPrinter on the default printer, QPrintPreviewDialog for the
// preview (shown modally over `previewParent`; the event loop keeps running meanwhile).
class QtLayoutPrinter : public LayoutPrinter {
public:
    explicit QtLayoutPrinter(LayoutStore store, QWidget* previewParent = nullptr);
    void print(const QString& layoutName, const PrintData& data, const Output& output) override;

private:
    void toPrinter(const QString& name, const Layout& layout, const LayoutRenderer& renderer);
    void toPreview(const Layout& layout, const LayoutRenderer& renderer);

    LayoutStore store_;
    QPointer<QWidget> previewParent_;
};

} // namespace mixyard::print
