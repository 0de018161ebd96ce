#pragma once

#include "print/LayoutStore.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

class QLineEdit;

namespace tables {
class Workspace;
}

namespace mixyard {

class ErrorHandler;
class MessageService;
struct ProgramState;

namespace reports {

// The approval-box dialog "결재" over the SEO record of the layout named in finame: five titles
// and the count, each stored in the record as it is typed. "완 료" loads the boxes again and
// closes, "취  소" closes; a right click opens the layout in the editor.
class ApprovalDialog : public QWidget {
    Q_OBJECT
public:
    ApprovalDialog(tables::Workspace& workspace, ProgramState& state, ErrorHandler& errors, MessageService& messages,
                   print::LayoutStore layouts, QWidget* parent = nullptr);

    QLineEdit* titleBox(int i) const { return titles_.at(static_cast<std::size_t>(i - 1)); }
    QLineEdit* countBox() const { return count_; }

    void done();
    void cancel();
    void editLayout();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void storeTitle(int i, const QString& text);
    void storeCount();

    tables::Workspace& workspace_;
    ProgramState& state_;
    ErrorHandler& errors_;
    MessageService& messages_;
    print::LayoutStore layouts_;
    std::uint32_t recno_ = 0;
    std::array<QLineEdit*, 5> titles_{};
    QLineEdit* count_ = nullptr;
    QPointer<QWidget> editor_;
};

} // namespace reports
} // namespace mixyard
