#pragma once

#include "day/TicketIssue.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tables {
class Workspace;
}

namespace dbf {
class Record;
}

namespace mixyard {

class Clock;
class ErrorHandler;
class TicketScreen;

namespace print {
class LayoutPrinter;
}

// song_prt / song2_prt: the ticket of one queue row. The ticket is appended to the day's ticket
// file with the next number and then its load booked on its order (both under one hold of the
// ticket file's header lock), copied into the plant's print buffer, the row marked issued, and
// then the ticket printed on the plant's layout for the order's form digit (or shown as a
// preview, or not printed, as the print switch and config.etc say). A failed write takes back
// what the issue wrote before it and throws a ProgramError saying what the files hold. A failing
// print goes to the error handler; what was written stays.
class TicketIssuer : public TicketIssue {
public:
    // The marker file in the working folder that turns a ticket not printed into a preview.
    static constexpr const char* previewMarker = "config.etc";

    TicketIssuer(tables::Workspace& workspace, ProgramState& state, const Clock& clock, print::LayoutPrinter& printer,
                 ErrorHandler& errors, TicketScreen& screen);

    void song_prt(const Plant& plant) override;

private:
    std::optional<std::uint32_t> findOrder(int code);
    QString ticketTime(const dbf::Record& row) const;
    // Sets `issued` when a failure leaves the ticket in the file.
    dbf::Record writeTicket(const Plant& plant, const dbf::Record& row, std::uint32_t order, const QString& time,
                            bool& issued);
    std::optional<dbf::Record> writeBuffer(const Plant& plant, const dbf::Record& ticket);
    bool print(const Plant& plant, const dbf::Record& ticket, const std::optional<dbf::Record>& buffer);

    tables::Workspace& workspace_;
    ProgramState& state_;
    const Clock& clock_;
    print::LayoutPrinter& printer_;
    ErrorHandler& errors_;
    TicketScreen& screen_;
};

} // namespace mixyard
