/*
 * Shows the tickets of one order beneath read-only boxes with the order's own fields. open()
 * checks that a view may open, builds the widgets, then runs the loading step, which writes the
 * marker file and fills the view. Boxes and list both come from one schedule record: its fields
 * fill the boxes and its CODE selects the tickets. Closing removes the marker again.
 */
#include "SiteTrucksView.h"

#include "program/ErrorHandler.h"
#include "day/TruckList.h"
#include "day/TruckViewTexts.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTableView>

#include <cmath>
#include <fstream>
#include <system_error>

namespace mixyard {

namespace t = texts::truckView;

namespace {

struct HeaderField {
    const char* name; // objectName of the box
    const char* caption;
    const char* field;
};

// The constructor names the boxes from this table and showOrder() finds them again by the same
// names, so a row added here needs a matching schedule field.
const HeaderField headerFields[] = {
    {"Text1", t::orderCode, "CODE"}, {"Text2", t::customerCode, "SCODE"}, {"Text3", t::customerName, "SAHO"},
    {"Text4", t::siteCode, "HCODE"}, {"Text5", t::siteName, "HYUN"},      {"Text6", t::mixCode, "BCODE"},
    {"Text7", t::mixName, "BHAP"},
};

std::vector<GridColumn> columns()
{
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    return {{u(t::colTruck), "CNO"},
            {u(t::colDriver), "NAME"},
            {u(t::colTime), "TIME"},
            {u(t::colVolume), "LUBE", "99.99"},
            {u(t::colState), "CHEK_CONT"}};
}

std::filesystem::path markerPath(const tables::Workspace& workspace)
{
    return workspace.workdir() / t::markerFile;
}

void writeMarker(const tables::Workspace& workspace)
{
    std::ofstream marker(markerPath(workspace), std::ios::binary | std::ios::trunc);
    marker << t::markerContent;
    marker.close();
    // Tested after close(), because buffered bytes may be written only then and a failed write
    // would otherwise go unnoticed.
    if (!marker)
        throw ProgramError(markerPath(workspace).string() + ": 표시 파일을 만들 수 없습니다", "car_disp Load");
}

} // namespace

std::unique_ptr<SiteTrucksView> SiteTrucksView::open(QWidget* caller, TruckViewContext context, std::uint32_t order)
{
    if (!mayOpen(context.state))
        return {};
    std::unique_ptr<SiteTrucksView> view(new SiteTrucksView(caller, context));
    const bool shown = view->showLoaded(QStringLiteral("car_disp Load"), [&] {
        writeMarker(view->c_.workspace);
        view->showOrder(order);
    });
    return shown ? std::move(view) : nullptr;
}

SiteTrucksView::SiteTrucksView(QWidget* caller, TruckViewContext context)
    : TruckView(caller, context, QStringLiteral("car_disp"), QString::fromUtf8(t::siteTrucksHeading), columns())
{
    auto* form = new QFormLayout;
    for (const HeaderField& f : headerFields) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(f.name));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        form->addRow(QString::fromUtf8(f.caption), box);
    }
    fields()->addLayout(form);
}

// `order` is a record number in the schedule, not the order code; the tickets are looked up by the
// record's CODE, rounded to an int.
void SiteTrucksView::showOrder(std::uint32_t order)
{
    const dbf::Record record = c_.workspace.area(tables::area::CHUL_YEJUNG).table().read(order);
    for (const HeaderField& f : headerFields) {
        auto* box = findChild<QLineEdit*>(QString::fromLatin1(f.name));
        const int field = record.schema().require(f.field);
        // Numeric fields are shown as rounded whole numbers, so 12.0 becomes "12"; text fields
        // lose the blanks at both ends.
        box->setText(record.schema().field(field).type == dbf::FieldType::Numeric
                         ? QString::number(std::lround(record.number(field)))
                         : QString::fromStdString(record.text(field)).trimmed());
    }
    showTickets(
        orderTickets(c_.workspace.area(tables::area::CHUL_SONG), static_cast<int>(std::lround(record.number("CODE")))));
}

void SiteTrucksView::afterClose()
{
    std::error_code ec;
    // A marker that is already gone is no error: remove() then returns false and leaves ec clear,
    // so only a real failure throws.
    std::filesystem::remove(markerPath(c_.workspace), ec);
    if (ec)
        throw ProgramError(markerPath(c_.workspace).string() + ": 표시 파일을 지울 수 없습니다 (" + ec.message() + ")",
                           "car_disp Unload");
}

} // namespace mixyard
