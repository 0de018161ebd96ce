/*
 * Opens the master forms one at a time and sets up the program state they read. The special
 * openers fill in the pick protocol and then go through open, which checks the work area, records
 * the caller and creates the form. current_ serves as the lock until the form signals that it has
 * unloaded.
 */
#include "MasterForms.h"

#include "program/ErrorHandler.h"
#include "MasterForm.h"
#include "program/ProgramState.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

namespace mixyard {

MasterForms::MasterForms(ProgramState& state, tables::Workspace& workspace, ErrorHandler& errors,
                         MessageService& messages, QObject* parent)
    : QObject(parent), state_(state), workspace_(workspace), errors_(errors), messages_(messages)
{
}

// The form has no parent to free it. The QPointer is null once the form is gone, and deleting null
// does nothing.
MasterForms::~MasterForms() { delete current_.data(); }

MasterForm* MasterForms::open(MasterKind kind, QWidget* caller)
{
    if (current_ || state_.ed_name)
        return nullptr;
    const MasterFormTraits& traits = traitsOf(kind);
    // The forms open no table: the shipping screen has opened it.
    if (!errors_.runStep(QStringLiteral("open ") + traits.formName, [&] {
            if (!workspace_.isOpen(traits.table->area))
                throw ProgramError("작업 영역 " + std::to_string(traits.table->area) + " (" + traits.table->alias +
                                       ")의 테이블이 열려 있지 않습니다",
                                   "open " + traits.formName.toStdString());
        }))
        return nullptr;
    if (!workspace_.isOpen(traits.table->area))
        return nullptr;

    state_.form_chk = caller;
    auto* form = new MasterForm(kind, state_, workspace_, errors_, messages_);
    // Set before load(), so that a form unloading during load() clears it again and open returns
    // null.
    current_ = form;
    connect(form, &MasterForm::unloaded, this, [this, kind] {
        current_ = nullptr;
        emit formClosed(kind);
    });
    form->load();
    return current_;
}

MasterForm* MasterForms::openToPick(MasterKind kind, QWidget* caller, const QString& lookCode, int head)
{
    // open makes the same test, but by then a refused request would have overwritten the state of
    // the form already open.
    if (current_ || state_.ed_name)
        return nullptr;
    state_.look_code = lookCode;
    state_.head = head;
    state_.isediting = false;
    return open(kind, caller);
}

MasterForm* MasterForms::openForMaintenance(MasterKind kind, QWidget* caller, const QString& cellText)
{
    if (current_ || state_.ed_name)
        return nullptr;
    state_.look_code = kind == MasterKind::Aggregates || kind == MasterKind::Cements ? cellText : QString();
    state_.head = 10;
    state_.isediting = true;
    return open(kind, caller);
}

MasterForm* MasterForms::openTrucksFromTruckList(QWidget* caller)
{
    if (current_ || state_.ed_name)
        return nullptr;
    state_.head = 10;
    state_.isediting = false;
    return open(MasterKind::Trucks, caller);
}

} // namespace mixyard
