#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace mixyard::print {

// The data text a chart is fed with: a line of categories and a line of values, each entry led
// by a tab and each line ended by CR LF ("\t25-240-150\t25-210-120\r\n\t  12.00\t   6.00\r\n").
// One series; one bar per category.
struct ChartSeries {
    QStringList labels;
    std::vector<double> values;
};

// Reads a data text; a value that is not a number reads as 0, a category without a value
// gets 0. An empty text is a chart without bars.
ChartSeries parseChartText(const QString& text);

} // namespace mixyard::print
