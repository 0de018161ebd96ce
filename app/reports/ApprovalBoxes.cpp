/*
 * Brings the approval box count and titles of the current layout from the SEO table into
 * ProgramState. load() opens the table if needed, searches it by finame, appends a default record
 * when the search fails, and copies the fields from whichever record it ended on.
 */
#include "ApprovalBoxes.h"

#include "program/ProgramState.h"
#include "ReportTexts.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <cmath>

namespace mixyard::reports {

namespace t = texts::reports;

ApprovalBoxes::ApprovalBoxes(tables::Workspace& workspace, ProgramState& state)
    : workspace_(workspace), state_(state)
{
}

std::uint32_t ApprovalBoxes::load()
{
    if (!workspace_.isOpen(tables::area::CHUL_SEO))
        workspace_.open(tables::catalog::SEO);
    tables::WorkArea& seo = workspace_.area(tables::area::CHUL_SEO);
    const std::string name = state_.finame.trimmed().toStdString();

    // Record number 0 stands for "not found" until the search ends.
    std::uint32_t found = 0;
    for (std::uint32_t recno : seo.visibleRecords()) {
        seo.goTo(recno);
        std::string key = seo.current().text("seo");
        key.erase(0, key.find_first_not_of(' '));
        if (key == name) {
            found = recno;
            break;
        }
    }
    if (found == 0) {
        dbf::Record record = seo.table().blank();
        record.setText("seo", name);
        record.setNumber("no1", 3);
        record.setText("man1", t::defaultTitle1);
        record.setText("man2", t::defaultTitle2);
        record.setText("man3", t::defaultTitle3);
        found = seo.append(record);
    }
    seo.goTo(found);
    const dbf::Record record = seo.current();
    // The field is read as a double; rounding keeps a value such as 2.9999 from becoming 2.
    const int count = static_cast<int>(std::lround(record.number("no1")));
    // The titles are stored in reverse: with 3 boxes man1 goes to 결재[2][2] and man3 to 결재[2][0].
    state_.결재칸수 = count;
    // A count outside 1 to 5 has no title variables.
    for (int i = 1; i <= count && count <= 5; ++i)
        state_.결재[count - 1][count - i] = QString::fromStdString(record.text("man" + std::to_string(i)));
    return found;
}

} // namespace mixyard::reports
