#include "LayoutEditor.h"

#include "ItemProperties.h"
#include "LayoutPageView.h"
#include "LayoutPrinter.h"
#include "MessageService.h"
#include "PrintTexts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mixyard::print {

namespace t = texts::print;

LayoutEditor::LayoutEditor(LayoutStore store, QString layoutName, PrintData current, MessageService& messages,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), store_(std::move(store)), name_(std::move(layoutName)), layout_(store_.load(name_)),
      current_(printedData(store_, std::move(current))), messages_(messages)
{
    setObjectName(QStringLiteral("layoutEditor"));
    setWindowTitle(QString::fromUtf8(t::editorTitle).arg(name_));

    page_ = new LayoutPageView(layout_, current_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(page_);
    scroll->setAlignment(Qt::AlignCenter);
    properties_ = new ItemProperties(this);

    auto* save = new QPushButton(QString::fromUtf8(t::editorSave), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto* close = new QPushButton(QString::fromUtf8(t::editorClose), this);
    close->setObjectName(QStringLiteral("closeButton"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("editorStatus"));

    auto* side = new QVBoxLayout;
    side->addWidget(properties_);
    side->addStretch();
    side->addWidget(status_);
    side->addWidget(save);
    side->addWidget(close);
    auto* main = new QHBoxLayout(this);
    main->addWidget(scroll, 1);
    main->addLayout(side);

    connect(page_, &LayoutPageView::selectionChanged, this, [this] { properties_->show(page_->selectedItem()); });
    connect(page_, &LayoutPageView::itemChanged, this, [this] {
        properties_->refreshPosition();
        markModified();
    });
    connect(properties_, &ItemProperties::changed, this, [this] {
        page_->update();
        markModified();
    });
    connect(save, &QPushButton::clicked, this, &LayoutEditor::save);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(1100, 760);
}

LayoutEditor::~LayoutEditor() = default;

void LayoutEditor::markModified()
{
    modified_ = true;
    status_->clear();
}

void LayoutEditor::save()
{
    store_.save(name_, layout_);
    modified_ = false;
    status_->setText(QString::fromUtf8(t::editorSaved).arg(name_));
}

void LayoutEditor::closeEvent(QCloseEvent* event)
{
    if (modified_ &&
        messages_.askYesNo(QString::fromUtf8(t::editorAskSaveTitle), QString::fromUtf8(t::editorAskSave),
                           MessageService::Icon::Question, MessageService::Button::Yes) == MessageService::Button::Yes)
        save();
    event->accept();
    emit finished();
}

} // namespace mixyard::print
