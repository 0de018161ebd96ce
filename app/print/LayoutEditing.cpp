/*
 * Edits a layout and keeps its history as whole copies. Each edit changes layout_ first and then
 * calls changed(), which files the previous state from last_; undo and redo move copies between
 * the two stacks and bring last_ back in line with layout_.
 */
#include "LayoutEditing.h"

#include "LayoutPageView.h"
#include "PlantIdentity.h"

#include <algorithm>

namespace mixyard::print {

double lowestItemBottom(const Band& band)
{
    double bottom = 0;
    for (const Item& item : band.items)
        bottom = std::max(bottom, item.y + item.height);
    return bottom;
}

void LayoutEditing::changed()
{
    // layout_ already holds the edit here, so the state to return to comes from last_. A new edit
    // also ends the redo chain.
    undo_.push_back(last_);
    redo_.clear();
    last_ = layout_;
}

ItemRef LayoutEditing::add(ItemKind kind, BandKind band)
{
    Item item;
    item.kind = kind;
    item.width = 40;
    // Height 0 makes a new line horizontal, as its end lies at y + height.
    item.height = kind == ItemKind::Line ? 0 : 6;
    switch (kind) {
    case ItemKind::Text:
        item.source = QStringLiteral("텍스트");
        break;
    case ItemKind::Field:
        item.source = QStringLiteral("SAHO");
        break;
    case ItemKind::Value:
        item.source = QStringLiteral("lube_total");
        break;
    case ItemKind::Setting:
        item.source = QStringLiteral("출하자");
        break;
    case ItemKind::Identity:
        item.source = identityNames().front();
        break;
    case ItemKind::Chart:
        item.source = QStringLiteral("GRAPH1");
        item.height = 40;
        item.width = 80;
        break;
    case ItemKind::Approval:
        item.width = 75;
        item.height = 20;
        break;
    case ItemKind::Line:
    case ItemKind::Box:
        break;
    }
    Band& b = layout_.band(band);
    // The band grows to hold the item, so a chart 40 mm high turns a 25 mm band into 40. Both
    // changes form one undo step.
    b.height = std::max(b.height, item.height);
    b.items.push_back(item);
    changed();
    return {band, static_cast<int>(b.items.size()) - 1};
}

ItemRef LayoutEditing::copy(const ItemRef& ref)
{
    Band& b = layout_.band(ref.band);
    // Copied by value, since push_back may move the vector's items.
    Item item = b.items.at(static_cast<std::size_t>(ref.index));
    item.x += 2;
    // Keeps the copy inside the band: at height 20, a 6 mm item at y 13 goes to 14, not 15. An
    // item taller than the band goes to 0.
    item.y = std::min(item.y + 2, std::max(0.0, b.height - item.height));
    if (!item.id.isEmpty())
        item.id += QStringLiteral(" 2");
    b.items.push_back(item);
    changed();
    return {ref.band, static_cast<int>(b.items.size()) - 1};
}

void LayoutEditing::remove(const ItemRef& ref)
{
    auto& items = layout_.band(ref.band).items;
    // Later items of the band move down one index, so an ItemRef to one of them no longer fits.
    // The index must be valid, as erase does not check it.
    items.erase(items.begin() + ref.index);
    changed();
}

void LayoutEditing::setBandHeight(BandKind band, double height)
{
    Band& b = layout_.band(band);
    // Items are not cut off: asking for 20 mm when the lowest item ends at 26 gives 26.
    b.height = std::max(height, lowestItemBottom(b));
    changed();
}

void LayoutEditing::undo()
{
    if (undo_.empty())
        return;
    redo_.push_back(layout_);
    layout_ = undo_.back();
    undo_.pop_back();
    // Without this the next edit would file a state other than the one it started from.
    last_ = layout_;
}

void LayoutEditing::redo()
{
    if (redo_.empty())
        return;
    undo_.push_back(layout_);
    layout_ = redo_.back();
    redo_.pop_back();
    last_ = layout_;
}

} // namespace mixyard::print
