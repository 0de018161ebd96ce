/*
 * Shows and edits the approval boxes of one layout, writing straight to its SEO record. The
 * constructor lets ApprovalBoxes find or create the record and keeps its number in recno_, to
 * which each store step returns before it writes. Titles are written as they are typed and the
 * count when its box is left; done() then loads the record into ProgramState. Table work after the
 * first load goes through the error handler's steps, apart from filling the boxes.
 */
#include "ApprovalDialog.h"

#include "ApprovalBoxes.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "ReportKinds.h"
#include "ReportTexts.h"
#include "print/LayoutEditor.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mixyard::reports {

namespace t = texts::reports;

namespace {

// The dialog edits the boxes of finame, the layout last printed, which need not be the kind on
// screen: the caption says which one.
QString caption(const QString& layout)
{
    // A layout that belongs to no report kind falls through to a caption with its bare name.
    for (const ReportKind& kind : reportKinds())
        if (layout == QLatin1String(kind.layout))
            return QString::fromUtf8(t::approvalCaptionOf)
                .arg(QString::fromUtf8(t::approvalCaption), QString::fromUtf8(kind.title), layout);
    return QString::fromUtf8(t::approvalCaption) + QStringLiteral(" - ") + layout;
}

} // namespace

ApprovalDialog::ApprovalDialog(tables::Workspace& workspace, ProgramState& state, ErrorHandler& errors,
                               MessageService& messages, print::LayoutStore layouts, QWidget* parent)
    : QWidget(parent, Qt::Window), workspace_(workspace), state_(state), errors_(errors), messages_(messages),
      layouts_(std::move(layouts))
{
    setObjectName(QStringLiteral("결재난대화상자"));
    setWindowTitle(caption(state_.finame));
    // close() also deletes the dialog, so it must be created with new, and a pointer kept
    // elsewhere is dead after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    errors_.runStep(QStringLiteral("gul"), [this] { recno_ = ApprovalBoxes(workspace_, state_).load(); });

    auto* grid = new QGridLayout(this);
    auto* heading = new QLabel(QString::fromUtf8(t::approvalHeading), this);
    heading->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(heading, 0, 0, 1, 2);
    tables::WorkArea& seo = workspace_.area(tables::area::CHUL_SEO);
    seo.goTo(recno_);
    // Past the end of the table there is no current record to read; a blank one fills the boxes
    // instead.
    const dbf::Record record = seo.eof() ? seo.table().blank() : seo.current();
    for (int i = 1; i <= 5; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(t::approvalTitleLabel).arg(i), this), i, 0);
        auto* box = new QLineEdit(QString::fromStdString(record.text("man" + std::to_string(i))), this);
        box->setObjectName(QStringLiteral("결재%1").arg(i));
        // textEdited fires for the operator's typing only, not for setText(). i is captured by
        // value because the loop variable is gone by the time the signal arrives.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) { storeTitle(i, text); });
        titles_[static_cast<std::size_t>(i - 1)] = box;
        grid->addWidget(box, i, 1);
    }
    grid->addWidget(new QLabel(QString::fromUtf8(t::approvalCountLabel), this), 6, 0);
    count_ = new QLineEdit(QString::number(record.number("no1")), this);
    count_->setObjectName(QStringLiteral("결재칸수"));
    connect(count_, &QLineEdit::editingFinished, this, &ApprovalDialog::storeCount);
    grid->addWidget(count_, 6, 1);
    auto* doneButton = new QPushButton(QString::fromUtf8(t::approvalDone), this);
    doneButton->setObjectName(QStringLiteral("Command2"));
    connect(doneButton, &QPushButton::clicked, this, &ApprovalDialog::done);
    auto* cancelButton = new QPushButton(QString::fromUtf8(t::approvalCancel), this);
    cancelButton->setObjectName(QStringLiteral("Command3"));
    connect(cancelButton, &QPushButton::clicked, this, &ApprovalDialog::cancel);
    grid->addWidget(doneButton, 7, 0);
    grid->addWidget(cancelButton, 7, 1);
}

void ApprovalDialog::storeTitle(int i, const QString& text)
{
    errors_.runStep(QStringLiteral("결재 제목 저장"), [&] {
        tables::WorkArea& seo = workspace_.area(tables::area::CHUL_SEO);
        // The work area is shared and its position may have moved since the last step, so the
        // record is sought again. It is then read afresh, so that writing it back changes this one
        // title and keeps the other fields as they now stand.
        seo.goTo(recno_);
        dbf::Record record = seo.current();
        record.setText("man" + std::to_string(i), text.toStdString());
        seo.write(record);
    });
}

void ApprovalDialog::storeCount()
{
    errors_.runStep(QStringLiteral("결재 칸수 저장"), [&] {
        tables::WorkArea& seo = workspace_.area(tables::area::CHUL_SEO);
        seo.goTo(recno_);
        dbf::Record record = seo.current();
        bool number = false;
        // toInt() clears the flag for an empty or non-numeric text, so those are refused like 0 or
        // 6.
        const int count = count_->text().trimmed().toInt(&number);
        if (!number || count < 1 || count > 5) {
            // The layouts have room for one to five boxes: the count stays as it was.
            messages_.inform(QString::fromUtf8(t::approvalCaption), QString::fromUtf8(t::approvalCountRefused),
                             MessageService::Icon::Exclamation);
            // Setting the text by code does not emit editingFinished, so this does not call
            // storeCount() again.
            count_->setText(QString::number(record.number("no1")));
            return;
        }
        record.setNumber("no1", count);
        seo.write(record);
    });
}

void ApprovalDialog::done()
{
    // The count is stored before the load so that ProgramState receives the new one. Leaving the
    // box may have stored it already; the same value is then written twice. A refused count does
    // not keep the dialog open: the load and the close still follow with the old count.
    storeCount();
    errors_.runStep(QStringLiteral("gul"), [this] { ApprovalBoxes(workspace_, state_).load(); });
    close();
}

// Nothing is rolled back: titles already typed stay in the table. Only the load is left out, so
// ProgramState keeps its earlier titles until the next one.
void ApprovalDialog::cancel()
{
    close();
}

void ApprovalDialog::editLayout()
{
    // While editor_ is set, another request opens no second editor.
    if (editor_)
        return;
    errors_.runStep(QStringLiteral("양식 수정"), [this] {
        auto* editor = new print::LayoutEditor(layouts_, state_.finame, {}, messages_);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor_ = editor;
        editor->show();
    });
}

// A right click on the window's own surface opens the layout editor; the line edits answer theirs
// with their own menu. Accepting the event keeps it from going on to the parent.
void ApprovalDialog::contextMenuEvent(QContextMenuEvent* event)
{
    editLayout();
    event->accept();
}

} // namespace mixyard::reports
