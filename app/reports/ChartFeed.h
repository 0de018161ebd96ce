#pragma once

#include "tables/dbf/Record.h"

#include <QHash>
#include <QString>

#include <vector>

namespace tables {
class WorkArea;
class Workspace;
}

namespace mixyard::reports {

// The data text of a chart over result rows: the labels from `labelFields` (trimmed, joined by a
// blank), the values from `valueField` written `width` characters wide with `decimals` decimals
// (print/ChartText.h).
QString chartText(const std::vector<dbf::Record>& rows, std::initializer_list<const char*> labelFields,
                  const char* valueField, int width, int decimals);
// The mix chart (graph): BHAP and 출하량, seven wide with two decimals.
QString mixChartText(const std::vector<dbf::Record>& rows);
// The vehicle chart (graph1): CNO with the driver's NAME (a truck that two drivers drove is two
// rows, each named) and 회전수, three wide.
QString truckChartText(const std::vector<dbf::Record>& rows);

// The chart's data text is kept in gen1 of the chart table's first record.
void storeChart(tables::WorkArea& chart, const QString& text);
QString storedChart(tables::WorkArea& chart);

// The stored texts of GRAPH1 and GRAPH2 by table name, as a layout's chart items read them.
QHash<QString, QString> storedCharts(tables::Workspace& workspace);

} // namespace mixyard::reports
