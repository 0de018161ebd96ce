/*
 * Shows the plant's identity in four line edits and writes it back on request. The constructor
 * reads the file once and fills the boxes; save() collects them again and closes the dialog only
 * after a successful write. Both file accesses run inside the error handler's runStep(), and
 * names, labels and boxes are tied together by their position in identityNames().
 */
#include "PlantIdentityDialog.h"

#include "program/ErrorHandler.h"
#include "PrintTexts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mixyard::print {

namespace t = texts::print;

PlantIdentityDialog::PlantIdentityDialog(PlantIdentityFile file, ErrorHandler& errors, QWidget* parent)
    : QDialog(parent), file_(std::move(file)), errors_(errors)
{
    setObjectName(QStringLiteral("plantIdentity"));
    setWindowTitle(QString::fromUtf8(t::identityTitle));
    // Stays blank if read() throws, as the assignment is then never reached.
    PlantIdentity identity;
    errors_.runStep(QString::fromUtf8(t::identityTitle), [&] { identity = file_.read(); });
    const auto values = identity.values();
    // Same order as identityNames(); a label moved alone would stand beside another line's box.
    const char* labels[] = {t::identityName, t::identityAddress, t::identityTelephone, t::identityBusinessNumber};
    auto* form = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        const QString name = identityNames().at(i);
        auto* box = new QLineEdit(values.value(name), this);
        box->setObjectName(name);
        box->setMinimumWidth(320);
        boxes_[static_cast<std::size_t>(i)] = box;
        form->addRow(QString::fromUtf8(labels[i]), box);
    }
    auto* save = new QPushButton(QString::fromUtf8(t::identitySave), this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8(t::identityCancel), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(save, &QPushButton::clicked, this, &PlantIdentityDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
}

QLineEdit* PlantIdentityDialog::box(const QString& name) const
{
    // An unknown name gives index -1 and so a null pointer, which the caller has to expect.
    const auto i = identityNames().indexOf(name);
    return i < 0 ? nullptr : boxes_.at(static_cast<std::size_t>(i));
}

void PlantIdentityDialog::save()
{
    const auto text = [&](int i) { return boxes_.at(static_cast<std::size_t>(i))->text().trimmed(); };
    // Positions 0 to 3 follow both identityNames() and the member order of PlantIdentity, so the
    // three must change together.
    const PlantIdentity identity{text(0), text(1), text(2), text(3)};
    bool written = false;
    errors_.runStep(QString::fromUtf8(t::identityTitle), [&] {
        file_.write(identity);
        // Reached only when write() did not throw; otherwise the flag stays false and the typed
        // text remains on screen.
        written = true;
    });
    if (written)
        accept();
}

} // namespace mixyard::print
