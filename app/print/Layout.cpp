/*
 * Answers what other code asks of a layout: the band of a kind, the page's real size and the
 * program value names a layout may use.
 */
#include "Layout.h"

#include <QPageSize>
#include <QSizeF>

namespace mixyard::print {

Band& Layout::band(BandKind kind)
{
    switch (kind) {
    case BandKind::Header:
        return header;
    case BandKind::Detail:
        return detail;
    case BandKind::Summary:
        break;
    }
    return summary;
}

const Band& Layout::band(BandKind kind) const
{
    // The cast is harmless because the other overload only picks a member and writes nothing.
    return const_cast<Layout*>(this)->band(kind);
}

PageSizeMm pageSizeMm(const Page& page)
{
    double w = page.width;
    double h = page.height;
    // A name missing from the table keeps page.width and page.height, just as "custom" does.
    if (page.size != QLatin1String("custom")) {
        static const std::pair<const char*, QPageSize::PageSizeId> sizes[] = {
            {"A3", QPageSize::A3}, {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
            {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter},
        };
        for (const auto& [name, id] : sizes) {
            if (page.size == QLatin1String(name)) {
                const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
                w = mm.width();
                h = mm.height();
            }
        }
    }
    // Swaps when the sides disagree with the orientation: A4 at 210 x 297 with landscape set
    // becomes 297 x 210, and a custom 297 x 210 without it becomes 210 x 297. A square page is
    // unaffected either way.
    if (page.landscape == (w < h))
        std::swap(w, h);
    return {w, h};
}

const QStringList& programValueNames()
{
    static const QStringList names = [] {
        QStringList n = {QStringLiteral("prt_chk"),  QStringLiteral("finame"),     QStringLiteral("start_date"),
                         QStringLiteral("end_date"), QStringLiteral("lcyy"),       QStringLiteral("tmg1"),
                         QStringLiteral("tmg2"),     QStringLiteral("lube_total"), QStringLiteral("ga_total"),
                         QStringLiteral("po_total"), QStringLiteral("cnt1_total"), QStringLiteral("총회전수"),
                         QStringLiteral("결재칸수"), QString::fromLatin1(pageNumberValue),
                         QString::fromLatin1(printedAtValue)};
        // Each box count has its own set of titles, 결재11, then 결재21 and 결재22, up to 결재55:
        // 1+2+3+4+5 = 15 names.
        for (int count = 1; count <= 5; ++count) {
            for (int i = 1; i <= count; ++i)
                n << QStringLiteral("결재%1%2").arg(count).arg(i);
        }
        return n;
    }();
    return names;
}

} // namespace mixyard::print
