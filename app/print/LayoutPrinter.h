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

// A printer of the layouts of one PRINT folder: loads the layout and completes the data with
// what every print carries besides it (printedData) before it puts them out.
class StoredLayoutPrinter : public LayoutPrinter {
public:
    explicit StoredLayoutPrinter(LayoutStore store) : store_(std::move(store)) {}
    void print(const QString& layoutName, const PrintData& data, const Output& output) final;

protected:
    // Puts the loaded layout over the completed data out.
    virtual void put(const QString& layoutName, const Layout& layout, const PrintData& data, const Output& output) = 0;

private:
    LayoutStore store_;
};

// The data as a print carries it: `data` with the plant's identity of the working folder that
// holds the store's PRINT folder, and the time of printing (printed_at) unless it is given.
PrintData printedData(const LayoutStore& store, PrintData data);

// Writes the layout over the data, as it is, to a PDF file.
void writePdf(const Layout& layout, const QString& layoutName, const PrintData& data,
              const std::filesystem::path& file);

// The program's printing: QPrinter on the default printer, QPrintPreviewDialog for the
// preview (shown modally over `previewParent`; the event loop keeps running meanwhile).
class QtLayoutPrinter : public StoredLayoutPrinter {
public:
    explicit QtLayoutPrinter(LayoutStore store, QWidget* previewParent = nullptr);

protected:
    void put(const QString& layoutName, const Layout& layout, const PrintData& data, const Output& output) override;

private:
    void toPrinter(const QString& name, const Layout& layout, const LayoutRenderer& renderer);
    void toPreview(const Layout& layout, const LayoutRenderer& renderer);

    QPointer<QWidget> previewParent_;
};

} // namespace mixyard::print
