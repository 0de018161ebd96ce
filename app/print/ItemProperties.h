#pragma once

#include "Layout.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace mixyard::print {

// The properties of one layout item, edited in place: every change goes into the item at once.
class ItemProperties : public QWidget {
    Q_OBJECT
public:
    explicit ItemProperties(QWidget* parent = nullptr);

    // Shows the item's properties (nullptr: none selected). The item must outlive the showing.
    void show(Item* item);
    // Re-reads the position after the item was moved on the page.
    void refreshPosition();

signals:
    void changed();

private:
    void fill();
    void apply();

    Item* item_ = nullptr;
    bool filling_ = false;
    QLabel* kind_;
    QLineEdit* id_;
    QLineEdit* source_;
    QDoubleSpinBox* x_;
    QDoubleSpinBox* y_;
    QDoubleSpinBox* width_;
    QDoubleSpinBox* height_;
    QLineEdit* family_;
    QDoubleSpinBox* size_;
    QCheckBox* bold_;
    QComboBox* align_;
    QSpinBox* decimals_;
    QCheckBox* thousands_;
    QCheckBox* blankZero_;
    QLineEdit* date_;
};

} // namespace mixyard::print
