#pragma once

#include "Layout.h"
#include "LayoutRenderer.h"
#include "PrintData.h"

#include <QPointF>
#include <QWidget>

#include <optional>

namespace mixyard::print {

// Which item of a layout: its band and its place in the band's list.
struct ItemRef {
    BandKind band;
    int index;
    bool operator==(const ItemRef&) const = default;
};

// The editor's page: the paper to scale with each band drawn once over the current record,
// an item selected by a click and moved by the mouse or the arrow keys in steps of 0.5 mm.
class LayoutPageView : public QWidget {
    Q_OBJECT
public:
    static constexpr double step = 0.5; // mm

    LayoutPageView(Layout& layout, const PrintData& data, QWidget* parent = nullptr);

    void setZoom(double pxPerMm);
    double zoom() const { return pxPerMm_; }

    std::optional<ItemRef> selection() const { return selected_; }
    void select(std::optional<ItemRef> item);
    Item* selectedItem();

    // Where a band starts, in mm below the top margin.
    double bandTop(BandKind kind) const;
    // The item's rectangle on the widget, in pixels.
    QRectF itemRectOnScreen(const ItemRef& item) const;
    // Moves the selected item by whole steps, kept inside its band and the page.
    void moveSelected(int stepsRight, int stepsDown);

    QSize sizeHint() const override;

signals:
    void selectionChanged();
    void itemChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<ItemRef> itemAt(const QPointF& pos) const;
    void placeSelected(double x, double y);
    std::vector<PlacedBand> designBands() const;

    Layout& layout_;
    const PrintData& data_;
    double pxPerMm_ = 4;
    std::optional<ItemRef> selected_;
    std::optional<QPointF> dragFrom_; // mouse position at the press
    QPointF dragOrigin_;              // the item's x and y at the press
};

} // namespace mixyard::print
