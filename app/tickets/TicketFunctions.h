#pragma once

#include <QString>

#include <cstdint>

namespace tables {
class Workspace;
}

namespace dbf {
class Record;
}

namespace mixyard {

class ErrorHandler;
class MessageService;
struct ProgramState;

namespace print {
class LayoutPrinter;
}

// What the ticket functions ask of the screens around them.
class TicketFunctionsScreen {
public:
    virtual ~TicketFunctionsScreen() = default;

    // The shipping screen's status line: why a function was refused.
    virtual void showStatus(const QString& text) = 0;
    // tot_yejung on the shipping screen.
    virtual void recomputeTotals() = 0;
    // Redraws the shipping screen.
    virtual void redraw() = 0;
    // Closes the ticket management screen and opens the return-trip form on the chosen ticket.
    virtual void startReturnTrip() = 0;
    // Opens the free issue screen in correction mode over the print buffer.
    virtual void openCorrection() = 0;
};

// del_input: the seven functions on the ticket under the work list's cursor. Each asks first;
// on Yes the ticket's record number becomes so_pos and every change of the ticket goes to the
// work list record and then to the day's ticket file record of the same number.
//
// The order's CH and NUGE always hold the tickets that are neither deleted (CHEK 1) nor returned
// (CHEK 5): restore takes only a deleted ticket, and no other function takes a deleted or
// returned one, since marking it anew would count it as shipped while its order stays reduced.
// The guards read the day's ticket file, which another workstation may have changed since the
// work list was built.
class TicketFunctions {
public:
    TicketFunctions(tables::Workspace& workspace, ProgramState& state, MessageService& messages,
                    print::LayoutPrinter& printer, ErrorHandler& errors, TicketFunctionsScreen& screen);

    // `key` is a Qt::Key: Delete, Insert, F2 to F6; any other key does nothing.
    void del_input(int key);

private:
    // Asks `question`; on Yes, the record number of the ticket under the list's cursor (also
    // `so_pos`). 0 on No or with an empty list.
    std::uint32_t askAbout(const char* question);
    bool refusedAsUncounted(const dbf::Record& ticket);
    void mark(std::uint32_t recno, int chek, const char* listText, const char* fileText, const char* bno = nullptr);
    dbf::Record fillBuffer(const dbf::Record& ticket);

    void remove();
    void restore();
    void returnTrip();
    void reissue();
    void correct();
    void changePlant();
    void markTangsu();

    tables::Workspace& workspace_;
    ProgramState& state_;
    MessageService& messages_;
    print::LayoutPrinter& printer_;
    ErrorHandler& errors_;
    TicketFunctionsScreen& screen_;
};

// The other plant's digit for a plant digit: 1 and 2, 3 and 4, 5 and 6, 7 and 8 swap. Empty for
// a digit without a partner (0, 9, blank, anything else).
QString partnerPlantDigit(const QString& bno);

} // namespace mixyard
