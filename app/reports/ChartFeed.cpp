/*
 * Turns result rows into the tab-separated text a chart draws from, and keeps that text in a memo
 * field of a chart table. Storing overwrites the memo of the table's first record and reading
 * returns it, so a chart shows the text stored last. The tables are left open for the caller.
 */
#include "ChartFeed.h"

#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QHash>
#include <QStringList>

namespace mixyard::reports {

QString chartText(const std::vector<dbf::Record>& rows, std::initializer_list<const char*> labelFields,
                  const char* valueField, int width, int decimals)
{
    QString labels, values;
    for (const dbf::Record& row : rows) {
        QStringList label;
        for (const char* field : labelFields)
            label << QString::fromStdString(row.text(field)).trimmed();
        // The tab goes before each entry, so both lines begin with an empty cell. Labels A and B
        // with values 1.5 and 12, seven wide with two decimals, give "\tA\tB" over "\t   1.50\t
        // 12.00".
        labels += QLatin1Char('\t') + label.join(QLatin1Char(' '));
        values += QLatin1Char('\t') + QStringLiteral("%1").arg(row.number(valueField), width, 'f', decimals);
    }
    return labels + QStringLiteral("\r\n") + values + QStringLiteral("\r\n");
}

QString mixChartText(const std::vector<dbf::Record>& rows)
{
    return chartText(rows, {"BHAP"}, "출하량", 7, 2);
}

QString truckChartText(const std::vector<dbf::Record>& rows)
{
    return chartText(rows, {"CNO", "NAME"}, "회전수", 3, 0);
}

void storeChart(tables::WorkArea& chart, const QString& text)
{
    chart.goTop();
    // An empty table gets its one record here; later calls overwrite it, so the table does not
    // grow.
    if (chart.eof())
        chart.goTo(chart.appendBlank());
    dbf::Record record = chart.current();
    chart.table().writeMemo(record, record.schema().require("gen1"), text.toStdString());
    chart.write(record);
}

QString storedChart(tables::WorkArea& chart)
{
    chart.goTop();
    // A chart that was never stored gives a null string and no error.
    if (chart.eof())
        return {};
    const dbf::Record record = chart.current();
    return QString::fromStdString(chart.table().readMemo(record.view(), record.schema().require("gen1")));
}

QHash<QString, QString> storedCharts(tables::Workspace& workspace)
{
    QHash<QString, QString> charts;
    for (const tables::TableDef* def : {&tables::catalog::GRAPH1, &tables::catalog::GRAPH2}) {
        if (!workspace.isOpen(def->area))
            workspace.open(*def);
        charts.insert(QString::fromStdString(def->file), storedChart(workspace.area(def->area)));
    }
    return charts;
}

} // namespace mixyard::reports
