#pragma once

#include "Layout.h"
#include "LayoutStore.h"
#include "PrintData.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace mixyard {
class MessageService;
}

namespace mixyard::print {

class ItemProperties;
class LayoutPageView;

// The layout editor window: the layout's page to scale over the current record, an item
// chosen by a click, moved by the mouse or the arrow keys, its properties edited beside the
// page, and the layout saved to its file. Closing with changes unsaved asks whether to save.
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

signals:
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void markModified();

    LayoutStore store_;
    QString name_;
    Layout layout_;
    PrintData current_;
    MessageService& messages_;
    bool modified_ = false;
    LayoutPageView* page_;
    ItemProperties* properties_;
    QLabel* status_;
};

} // namespace mixyard::print
