#pragma once

#include "PlantIdentity.h"

#include <QDialog>

#include <array>

class QLineEdit;

namespace mixyard {
class ErrorHandler;
}

namespace mixyard::print {

// The plant's identity as the operator edits it: name, address, telephone and business number,
// read from the file when the dialog opens and written back by "저장".
class PlantIdentityDialog : public QDialog {
    Q_OBJECT
public:
    PlantIdentityDialog(PlantIdentityFile file, ErrorHandler& errors, QWidget* parent = nullptr);

    // The line edit of an identity line by its name (identityNames()).
    QLineEdit* box(const QString& name) const;
    // "저장": writes the file and closes; a file that cannot be written goes to the error handler
    // and the dialog stays open.
    void save();

private:
    PlantIdentityFile file_;
    ErrorHandler& errors_;
    std::array<QLineEdit*, 4> boxes_{};
};

} // namespace mixyard::print
