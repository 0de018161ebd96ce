/*
 * Shows the layout's page to scale and lets one item at a time be selected and moved. Positions
 * are kept in millimetres from the band's top left corner, and pxPerMm_ converts them for drawing
 * and hit testing. Mouse drags and arrow keys both end in placeSelected(), which snaps and limits
 * the position, writes it into the layout and signals the change. The selection is a band and an
 * index, looked up anew at each use, not a stored pointer.
 */
#include "LayoutPageView.h"

#include "LayoutFormat.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace mixyard::print {

namespace {

// Rounds to the nearest multiple of the step; were the step 0.5, 3.3 would become 3.5.
double snapped(double mm)
{
    return std::round(mm / LayoutPageView::step) * LayoutPageView::step;
}

} // namespace

LayoutPageView::LayoutPageView(Layout& layout, const PrintData& data, QWidget* parent)
    : QWidget(parent), layout_(layout), data_(data)
{
    setObjectName(QStringLiteral("layoutPage"));
    // Without a focus policy the widget would not receive the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void LayoutPageView::setZoom(double pxPerMm)
{
    // Set before the resize, because sizeHint() computes the pixel size from it.
    pxPerMm_ = pxPerMm;
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize LayoutPageView::sizeHint() const
{
    const PageSizeMm mm = pageSizeMm(layout_.page);
    // Rounded up so that a fraction of a pixel at the right or bottom edge is not cut off.
    return QSize(static_cast<int>(std::ceil(mm.width * pxPerMm_)), static_cast<int>(std::ceil(mm.height * pxPerMm_)));
}

// In millimetres below the top margin, with the bands stacked directly under one another: a header
// of 60 and a detail of 6 put the summary at 66.
double LayoutPageView::bandTop(BandKind kind) const
{
    switch (kind) {
    case BandKind::Header:
        return 0;
    case BandKind::Detail:
        return layout_.header.height;
    case BandKind::Summary:
        break;
    }
    return layout_.header.height + layout_.detail.height;
}

std::vector<PlacedBand> LayoutPageView::designBands() const
{
    // The design shows each band once, with the first record, or with -1 if there are no records.
    const int record = data_.records.empty() ? -1 : 0;
    std::vector<PlacedBand> bands;
    for (BandKind kind : allBands)
        bands.push_back({kind, bandTop(kind), record});
    return bands;
}

// The pointer goes into the band's vector and must not be kept across a change to that vector. An
// index past the end gives nullptr.
Item* LayoutPageView::selectedItem()
{
    if (!selected_)
        return nullptr;
    auto& items = layout_.band(selected_->band).items;
    return selected_->index < static_cast<int>(items.size()) ? &items[static_cast<std::size_t>(selected_->index)]
                                                             : nullptr;
}

void LayoutPageView::select(std::optional<ItemRef> item)
{
    // Selecting the same item again emits nothing, so listeners hear of real changes only.
    if (item == selected_)
        return;
    selected_ = item;
    update();
    emit selectionChanged();
}

QRectF LayoutPageView::itemRectOnScreen(const ItemRef& ref) const
{
    // at() throws for a stale index, so callers make sure the item exists first.
    const Item& item = layout_.band(ref.band).items.at(static_cast<std::size_t>(ref.index));
    const QRectF mm = LayoutRenderer::itemRect(layout_, item, bandTop(ref.band));
    // Lines may have no width or height: give them a grip of a millimetre.
    const QRectF grip = mm.adjusted(mm.width() < 1 ? -0.5 : 0, mm.height() < 1 ? -0.5 : 0, mm.width() < 1 ? 0.5 : 0,
                                    mm.height() < 1 ? 0.5 : 0);
    return QRectF(grip.left() * pxPerMm_, grip.top() * pxPerMm_, grip.width() * pxPerMm_, grip.height() * pxPerMm_);
}

std::optional<ItemRef> LayoutPageView::itemAt(const QPointF& pos) const
{
    // The item drawn last lies on top: look from the last band and the last item backwards.
    for (int b = 2; b >= 0; --b) {
        // The loop starts at 2, the last index of allBands, and has to follow if that array grows.
        const BandKind kind = allBands[b];
        const auto& items = layout_.band(kind).items;
        for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
            if (itemRectOnScreen({kind, i}).contains(pos))
                return ItemRef{kind, i};
        }
    }
    return std::nullopt;
}

void LayoutPageView::placeSelected(double x, double y)
{
    Item* item = selectedItem();
    if (!item)
        return;
    const Band& band = layout_.band(selected_->band);
    const PageSizeMm page = pageSizeMm(layout_.page);
    // On a page 210 wide with margins of 10, an item 30 wide can go as far as x = 160. The floor
    // of 0 keeps the clamp range valid and pins an item larger than its space to the corner.
    const double maxX = std::max(0.0, page.width - layout_.page.marginLeft - layout_.page.marginRight - item->width);
    const double maxY = std::max(0.0, band.height - item->height);
    // The upper limit is rounded down to a whole step, so an item pushed against the edge stays on
    // the grid and inside.
    x = std::clamp(snapped(x), 0.0, std::floor(maxX / step) * step);
    y = std::clamp(snapped(y), 0.0, std::floor(maxY / step) * step);
    // Most small mouse movements snap to the present position; returning here keeps them from
    // marking the layout as modified.
    if (x == item->x && y == item->y)
        return;
    item->x = x;
    item->y = y;
    update();
    emit itemChanged();
}

void LayoutPageView::moveSelected(int stepsRight, int stepsDown)
{
    // The target is snapped too, so an item off the grid lands on it with its first move.
    if (const Item* item = selectedItem())
        placeSelected(item->x + stepsRight * step, item->y + stepsDown * step);
}

void LayoutPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(sizeHint())), Qt::white);

    // The bands' edges and names, in grey under the items.
    QPen guide(QColor(160, 160, 160));
    guide.setStyle(Qt::DashLine);
    painter.setPen(guide);
    const double left = layout_.page.marginLeft * pxPerMm_;
    const double right = (pageSizeMm(layout_.page).width - layout_.page.marginRight) * pxPerMm_;
    for (BandKind kind : allBands) {
        if (layout_.band(kind).height <= 0)
            continue;
        const double bottom = (layout_.page.marginTop + bandTop(kind) + layout_.band(kind).height) * pxPerMm_;
        painter.drawLine(QPointF(left, bottom), QPointF(right, bottom));
        painter.drawText(QRectF(left, bottom - 16, right - left, 16), Qt::AlignRight | Qt::AlignBottom,
                         bandTitle(kind));
    }

    LayoutRenderer(layout_, QString(), data_, LayoutRenderer::Missing::ShowName)
        .drawBands(painter, designBands(), pxPerMm_);

    // Checks selectedItem() as well, since itemRectOnScreen() throws for an index that no longer
    // exists. The frame is drawn last to stay visible over the items.
    if (selected_ && selectedItem()) {
        QPen mark(QColor(0, 90, 220));
        mark.setWidthF(1.5);
        mark.setStyle(Qt::DashLine);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(itemRectOnScreen(*selected_));
    }
}

