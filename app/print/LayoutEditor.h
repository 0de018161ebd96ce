#pragma once

#include "Layout.h"
#include "LayoutEditing.h"
#include "LayoutPageView.h"
#include "LayoutStore.h"
#include "PrintData.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace mixyard {
class MessageService;
}

namespace mixyard::print {

class ItemProperties;

// The layout editor window: the layout's page to scale over the current record, an item
// chosen by a click, moved by the mouse or the arrow keys, its properties edited beside the
// page; items of every kind added, copied and deleted, a field or value picked from what the
// layout may read, the bands' heights set, every change undone and redone; and the layout
// saved to its file. Closing with changes unsaved asks whether to save.
// `finished` tells the caller (the layout upkeep walk, the report screen) that it was closed.
class LayoutEditor : public QWidget {
    Q_OBJECT
public:
    // Loads the layout; throws a ProgramError when its file is missing or bad.
    LayoutEditor(LayoutStore store, QString layoutName, PrintData current, MessageService& messages,
                 QWidget* parent = nullptr);
    ~LayoutEditor() override;

    const Layout& layout() const { return layout_; }
    bool modified() const { return modified_; }
    LayoutPageView* page() const { return page_; }
    ItemProperties* properties() const { return properties_; }

    void save();
    // Adds an item of the kind into the band of the selected item (the header when none is
    // selected) and selects it.
    void addItem(ItemKind kind);
    void copySelected();
    void deleteSelected();
    void undo();
    void redo();
    // Sets the selected item's source to one of the names it may read (pickableNames()).
    void pick(const QString& name);
    // What an item of the selected item's kind may read: the record's fields, HOCHING's
    // fields, the program's values, the plant's identity lines or the charts.
    QStringList pickableNames() const;

signals:
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void markModified();
    // After a change of the layout's items: the selection, the properties, the band heights
    // and the picker follow.
    void relayout(std::optional<ItemRef> select);
    void fillPicker();
    void pageChanged();

    LayoutStore store_;
    QString name_;
    Layout layout_;
    PrintData current_;
    MessageService& messages_;
    bool modified_ = false;
    LayoutEditing editing_;
    LayoutPageView* page_;
    ItemProperties* properties_;
    QLabel* status_;
    QComboBox* picker_;
    std::array<QDoubleSpinBox*, 3> heights_{};
    bool refilling_ = false;
};

} // namespace mixyard::print
