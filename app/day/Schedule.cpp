/*
 * Keeps the day's orders: adding, deleting, filling in by typed code, recalculating the rest and
 * reordering. Methods given a record number read a copy of the order, change it and write it back,
 * while takeCustomer and takeSite only fill the caller's record. The order of the schedule is the
 * physical order of its records, so a move rewrites every record between the two places, and
 * record numbers held elsewhere may afterwards name a different order. Adding, deleting and moving
 * end with deleted orders hidden, which is a workspace setting and not one of this class.
 */
#include "Schedule.h"

#include "program/ProgramState.h"
#include "MixName.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <algorithm>
#include <cmath>

namespace mixyard {
namespace {

namespace area = tables::area;

// The order-number index of the day's schedule.
constexpr char orderNumberIndex[] = "A_IDX";

QString qtext(const dbf::RecordView& r, const char* field) { return QString::fromStdString(r.text(field)); }

// A prefix search in the table's current order, so the first hit wins: typed "12" takes "120" if
// that stands before "12".
std::optional<Schedule::Found> findByCode(tables::WorkArea& table, const char* codeField, const char* nameField,
                                          const QString& typed)
{
    const std::string prefix = typed.trimmed().toStdString();
    // Every code begins with an empty prefix, so without this test blank input would pick the
    // first record.
    if (prefix.empty())
        return std::nullopt;
    for (const std::uint32_t recno : table.visibleRecords()) {
        const dbf::Record r = table.table().read(recno);
        if (r.text(codeField).starts_with(prefix))
            return Schedule::Found{recno, qtext(r.view(), codeField), qtext(r.view(), nameField)};
    }
    return std::nullopt;
}

} // namespace

Schedule::Schedule(tables::Workspace& workspace, ProgramState& state) : workspace_(workspace), state_(state) {}

tables::WorkArea& Schedule::orders() const { return workspace_.area(area::CHUL_YEJUNG); }

dbf::Record Schedule::order(std::uint32_t recno) const { return orders().table().read(recno); }

bool Schedule::isShipped(std::uint32_t recno) const
{
    // The range test comes before the read, so record 0 or one past the end counts as not shipped.
    return recno != 0 && recno <= orders().table().refreshCount() && order(recno).number("CH") > 0.0;
}

int Schedule::highestNumber() const
{
    // Starting at 0 makes the first order of an empty schedule number 1 in addOrder.
    double highest = 0;
    orders().table().scan([&](const dbf::RecordView& r) {
        highest = std::max(highest, r.number("CODE"));
        return true;
    });
    return static_cast<int>(std::lround(highest));
}

std::uint32_t Schedule::addOrder()
{
    tables::WorkArea& a = orders();
    dbf::Record record = a.table().blank();
    record.setNumber("CODE", highestNumber() + 1);
    const std::uint32_t recno = a.append(record);
    a.setOrder("");
    workspace_.setShowDeleted(false);
    // The pointer is set after the order and the deletion filter have changed, and recpos follows
    // it, so both name the appended record.
    a.goTo(recno);
    state_.recpos = static_cast<int>(recno);
    return recno;
}

void Schedule::deleteOrder(std::uint32_t recno)
{
    orders().setDeleted(recno, true);
    workspace_.setShowDeleted(false);
}

void Schedule::toggleDeleted(std::uint32_t recno)
{
    // Unlike deleteOrder this leaves the display of deleted orders alone, so restore mode goes on
    // after the click.
    orders().setDeleted(recno, !order(recno).deleted());
}

void Schedule::updateRemaining(std::uint32_t recno)
{
    dbf::Record r = order(recno);
    const double remaining = r.number("YE") - r.number("CH");
    // A blank JAN is always filled in. Otherwise differences under half a hundredth count as
    // equal: a stored 12.00 stays when the result is 12.004, which saves a write on each row
    // change.
    if (!r.view().isBlank(r.schema().require("JAN")) && std::abs(r.number("JAN") - remaining) < 0.005)
        return;
    r.setNumber("JAN", remaining);
    orders().write(r);
}

void Schedule::zeroWhenEmpty(std::uint32_t recno, const char* field)
{
    dbf::Record r = order(recno);
    // Only a blank field is touched; a value already entered, including 0, stays.
    if (!r.view().isBlank(r.schema().require(field)))
        return;
    r.setNumber(field, 0);
    orders().write(r);
}

void Schedule::useOrderNumberOrder()
{
    orders().setOrder(orderNumberIndex);
    orders().goTop();
}

std::optional<Schedule::Found> Schedule::findCustomer(const QString& typed) const
{
    return findByCode(workspace_.area(area::IM_GER), "GCODE", "GERAE", typed);
}

std::optional<Schedule::Found> Schedule::findSite(const QString& typed) const
{
    return findByCode(workspace_.area(area::IM_HYUN), "HCODE", "HYUNJANG", typed);
}

std::optional<Schedule::Found> Schedule::findMix(const QString& typed) const
{
    return findByCode(workspace_.area(area::IM_BAEHAP), "BCODE", "TYPE", typed);
}

namespace {

// Puts the code and name that `find` finds into the order; a shipped order keeps its own.
template <typename Find>
Schedule::Lookup take(dbf::Record& order, Find find, const char* codeField, const char* nameField)
{
    // Tested before `find` runs, so a shipped order is refused without a search and never leads to
    // the master form, even if the typed code is unknown.
    if (order.number("CH") > 0.0)
        return Schedule::Lookup::Refused;
    const std::optional<Schedule::Found> found = find();
    if (!found)
        return Schedule::Lookup::OpenForm;
    order.setText(codeField, found->code.toStdString());
    order.setText(nameField, found->name.toStdString());
    return Schedule::Lookup::Taken;
}

} // namespace

Schedule::Lookup Schedule::takeCustomer(dbf::Record& order, const QString& typed) const
{
    return take(order, [&] { return findCustomer(typed); }, "SCODE", "SAHO");
}

Schedule::Lookup Schedule::takeSite(dbf::Record& order, const QString& typed) const
{
    return take(order, [&] { return findSite(typed); }, "HCODE", "HYUN");
}

// Cuts from the end as many characters as the admixture has, at most three: an admixture of two
// characters removes two, one of five removes three. This relies on composeMixName putting them
// last.
QString Schedule::mixNameWithoutAdmixture(const dbf::RecordView& design)
{
    const MixName composed = composeMixName(design);
    return composed.name.left(composed.name.size() - composed.admixture.left(3).size());
}

Schedule::Lookup Schedule::takeMixByCode(std::uint32_t orderRecno, const QString& typed)
{
    if (isShipped(orderRecno))
        return Lookup::Refused;
    const auto found = findMix(typed);
    if (!found)
        return Lookup::OpenForm;
    // The name is composed anew from the design's fields instead of using the found TYPE, and goes
    // into both the design and the order so that the two agree.
    tables::WorkArea& designs = workspace_.area(area::IM_BAEHAP);
    dbf::Record design = designs.table().read(found->recno);
    const QString name = mixNameWithoutAdmixture(design.view());
    design.setText("TYPE", name.toStdString());
    designs.write(design);

    dbf::Record r = order(orderRecno);
    r.setText("BCODE", found->code.toStdString());
    r.setText("BHAP", name.toStdString());
    orders().write(r);
    return Lookup::Taken;
}

std::optional<QString> Schedule::intervalText(const QString& typed)
{
    const QString t = typed.trimmed();
    // An empty string is a valid result and means no interval; nullopt below means the input is
    // rejected.
    if (t.isEmpty())
        return QString();
    bool ok = false;
    const int value = t.toInt(&ok);
    if (!ok || value < 0 || value > 999)
        return std::nullopt;
    // "7" and "007" both become "  7", while "1000" and "-1" were rejected above.
    return QString::number(value).rightJustified(3, QLatin1Char(' '));
}

// Takes the order at `recno` out of its place and puts it at `target`, every order in between
// moving up or down one place; the taken order keeps no deletion mark.
void Schedule::moveOrder(std::uint32_t recno, std::uint32_t target)
{
    tables::WorkArea& a = orders();
    dbf::Table& table = a.table();
    const std::uint32_t count = table.refreshCount();
    if (recno == 0 || recno > count)
        return;
    // Read before the loop, because the first neighbour written overwrites this place.
    dbf::Record taken = table.read(recno);
    const int step = target > recno ? 1 : -1;
    // Each pass copies the next record into the gap and so moves the gap one place towards the
    // target. With A B C D, moving record 2 to 4 writes C to 2 and D to 3, then B to 4. If the
    // record is already at the target, the loop does nothing and only its deletion mark is
    // removed.
    for (std::uint32_t at = recno; at != target; at += step) {
        dbf::Record neighbour = table.read(at + step);
        neighbour.setRecno(at);
        a.write(neighbour);
    }
    taken.setRecno(target);
    taken.setDeleted(false);
    a.write(taken);
    workspace_.setShowDeleted(false);
}

void Schedule::moveToBottom(std::uint32_t recno)
{
    moveOrder(recno, orders().table().refreshCount());
}

void Schedule::moveToTop(std::uint32_t recno)
{
    moveOrder(recno, 1);
}

void Schedule::pushCompleted()
{
    tables::WorkArea& a = orders();
    // One pass per record is enough to bring every visible completed order below the open ones.
    // Completed orders already at the bottom keep rotating: A and C done, B open, runs A B C, B C
    // A, B A C, B C A.
    const std::uint32_t passes = a.table().refreshCount();
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        std::uint32_t completed = 0;
        for (const std::uint32_t recno : a.visibleRecords()) {
            const dbf::Record r = order(recno);
            // A deleted order shown in restore mode is no completed order: moving it would
            // take its deletion mark away.
            if (!r.deleted() && r.number("JAN") == 0.0) {
                completed = recno;
                break;
            }
        }
        // The move waits until the search loop has ended, since it rewrites the records that loop
        // walks through. It also hides deleted orders, so the passes after the first move no
        // longer see them.
        if (completed != 0)
            moveToBottom(completed);
    }
    // Needed for the case where no pass found a completed order and so no move has hidden the
    // deleted ones.
    workspace_.setShowDeleted(false);
}

} // namespace mixyard
