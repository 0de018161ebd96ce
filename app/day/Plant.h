#pragma once

#include "program/ProgramState.h"

#include <QColor>
#include <QString>

namespace mixyard {

// What tells the two batching plants apart on the shipping screen: the queue table, the
// program-wide variables of the plant and the digit in its texts. One code path runs over it.
struct Plant {
    int number;                     // 1 or 2; also the digit in "1 호기 ..." texts
    int queueArea;                  // CH_IP1 / CH_IP2
    int ProgramState::*selected;    // bp1_sele / bp2_sele
    int ProgramState::*linked;      // bp1_on / bp2_on
    int ProgramState::*batchCount;  // batch_count1 / batch_count2
    int ProgramState::*currentRow;  // ip_pos / ip_pos2
    int firstRowNumber;             // the queue's rows are numbered 1, 2, 3 / 4, 5, 6
    bool ProgramState::*busy;       // pbsangsan / pbsangsan2
    std::array<bool, 6> ProgramState::*issued;      // sj1_prt / sj2_prt
    std::array<QString, 3> ProgramState::*batchData; // bpdata1 / bpdata2

    QString digit() const { return QString::number(number); }
    bool isSelected(const ProgramState& state) const { return state.*selected == 1; }
    bool isLinked(const ProgramState& state) const { return state.*linked == 1; }
};

const Plant& plant(int number); // 1 or 2; anything else is plant 1
const Plant& selectedPlant(const ProgramState& state);
const Plant& otherPlant(const Plant& plant);

// Makes `number` the plant the operator works on (exactly one of bp1_sele, bp2_sele is 1).
void selectPlant(ProgramState& state, int number);

// The plant a confirmation digit `BNO` names: an odd number plant 1; an even one, a blank or a
// text that is not a number plant 2. The number is read as the system reads numbers in text:
// leading blanks, an optional sign, then digits.
int plantOfDigit(std::string_view bno);

// Queue colours: the selected plant's queue light green, the other light cyan.
inline const QColor selectedQueueColour{128, 255, 128};
inline const QColor otherQueueColour{170, 255, 255};

// The manual-issue marker's colours: "자동" blue while linked, "수동" red otherwise.
inline const QColor automaticIssueColour{0, 0, 255};
inline const QColor manualIssueColour{255, 0, 0};

} // namespace mixyard
