/*
 * Turns a picked master row into writes for tables and for the calling screen's boxes, in separate
 * steps. planPick and planCementDoubleClick choose the destinations from the program state and
 * touch no table. aimAtOrder then redirects schedule writes to the record that holds the order
 * now, and applyHandOff checks the targets, writes the records and informs the caller. Aiming has
 * to come between planning and applying, because a plan takes its schedule record from recpos,
 * which may be out of date.
 */
#include "PickHandOff.h"

#include "program/ErrorHandler.h"
#include "program/ProgramState.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <algorithm>

namespace mixyard {
namespace {

namespace area = tables::area;

// Which of the picked values a field or box takes.
enum class Value { Code, Name, Fly, Admixture, MortarDigit };

// Pairs a field or box name with the value it takes, so the destination lists stay plain data and
// valueOf does the lookup.
struct Target {
    const char* name;
    Value value;
};

// What each of the five forms hands back, by destination.
struct FormHandOff {
    std::vector<Target> buffer;   // SONG3_PRT, its current record
    std::vector<Target> boxes;    // the caller's boxes
    std::vector<Target> schedule; // the schedule order recpos
    std::vector<Target> queue;    // the trucks: the current row of the selected plant's queue
};

// An empty list means the form has no such destination: trucks have no schedule fields, and the
// other forms have no queue fields. The callers branch on kind before using a list, since an empty
// one would still produce a record write without fields.
const FormHandOff& handOffOf(MasterKind kind)
{
    static const FormHandOff customers{{{"SCODE", Value::Code}, {"SAHO", Value::Name}},
                                       {{"Text2", Value::Code}, {"Text3", Value::Name}},
                                       {{"SCODE", Value::Code}, {"SAHO", Value::Name}},
                                       {}};
    static const FormHandOff sites{{{"HCODE", Value::Code}, {"HYUN", Value::Name}},
                                   {{"Text4", Value::Code}, {"Text5", Value::Name}},
                                   {{"HCODE", Value::Code}, {"HYUN", Value::Name}},
                                   {}};
    static const FormHandOff trucks{{{"CNO", Value::Code}, {"NAME", Value::Name}},
                                    {{"Text7", Value::Code}, {"Text8", Value::Name}},
                                    {},
                                    {{"CNO", Value::Code}, {"NAME", Value::Name}}};
    static const FormHandOff aggregates{{{"GOL", Value::Name}},
                                        {{"Text12", Value::Code}, {"Text13", Value::Name}},
                                        {{"GNO", Value::Code}, {"GOL", Value::Name}},
                                        {}};
    static const FormHandOff cements{{{"SIMEN", Value::Name}, {"FLY", Value::Fly}},
                                     {{"Text22", Value::Code}, {"Text21", Value::Name}},
                                     {{"SNO", Value::Code}, {"SIMEN", Value::Name}, {"FLY", Value::Fly}},
                                     {}};
    switch (kind) {
    case MasterKind::Customers:
        return customers;
    case MasterKind::Sites:
        return sites;
    case MasterKind::Trucks:
        return trucks;
    case MasterKind::Aggregates:
        return aggregates;
    // MixDesigns shares this exit just to complete the switch; planPick sends that kind to
    // planMixDesign before it gets here.
    case MasterKind::Cements:
    case MasterKind::MixDesigns:
        break;
    }
    return cements;
}

// The mix design form, by case.
const std::vector<Target> mortarBuffer = {
    {"M_BCODE", Value::Code}, {"M_BHAP", Value::Name}, {"MOLTAL", Value::MortarDigit}};
const std::vector<Target> mortarTicketBoxes = {
    {"Text23", Value::Name}, {"Text25", Value::Code}, {"Text18", Value::MortarDigit}};
const std::vector<Target> mixBuffer = {{"BCODE", Value::Code}, {"BHAP", Value::Name}, {"HONHWA", Value::Admixture}};
const std::vector<Target> mixTicketBoxes = {{"Text14", Value::Code}, {"Text15", Value::Name}};
// These box names also occur in the customer and site lists with other meanings: Text2 takes the
// mortar digit here but a customer code there. Which screen opened the form decides what the box
// is.
const std::vector<Target> mortarBoxBoxes = {
    {"Text3", Value::Name}, {"Text5", Value::Code}, {"Text2", Value::MortarDigit}};
const std::vector<Target> mixSchedule = {{"BCODE", Value::Code}, {"BHAP", Value::Name}, {"HONHWA", Value::Admixture}};

FieldValue valueOf(const Target& t, const PickedRow& row)
{
    const QString field = QString::fromLatin1(t.name);
    switch (t.value) {
    case Value::Code:
        return {field, row.code};
    case Value::Name:
        return {field, row.name};
    // Fly fills the number and leaves the text empty. addBoxes passes on the text alone, so a Fly
    // target belongs in a record list; in a box list it would blank the box.
    case Value::Fly:
        return {field, {}, row.fly};
    case Value::Admixture:
        return {field, row.admixture};
    case Value::MortarDigit:
        return {field, row.mortarDigit};
    }
    return {field, {}};
}

// For Row::Current the recno is a placeholder, since applyHandOff takes the area's own position
// instead.
RecordWrite write(int areaNumber, RecordWrite::Row which, std::uint32_t recno, const std::vector<Target>& targets,
                  const PickedRow& row, bool tellCaller)
{
    RecordWrite w{areaNumber, which, recno, {}, tellCaller};
    for (const Target& t : targets)
        w.fields.push_back(valueOf(t, row));
    return w;
}

void addBuffer(HandOff& out, const std::vector<Target>& targets, const PickedRow& row)
{
    out.records.push_back(write(area::SONG3_PRT, RecordWrite::Row::Current, 0, targets, row, false));
}

void addSchedule(HandOff& out, const std::vector<Target>& targets, const ProgramState& state, const PickedRow& row)
{
    // A negative recpos becomes 0, which applyHandOff refuses as a missing record, instead of
    // wrapping to a huge unsigned number.
    out.records.push_back(write(area::CHUL_YEJUNG, RecordWrite::Row::Given, static_cast<std::uint32_t>(std::max(0, state.recpos)),
                                targets, row, true));
}

void addBoxes(HandOff& out, const std::vector<Target>& targets, const PickedRow& row)
{
    for (const Target& t : targets)
        out.boxes.push_back({QString::fromLatin1(t.name), valueOf(t, row).text});
}

// The current row of the selected plant's queue.
void addQueue(HandOff& out, const std::vector<Target>& targets, const ProgramState& state, const PickedRow& row)
{
    // Plant 1 is tested first, and with neither plant selected the pick adds no queue write at
    // all.
    if (state.bp1_sele == 1)
        out.records.push_back(
            write(area::CH_IP1, RecordWrite::Row::Given, static_cast<std::uint32_t>(std::max(0, state.ip_pos)), targets, row, true));
    else if (state.bp2_sele == 1)
        out.records.push_back(
            write(area::CH_IP2, RecordWrite::Row::Given, static_cast<std::uint32_t>(std::max(0, state.ip_pos2)), targets, row, true));
}

bool shippingOffice(const ProgramState& state) { return state.settings.ch_tepo == QLatin1String("CHUL"); }

// In the shipping office the ticket flags and moltal1 give four cases. A mortar ticket fills the
// M_ fields of the print buffer and its boxes; moltal1 without a ticket fills boxes and writes no
// record; with neither, the schedule order is written if head is 0, otherwise the hand-off stays
// empty. In the other run mode moltal1, head and 수정발행 play no part.
HandOff planMixDesign(const ProgramState& state, const PickedRow& row)
{
    HandOff out;
    const bool ticket = state.수정발행 == 1 || state.임의발행 == 1;
    const bool mortar = state.moltal1 == 1;
    if (shippingOffice(state)) {
        if (ticket && mortar) {
            addBuffer(out, mortarBuffer, row);
            addBoxes(out, mortarTicketBoxes, row);
        } else if (ticket) {
            addBuffer(out, mixBuffer, row);
            addBoxes(out, mixTicketBoxes, row);
        } else if (mortar) {
            addBoxes(out, mortarBoxBoxes, row);
        } else if (state.head == 0) {
            addSchedule(out, mixSchedule, state, row);
        }
        return out;
    }
    if (state.임의발행 == 1)
        addBoxes(out, mixTicketBoxes, row);
    else
        addSchedule(out, mixSchedule, state, row);
    return out;
}

} // namespace

HandOff planPick(MasterKind kind, const ProgramState& state, const PickedRow& row)
{
    // Tested before the kind, so it covers the mix designs too.
    if (state.head == 10)
        return {};
    if (kind == MasterKind::MixDesigns)
        return planMixDesign(state, row);

    HandOff out;
    const FormHandOff& form = handOffOf(kind);
    const bool ticket = state.수정발행 == 1 || state.임의발행 == 1;
    if (shippingOffice(state)) {
        if (ticket) {
            addBuffer(out, form.buffer, row);
            addBoxes(out, form.boxes, row);
        } else if (kind == MasterKind::Trucks) {
            // Trucks leave the chain here whatever head is, so they never reach addSchedule, for
            // which they have no fields.
            addQueue(out, form.queue, state, row);
        } else if (state.head == 0) {
            addSchedule(out, form.schedule, state, row);
        }
        return out;
    }
    // The other host's run mode: a free issue gets the boxes; otherwise the trucks still go to
    // the boxes and the others to the schedule order, whatever head is.
    if (state.임의발행 == 1 || kind == MasterKind::Trucks)
        addBoxes(out, form.boxes, row);
    else
        addSchedule(out, form.schedule, state, row);
    return out;
}

// Unlike planPick, this ignores the run mode and leaves FLY alone. 수정발행 is tested first, so it
// wins if both ticket flags are set.
HandOff planCementDoubleClick(const ProgramState& state, const PickedRow& row)
{
    HandOff out;
    if (state.head == 10)
        return out;
    const std::vector<Target> name = {{"SIMEN", Value::Name}};
    if (state.수정발행 == 1) {
        // One record number serves both tables: so_pos 3 writes record 3 of CHUL_SONG and record 3
        // of IM_SONG, so the two must stay in step.
        const auto ticket = static_cast<std::uint32_t>(std::max(0, state.so_pos));
        out.records.push_back(write(area::CHUL_SONG, RecordWrite::Row::Given, ticket, name, row, true));
        out.records.push_back(write(area::IM_SONG, RecordWrite::Row::Given, ticket, name, row, true));
    } else if (state.임의발행 != 1) {
        addSchedule(out, {{"SNO", Value::Code}, {"SIMEN", Value::Name}}, state, row);
    }
    return out;
}

std::uint32_t findOrder(tables::Workspace& workspace, const OrderTarget& target)
{
    tables::WorkArea& schedule = workspace.area(area::CHUL_YEJUNG);
    dbf::Table& table = schedule.table();
    const std::uint32_t count = table.refreshCount();
    const auto holds = [&](const dbf::RecordView& r) {
        return r.number("CODE") == target.code && (workspace.showDeleted() || !r.deleted());
    };
    // The remembered record is tried first, which spares a scan when nothing has moved. The bound
    // check precedes the read, so a number past the end falls through to the scan. For target
    // record 5 with code 12, if record 5 now holds 13 and record 7 holds 12, the result is 7.
    if (target.recno != 0 && target.recno <= count && holds(table.read(target.recno).view()))
        return target.recno;
    // 0 can stand for "not found" because table records are numbered from 1.
    std::uint32_t found = 0;
    table.scan([&](const dbf::RecordView& r) {
        if (holds(r))
            found = r.recno();
        return found == 0;
    });
    return found;
}

// A hand-off without schedule writes succeeds without a lookup, so a pick that fills boxes or the
// print buffer does not depend on the order still existing.
bool aimAtOrder(HandOff& handOff, tables::Workspace& workspace, const OrderTarget& target)
{
    for (RecordWrite& w : handOff.records) {
        if (w.area != area::CHUL_YEJUNG)
            continue;
        w.recno = findOrder(workspace, target);
        if (w.recno == 0)
            return false;
    }
    return true;
}

void applyHandOff(const HandOff& handOff, tables::Workspace& workspace, PickReceiver* caller)
{
    // A null caller is accepted when there are no boxes; the records are then written and nobody
    // is notified.
    if (!handOff.boxes.empty() && !caller)
        throw ProgramError("선택한 자료를 받을 칸이 부른 화면에 없습니다", "applyHandOff");

    // Every record must be there before the first one is written.
    std::vector<std::uint32_t> recnos;
    for (const RecordWrite& w : handOff.records) {
        tables::WorkArea& a = workspace.area(w.area);
        std::uint32_t recno = w.recno;
        if (w.row == RecordWrite::Row::Current) {
            // An area not yet positioned is moved to its first record; if it still has no
            // position, the check below throws.
            if (a.recno() == 0)
                a.goTop();
            recno = a.recno();
        }
        if (recno == 0 || recno > a.table().refreshCount())
            throw ProgramError(a.table().path().string() + ": 선택한 자료를 쓸 레코드 " + std::to_string(recno) + "번이 없습니다", "applyHandOff");
        // Kept parallel to handOff.records: the write and notify loops use the same index for
        // both.
        recnos.push_back(recno);
    }

    for (std::size_t i = 0; i < handOff.records.size(); ++i) {
        const RecordWrite& w = handOff.records[i];
        tables::WorkArea& a = workspace.area(w.area);
        dbf::Record record = a.table().read(recnos[i]);
        for (const FieldValue& f : w.fields) {
            // A set number takes precedence over the text, which is how FLY reaches setNumber even
            // when its value is 0.
            if (f.number)
                record.setNumber(f.field.toStdString(), *f.number);
            else
                record.setText(f.field.toStdString(), f.text.toStdString());
        }
        a.write(record);
    }

    if (caller) {
        for (const BoxText& b : handOff.boxes)
            caller->setBoxText(b.box, b.text);
        // Notified after all writes and boxes, so a screen that redraws here reads finished
        // records. A corrected ticket reports twice, once for each ticket table.
        for (std::size_t i = 0; i < handOff.records.size(); ++i) {
            if (handOff.records[i].tellCaller)
                caller->recordPicked(handOff.records[i].area, recnos[i]);
        }
    }
}

// Collects the longest numeric prefix, then converts it: " -12.5kg" gives -12.5, "1.2.3" stops at
// the second point and gives 1.2, and "3,5" gives 3.
double flyValue(const QString& text)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    QString number;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        number.append(s[i++]);
    bool point = false;
    bool digits = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number.append(c);
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number.append(c);
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point has no digits and gives 0 without being converted.
    return digits ? number.toDouble() : 0.0;
}

} // namespace mixyard
