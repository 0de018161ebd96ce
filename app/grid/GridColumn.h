#pragma once

#include "dbf/Record.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace mixyard {

// How a grid draws one record: colours and font by record (a row rule) or by cell.
struct CellStyle {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    std::optional<bool> bold;
};

// One column of a grid over a work area, declared as data by the screen that shows it.
struct GridColumn {
    QString header;
    QString field;       // the table field shown; empty for a computed column
    QString format = {}; // display format of a number: "9999.99" (width and decimals), "99"
    bool editable = false;
    // Optional: the text shown instead of the field's value.
    std::function<QString(const dbf::RecordView&)> text = {};
    // Optional: colours of this column's cells.
    std::function<CellStyle(const dbf::RecordView&)> style = {};
    // Optional: store an edited value; returns false to refuse it. Without one, the value is
    // written into the field as text or number.
    std::function<bool(dbf::Record&, const QVariant&)> write = {};
    // Optional: the tooltip of this column's cells.
    QString toolTip = {};
    // Optional: where the cells' text sits; unset: the view's default.
    Qt::Alignment alignment = {};
};

} // namespace mixyard
