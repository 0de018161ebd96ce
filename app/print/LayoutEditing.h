#pragma once

#include "Layout.h"

#include <vector>

namespace mixyard::print {

struct ItemRef;

// The editor's changes to a layout that add, remove or copy whole items or change a band's
// height, and the undo and redo of every change: each step keeps the layout as it stood before
// it, undo() goes back to it and redo() forward again; a new change after an undo drops what
// could be redone.
class LayoutEditing {
public:
    explicit LayoutEditing(Layout& layout) : layout_(layout), last_(layout) {}

    // Makes what changed in the layout elsewhere since the last step (a move, a property) a
    // step of its own.
    void changed();

    // A new item of `kind` at the band's top left corner, 40 x 6 mm (lines lie flat), its text
    // or source a placeholder the operator then replaces. Returns where it went.
    ItemRef add(ItemKind kind, BandKind band);
    // A copy of the item 2 mm lower and to the right, kept inside its band; returns where.
    ItemRef copy(const ItemRef& item);
    void remove(const ItemRef& item);
    // A band's height; items that would fall out of it keep their place and the height is
    // made no smaller than the lowest item's bottom.
    void setBandHeight(BandKind band, double height);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    void undo();
    void redo();

private:
    Layout& layout_;
    Layout last_; // the layout after the last step
    std::vector<Layout> undo_;
    std::vector<Layout> redo_;
};

// The lowest bottom of the band's items, in mm from its top.
double lowestItemBottom(const Band& band);

} // namespace mixyard::print
