/*
 * Gathers what a layout needs to print the report last shown: its records, the program's values,
 * the settings record and the stored charts. The workbook is filled from the same data, after the
 * print layer has worked on it. Both ways need a report shown beforehand, and both leave the name
 * of its layout in the program state.
 */
#include "ReportPrint.h"

#include "ApprovalBoxes.h"
#include "ChartFeed.h"
#include "DailyReport.h"
#include "program/ProgramState.h"
#include "ReportWorkbook.h"
#include "print/LayoutPrinter.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QDate>

namespace mixyard::reports {

namespace {

print::FieldValues valuesOf(const dbf::Record& record)
{
    print::FieldValues values;
    const dbf::Schema& schema = record.schema();
    for (int i = 0; i < static_cast<int>(schema.fieldCount()); ++i) {
        const dbf::FieldDef& def = schema.field(i);
        const QString name = QString::fromStdString(def.name).toUpper();
        switch (def.type) {
        case dbf::FieldType::Numeric:
            // A blank number becomes an empty value and not 0, so a layout can tell the two apart;
            // an empty date is treated likewise.
            values.insert(name, record.view().isBlank(i) ? QVariant() : QVariant(record.number(i)));
            break;
        case dbf::FieldType::Date: {
            const dbf::Date d = record.date(i);
            values.insert(name, d.empty() ? QVariant() : QVariant(QDate(d.year, d.month, d.day)));
            break;
        }
        case dbf::FieldType::Logical:
            values.insert(name, QString::fromLatin1(record.logical(i) ? "T" : "F"));
            break;
        case dbf::FieldType::Character:
        case dbf::FieldType::Memo:
            values.insert(name, QString::fromStdString(record.text(i)));
            break;
        }
    }
    return values;
}

} // namespace

print::PrintData reportPrintData(DailyReport& report, tables::Workspace& workspace, ProgramState& state)
{
    print::PrintData data;
    if (!report.anyShown())
        return data;
    // The boxes are those of the layout about to be printed.
    state.finame = QString::fromLatin1(report.shown().kind->layout);
    // Must follow the setting of finame and precede reportValues(); otherwise the values would be
    // taken before this layout's boxes were loaded.
    ApprovalBoxes(workspace, state).load();
    for (const dbf::Record& record : report.printRecords())
        data.records.push_back(valuesOf(record));
    data.values = state.reportValues();
    // Opened only if needed and left open, so a second print finds it ready.
    if (!workspace.isOpen(tables::area::HOCHING))
        workspace.open(tables::catalog::HOCHING);
    data.settings = print::firstRecord(workspace.area(tables::area::HOCHING));
    data.charts = storedCharts(workspace);
    return data;
}

void saveReportWorkbook(const print::LayoutStore& layouts, DailyReport& report, tables::Workspace& workspace,
                        ProgramState& state, const std::filesystem::path& file)
{
    // With no report shown, no file is written.
    if (!report.anyShown())
        return;
    // Must stay ahead of the load below: reportPrintData() sets state.finame, and loading first
    // would use whatever layout name was there before.
    const print::PrintData data = print::printedData(layouts, reportPrintData(report, workspace, state));
    writeReportWorkbook(layouts.load(state.finame), state.finame, QString::fromUtf8(report.shown().kind->title), data,
                        file);
}

} // namespace mixyard::reports
