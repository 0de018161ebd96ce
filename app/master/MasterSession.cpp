/*
 * Moves the master table's work area, reads and marks its rows and keeps ProgramState in step with
 * them. open comes first: it notes the schedule order that a later pick must go to. pick and
 * cementDoubleClick turn a row into a hand-off and send it through hand, which looks at that order
 * again before anything is applied. Rows made by appendBlank are remembered until deleteBlankCodes
 * runs at closing.
 */
#include "MasterSession.h"

#include "program/ErrorHandler.h"
#include "day/MasterSearch.h"
#include "MasterTexts.h"
#include "program/MessageService.h"
#include "day/MixName.h"
#include "program/ProgramState.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <fstream>

namespace mixyard {

MasterSession::MasterSession(MasterKind kind, ProgramState& state, tables::Workspace& workspace,
                             MessageService& messages)
    : traits_(traitsOf(kind)), state_(state), workspace_(workspace), messages_(messages)
{
}

tables::WorkArea& MasterSession::area() const { return workspace_.area(traits_.table->area); }

bool MasterSession::shippingOffice() const { return state_.settings.ch_tepo == QLatin1String("CHUL"); }

std::filesystem::path MasterSession::markerPath() const
{
    return workspace_.workdir() / traits_.markerFile.toStdString();
}

std::uint32_t MasterSession::open()
{
    if (shippingOffice() && !traits_.markerFile.isEmpty()) {
        std::ofstream marker(markerPath(), std::ios::binary | std::ios::trunc);
        marker << mastertexts::markerContent;
        // The stream reports errors by its state and does not throw. Closing flushes the buffer,
        // so a failed write shows in the test below.
        marker.close();
        if (!marker)
            throw ProgramError(markerPath().string() + ": 표시 파일을 만들 수 없습니다", "marker file");
    }

    // The schedule order a pick is for, as it stands now.
    orderTarget_.reset();
    if (workspace_.isOpen(tables::area::CHUL_YEJUNG) && state_.recpos > 0) {
        dbf::Table& schedule = workspace_.area(tables::area::CHUL_YEJUNG).table();
        // recpos is known to be above 0 here, so the cast cannot turn a negative number into a
        // huge one. A number past the end of the schedule leaves orderTarget_ empty.
        const auto recpos = static_cast<std::uint32_t>(state_.recpos);
        try {
            if (recpos <= schedule.refreshCount())
                orderTarget_ = OrderTarget{recpos, schedule.read(recpos).number("CODE")};
        } catch (const dbf::Error&) {
            // An order number the file cannot give: the pick goes to recpos, where the write
            // reports the damage.
        }
    }

    tables::WorkArea& a = area();
    std::uint32_t found = 0;
    switch (traits_.opening) {
    case OpeningPosition::ContainsLookCode:
        found = mastersearch::codeContaining(a, traits_.codeField, traits_.codeTag, state_.look_code);
        break;
    case OpeningPosition::FirstRowWhenPicking:
        // In maintain mode the area stays on the row where it already stood, and that row is
        // returned.
        if (!editing())
            a.goTop();
        found = a.recno();
        break;
    }
    state_.now_recno = static_cast<int>(found);
    return found;
}

bool MasterSession::editing() const { return state_.isediting; }

void MasterSession::setEditing(bool editing) { state_.isediting = editing; }

std::uint32_t MasterSession::search(const SearchBoxTraits& box, const QString& text)
{
    tables::WorkArea& a = area();
    switch (box.match) {
    case SearchMatch::CodeBegins:
    case SearchMatch::NameBegins:
        return mastersearch::keyBeginning(a, box.tag, text);
    case SearchMatch::CodeEnds:
        return mastersearch::codeEnding(a, traits_.codeField, box.tag, text);
    case SearchMatch::MixNameBeforeBlank:
        return mastersearch::keyBeginning(a, box.tag, mastersearch::beforeFirstBlank(text));
    }
    return 0;
}

PickedRow MasterSession::pickedRow(std::uint32_t recno)
{
    tables::WorkArea& a = area();
    PickedRow row;
    if (traits_.kind == MasterKind::MixDesigns) {
        // Composing the name also writes it to the row, so a pick changes the mix table even in
        // pick mode.
        const MixName name = storeMixName(a, recno);
        row.code = QString::fromStdString(a.table().read(recno).text(traits_.codeField.toStdString()));
        row.name = name.name;
        row.admixture = name.admixture;
        row.mortarDigit = mortarDigit(name.name);
        return row;
    }
    const dbf::Record r = a.table().read(recno);
    row.code = QString::fromStdString(r.text(traits_.codeField.toStdString()));
    row.name = QString::fromStdString(r.text(traits_.nameField.toStdString()));
    if (traits_.kind == MasterKind::Cements)
        row.fly = flyValue(QString::fromStdString(r.text("FLY")));
    return row;
}

namespace {

// After a pick through the exit button the form is in pick mode again, whatever became of the
// hand-off.
struct BackToPickMode {
    ProgramState& state;
    ~BackToPickMode() { state.isediting = false; }
};

} // namespace

void MasterSession::pick(std::uint32_t recno, PickReceiver* caller)
{
    // Stands before the early return so that isediting also goes false for head 10, for row 0 and
    // when the hand-off throws.
    BackToPickMode guard{state_};
    if (state_.head == 10 || recno == 0)
        return;
    const PickedRow row = pickedRow(recno);
    hand(planPick(traits_.kind, state_, row), caller);
}

void MasterSession::hand(HandOff handOff, PickReceiver* caller)
{
    // Without a noted order the first half is false and the hand-off is applied as planned. When
    // the order is gone, the return comes before applyHandOff, so nothing is written.
    if (orderTarget_ && !aimAtOrder(handOff, workspace_, *orderTarget_)) {
        messages_.inform(traits_.caption, QString::fromUtf8(mastertexts::orderGone), MessageService::Icon::Exclamation);
        return;
    }
    applyHandOff(handOff, workspace_, caller);
}

void MasterSession::cementDoubleClick(std::uint32_t recno, PickReceiver* caller)
{
    if (recno == 0)
        return;
    hand(planCementDoubleClick(state_, pickedRow(recno)), caller);
}

bool MasterSession::escape()
{
    const bool found = mastersearch::codeBeginningFromTop(area(), traits_.codeField, state_.look_code) != 0;
    // Runs whether or not a row was found: a customer form that stays open after Esc is in pick
    // mode.
    if (traits_.escapeEndsEditing)
        state_.isediting = false;
    return found;
}

std::uint32_t MasterSession::appendBlank()
{
    // Appending comes first, so a failure that throws leaves neither appended_ nor now_recno
    // pointing at a row that does not exist.
    const std::uint32_t recno = area().appendBlank();
    appended_.push_back(recno);
    state_.now_recno = static_cast<int>(recno);
    return recno;
}

bool MasterSession::askDelete(std::uint32_t recno)
{
    if (recno == 0)
        return false;
    const auto answer = messages_.askYesNo(QString::fromUtf8(mastertexts::deleteTitle),
                                           QString::fromUtf8(mastertexts::deleteQuestion),
                                           MessageService::Icon::Critical, MessageService::Button::Yes);
    if (answer != MessageService::Button::Yes)
        return false;
    area().setDeleted(recno, true);
    return true;
}

bool MasterSession::leaveCodeCell(std::uint32_t recno)
{
    if (recno == 0)
        return false;
    tables::WorkArea& a = area();
    // The table is shared, so the count is refreshed before the record is read; a number past the
    // end is dropped.
    if (recno > a.table().refreshCount())
        return false;
    DuplicateCodes duplicates(a, traits_, messages_);
    // In pick mode the && stops before blankIfTaken, so the row is not touched.
    if (traits_.uniqueCodes)
        return editing() && duplicates.blankIfTaken(recno);
    if (!traits_.duplicateLoop)
        return false;
    const QString code = QString::fromStdString(a.table().read(recno).text(traits_.codeField.toStdString()));
    const DuplicateCodes::Resolution done = duplicates.resolve(code);
    // The rows just deleted are hidden again, as everywhere.
    if (done.questions > 0)
        workspace_.setShowDeleted(false);
    // Only deletions count as a change: two questions with one deletion give true, two with none
    // give false, though the deleted rows are hidden in both cases.
    return done.deleted > 0;
}

// For mix designs, column 2 (strength) switches to T_SAHO, while column 4 (HONH) has no tag and
// gives false with the order unchanged.
bool MasterSession::sortBy(int column)
{
    if (column < 0 || column >= static_cast<int>(traits_.columns.size()))
        return false;
    const QString& tag = traits_.columns[static_cast<std::size_t>(column)].sortTag;
    if (tag.isEmpty())
        return false;
    area().setOrder(tag.toStdString());
    return true;
}

void MasterSession::toggleDeletedRows() { workspace_.setShowDeleted(!workspace_.showDeleted()); }

void MasterSession::toggleMark(std::uint32_t recno)
{
    if (recno == 0)
        return;
    tables::WorkArea& a = area();
    a.setDeleted(recno, !a.table().read(recno).deleted());
}

// Only 10 is reset; any other head, such as 1, stays as the caller set it.
void MasterSession::endMaintenance()
{
    if (state_.head == 10)
        state_.head = 0;
}

void MasterSession::deleteBlankCodes()
{
    if (!shippingOffice() || !traits_.deletesBlankCodes)
        return;
    // Only the rows this form appended: a blank row elsewhere in the shared table may be one
    // that another workstation is entering right now.
    tables::WorkArea& a = area();
    const int field = a.schema().require(traits_.codeField.toStdString());
    for (const std::uint32_t recno : appended_) {
        const dbf::Record r = a.table().read(recno);
        // Rows that have received a code since, or are already marked, are left as they are.
        if (!r.deleted() && r.view().isBlank(field))
            a.setDeleted(recno, true);
    }
    // Reached only when every row went through. After an exception the list is kept, so a later
    // call tries the rows again.
    appended_.clear();
}

void MasterSession::eraseMarker()
{
    if (!shippingOffice() || traits_.markerFile.isEmpty())
        return;
    std::error_code ec;
    // A marker that is already gone is not an error for this overload; ec is set only when the
    // removal itself fails.
    std::filesystem::remove(markerPath(), ec);
    if (ec)
        throw ProgramError(markerPath().string() + ": 표시 파일을 지울 수 없습니다 (" + ec.message() + ")", "marker file");
}

// The order matters on failure: if deleting the blank rows throws, head is already reset but the
// marker file remains. Running the parts as separate steps avoids that dependence.
void MasterSession::close()
{
    endMaintenance();
    deleteBlankCodes();
    eraseMarker();
}

} // namespace mixyard
