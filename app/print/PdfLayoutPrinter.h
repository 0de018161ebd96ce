#pragma once

#include "LayoutPrinter.h"

#include <vector>

namespace mixyard::print {

// The printing seam's stand-in for tests: every print, to the printer or as a preview, becomes
// a PDF file of its own in `folder`, and is remembered. A PDF output goes to its own file.
class PdfLayoutPrinter : public StoredLayoutPrinter {
public:
    struct Printed {
        QString layout;
        Output::Kind kind;
        std::filesystem::path file;
    };

    PdfLayoutPrinter(LayoutStore store, std::filesystem::path folder);

    // With no default printer, a print to the printer fails as the program's does.
    void setNoDefaultPrinter(bool none) { noPrinter_ = none; }
    const std::vector<Printed>& printed() const { return printed_; }

protected:
    void put(const QString& layoutName, const Layout& layout, const PrintData& data, const Output& output) override;

private:
    std::filesystem::path folder_;
    bool noPrinter_ = false;
    std::vector<Printed> printed_;
};

} // namespace mixyard::print
