/*
 * Splits a chart's tab-separated data text into labels and values of equal length, so both can be
 * walked with one index.
 */
#include "ChartText.h"

namespace mixyard::print {

namespace {

// The entries of one line: everything after each tab.
QStringList entries(const QString& line)
{
    QStringList parts = line.split(QLatin1Char('\t'));
    // split() gives at least one part, even for an empty line, so there is always a first one to
    // remove; "\tA\tB" leaves "A" and "B".
    parts.removeFirst();
    return parts;
}

} // namespace

ChartSeries parseChartText(const QString& text)
{
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    ChartSeries series;
    if (lines.isEmpty())
        return series;
    series.labels = entries(lines.at(0));
    const QStringList numbers = lines.size() > 1 ? entries(lines.at(1)) : QStringList{};
    for (int i = 0; i < series.labels.size(); ++i)
        series.values.push_back(i < numbers.size() ? numbers.at(i).trimmed().toDouble() : 0.0);
    return series;
}

} // namespace mixyard::print