void LayoutPageView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    // A click on empty page clears the selection, and then no drag is prepared.
    select(itemAt(event->position()));
    if (const Item* item = selectedItem()) {
        dragFrom_ = event->position();
        dragOrigin_ = QPointF(item->x, item->y);
    }
}

void LayoutPageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragFrom_ || !(event->buttons() & Qt::LeftButton))
        return;
    // Measured from the press point and added to the item's original position, so snapping does
    // not accumulate during a drag. At 4 pixels per mm, 40 pixels are 10 mm.
    const QPointF moved = (event->position() - *dragFrom_) / pxPerMm_;
    placeSelected(dragOrigin_.x() + moved.x(), dragOrigin_.y() + moved.y());
}

void LayoutPageView::mouseReleaseEvent(QMouseEvent*)
{
    dragFrom_.reset();
}

void LayoutPageView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveSelected(-1, 0);
        break;
    case Qt::Key_Right:
        moveSelected(1, 0);
        break;
    case Qt::Key_Up:
        moveSelected(0, -1);
        break;
    case Qt::Key_Down:
        moveSelected(0, 1);
        break;
    default:
        // The base class ignores the event, which lets a parent widget handle the key.
        QWidget::keyPressEvent(event);
        return;
    }
    // Keeps the arrow keys from also scrolling an enclosing scroll area, even when nothing is
    // selected.
    event->accept();
}

} // namespace mixyard::print
