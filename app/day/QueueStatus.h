#pragma once

#include <QString>

#include <optional>

namespace tables {
class Workspace;
}

namespace mixyard {

struct Plant;
struct ProgramState;

// What click_chk tells about the current row of the selected plant's queue.
struct QueueRowState {
    int plant = 1;
    int row = 1;                   // the queue row looked at (1-based record number)
    std::optional<QString> status; // the new status line; nothing: the status line stays
    bool focusNumberColumn = false;
};

// The row of `plant`'s queue the operator works on: ip_pos / ip_pos2, or row 1 while that names
// no row of the queue (before any queue cell had the focus).
int currentQueueRow(tables::Workspace& workspace, const ProgramState& state, const Plant& plant);

// A volume as the status texts show it: four characters with two decimals, fewer decimals when
// it is wider.
QString fourCharacters(double value);

// click_chk for the selected plant:
//   row 1 while its batches run (batch count 1 or more): "1 호기 " + count + "벳치 생산중!!!",
//     focus to the number column;
//   otherwise an empty row (CODE 0): "1 호기 자료없음!!", focus to the number column;
//   otherwise a row other than row 1: "1 호기 자료수정..";
//   row 1 with data and no batch running: the status line stays.
// A queue table that is not open reads as empty rows.
QueueRowState click_chk(tables::Workspace& workspace, const ProgramState& state);

} // namespace mixyard
