#pragma once

#include "MasterFormTraits.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tables {
class Workspace;
}

namespace mixyard {

class ErrorHandler;
class MasterForm;
class MessageService;
struct ProgramState;

// Opens the pick-and-maintain forms for the screens. Opening returns at once: the caller is
// disabled until the form unloads, and the pick arrives later as writes into the tables and
// into the caller's boxes. A caller that takes picks into its boxes implements PickReceiver
// (PickHandOff.h). One form is open at a time.
class MasterForms : public QObject {
    Q_OBJECT

public:
    MasterForms(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors, MessageService& messages,
                QObject* parent = nullptr);
    // A form still open is unloaded (its clean-up runs, its caller is enabled again).
    ~MasterForms() override;

    // The pick protocol as the caller has set it (look_code, head, isediting; recpos for a
    // schedule pick; 수정발행 or 임의발행 for a ticket pick): opens form `kind` with `caller` as
    // form_chk. Returns the open form, or nothing when a form is open already or the opening
    // failed (the error handler has then been told).
    MasterForm* open(MasterKind kind, QWidget* caller);

    // A pick from the schedule grid or a queue's truck cell: head `head` (0), pick mode,
    // look_code `lookCode`; recpos, ip_pos / ip_pos2 and the selected plant as they stand.
    // (The free issue screen keeps isediting as it is and calls open() with head 1.)
    MasterForm* openToPick(MasterKind kind, QWidget* caller, const QString& lookCode, int head = 0);

    // The schedule grid's column headers: maintenance only (head 10, maintain mode). look_code
    // is empty; the aggregate and cement forms take the cell's text.
    MasterForm* openForMaintenance(MasterKind kind, QWidget* caller, const QString& cellText = {});

    // The double-click on "차량별  현황" or the frame of the truck list: the truck form with
    // head 10 in pick mode, look_code as it is.
    MasterForm* openTrucksFromTruckList(QWidget* caller);

    // The open form; nothing when none is open.
    MasterForm* current() const { return current_; }

signals:
    void formClosed(MasterKind kind);

private:
    ProgramState& state_;
    tables::Workspace& workspace_;
    ErrorHandler& errors_;
    MessageService& messages_;
    QPointer<MasterForm> current_;
};

} // namespace mixyard
