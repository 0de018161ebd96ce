#pragma once

#include "DuplicateCodes.h"
#include "MasterFormTraits.h"
#include "day/PickHandOff.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tables {
class WorkArea;
class Workspace;
} // namespace tables

namespace mixyard {

class MessageService;
struct ProgramState;

// The life of one pick-and-maintain form from its opening to its closing, without its window:
// the marker file, the opening position, the mode, the searches, the pick and its hand-off, Esc,
// appending and deleting rows, the checks on leaving the code cell and the clean-up at closing.
// It works on the master table's work area as the shipping screen opened it and on the
// program-wide state of the pick protocol.
class MasterSession {
public:
    MasterSession(MasterKind kind, ProgramState& state, tables::Workspace& workspace, MessageService& messages);

    const MasterFormTraits& traits() const { return traits_; }
    tables::WorkArea& area() const;
    ProgramState& state() const { return state_; }
    tables::Workspace& workspace() const { return workspace_; }

    // Run mode "CHUL": the shipping office, where the marker file and the clean-up belong.
    bool shippingOffice() const;
    std::filesystem::path markerPath() const;

    // Opening: the marker file, then the opening position. Returns the row found (0: none).
    std::uint32_t open();

    bool editing() const;
    void setEditing(bool editing);

    // The search box `box` of the form with its text. Returns the row found (0: none).
    std::uint32_t search(const SearchBoxTraits& box, const QString& text);

    // The pick from row `recno` (the exit button, Enter in pick mode): hands the row back as the
    // caller asked, or only ends the maintenance when the form was opened with head 10. Row 0
    // (nothing found and not moved since) hands nothing back. The form closes afterwards.
    void pick(std::uint32_t recno, PickReceiver* caller);
    // The cement form's double-click on a code cell; the form closes afterwards.
    void cementDoubleClick(std::uint32_t recno, PickReceiver* caller);

    // Esc: true when a row's code begins with look_code, so that the form closes.
    bool escape();

    // Appends a blank row; it becomes current.
    std::uint32_t appendBlank();
    // Del: asks "자료를 지움니까?"; true when the row was marked as deleted.
    bool askDelete(std::uint32_t recno);

    // The code cell of record `recno` loses the focus: "이미존재" (customers, sites, maintain mode)
    // or the duplicate design loop (mix designs, either mode). True when a row changed.
    bool leaveCodeCell(std::uint32_t recno);

    // The header click: the column's index becomes the active order. False for a header that
    // does nothing.
    bool sortBy(int column);

    // The double-click on the title of the customer and site forms: the program-wide switch that
    // shows the deleted rows.
    void toggleDeletedRows();
    // A click in the mark column: marks or unmarks the row.
    void toggleMark(std::uint32_t recno);

    // Closing: a form opened for maintenance leaves head 0; in run mode "CHUL" the rows that
    // this form appended and that still have no code are deleted (where the form does that) and
    // the marker file is erased. Each part
    // is also there on its own, so that the form can run them as separate steps.
    void close();
    void endMaintenance();
    void deleteBlankCodes();
    void eraseMarker();

    // The row a pick takes: code and name, for cements the FLY value, for mix designs the
    // composed name (also stored in the row).
    PickedRow pickedRow(std::uint32_t recno);

private:
    // Carries a pick out into the order it is for, or tells the operator that it is gone.
    void hand(HandOff handOff, PickReceiver* caller);

    const MasterFormTraits& traits_;
    ProgramState& state_;
    tables::Workspace& workspace_;
    MessageService& messages_;
    std::vector<std::uint32_t> appended_; // the rows appended since the form opened
    std::optional<OrderTarget> orderTarget_; // the schedule order when the form opened
};

} // namespace mixyard
