/*
 * Shows one ticket as a row of read-only copies with three entries below, and hands those entries
 * to the issue callback. Enter moves from target to time to digit, and in the digit entry calls
 * issue(). The callback's answer decides what follows: true closes the box, false puts the focus
 * back on the target. keepStatus_ ties issue() to the event filter, so that this return of the
 * focus does not write over the status line.
 */
#include "ReturnIssueBox.h"

#include "day/ReturnTexts.h"
#include "tables/dbf/Record.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mixyard {

namespace t = texts::returns;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The number becomes the object name, Text1 to Text10 for the copies and Text11 to Text13 for the
// entries; the opener finds the target entry by the name Text11.
QLineEdit* entry(QWidget* parent, int number, const char* mask, const QString& text, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Text%1").arg(number));
    // The mask is set before the text, so that the text is fitted into it. An empty mask leaves
    // the entry free.
    if (*mask)
        e->setInputMask(QString::fromLatin1(mask));
    e->setText(text);
    e->setReadOnly(readOnly);
    // As wide as what it holds: a masked entry as its mask, a text as itself but at least six
    // and at most sixteen digits wide; so the box's one row of copies fits on the screen.
    const QFontMetrics metrics(e->font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('9'));
    // With digits 8 pixels wide, the mask 9-999 counts five characters plus one, so 48 pixels and
    // 60 with the margin. A free text lies between 48 and 128 before the margin.
    const int content = *mask ? digit * (static_cast<int>(std::strlen(mask)) + 1)
                              : std::clamp(metrics.horizontalAdvance(text.trimmed()), 6 * digit, 16 * digit);
    e->setFixedWidth(content + 12);
    return e;
}

QString textOf(const dbf::Record& r, const char* field) { return QString::fromStdString(r.text(field)); }

} // namespace

ReturnIssueBox::ReturnIssueBox(QWidget* parent, const dbf::Record& ticket, Work work)
    : QFrame(parent), work_(std::move(work))
{
    setObjectName(QStringLiteral("hoycar"));
    setWindowTitle(u(t::issueCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Raised);
    setAutoFillBackground(true);

    const QString code = QString::number(std::lround(ticket.number("CODE")));
    const QString digit = textOf(ticket, "BNO").trimmed();
    struct Copy {
        const char* label;
        const char* mask;
        QString text;
    };
    // The texts are shaped for their masks: a volume of 1.5 becomes 1.50 to fill 9.99. The order
    // of this list is also the order of the columns, which the entries below rely on.
    const Copy copies[] = {
        {t::issueOrderLabel, "99", code},
        {t::issueCustomerLabel, "", textOf(ticket, "SAHO")},
        {t::issueSiteLabel, "", textOf(ticket, "HYUN")},
        {t::issueMixCodeLabel, "9-999", textOf(ticket, "BCODE")},
        {t::issueMixLabel, "99-999-99XXX", textOf(ticket, "BHAP")},
        {t::issueVolumeLabel, "9.99", QString::number(ticket.number("LUBE"), 'f', 2)},
        {t::issueTruckLabel, "9999", textOf(ticket, "CNO")},
        {t::issueDriverLabel, "", textOf(ticket, "NAME")},
        {t::issueTimeLabel, "XXXX", textOf(ticket, "TIME")},
        {t::issuePlantLabel, "9", digit},
    };
    auto* grid = new QGridLayout(this);
    auto* caption = new QLabel(u(t::issueCaption), this);
    caption->setObjectName(QStringLiteral("caption"));
    grid->addWidget(caption, 0, 0, 1, 10);
    // Each box with its label above it: the ticket's copies, then what the operator types.
    const auto place = [&](QLineEdit* box, const char* label, int row, int column) {
        auto* name = new QLabel(u(label), this);
        name->setBuddy(box);
        grid->addWidget(name, row, column);
        grid->addWidget(box, row + 1, column);
    };
    int number = 1;
    for (const Copy& c : copies) {
        place(entry(this, number, c.mask, c.text, true), c.label, 1, number - 1);
        ++number;
    }
    // Created in the order target, time, digit, because focusNextChild() follows the tab order,
    // and that is by default the order of creation.
    target_ = entry(this, number++, "99", code, false);
    time_ = entry(this, number++, "XXXX", QStringLiteral("-"), false);
    digit_ = entry(this, number++, "9", digit, false);
    place(target_, t::issueTargetLabel, 3, 0);
    // Columns 8 and 9 put the time and the digit under their copies, as column 0 does for the
    // target.
    place(time_, t::issueTimeLabel, 3, 8);
    place(digit_, t::issuePlantLabel, 3, 9);
    for (QLineEdit* e : {target_, time_, digit_})
        e->installEventFilter(this);

    adjustSize();
    // Centred on the parent; a box larger than the parent starts at 0 instead of a negative
    // position.
    if (parent)
        move(std::max(0, (parent->width() - width()) / 2), std::max(0, (parent->height() - height()) / 2));
    raise();
}

bool ReturnIssueBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && !keepStatus_) {
        if (watched == target_)
            work_.status(u(t::issueTargetFocus));
        else if (watched == time_)
            work_.status(u(t::issueTimeFocus));
        else
            work_.status(u(t::issueBoxFocus));
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == digit_)
                issue();
            else
                focusNextChild();
            return true;
        }
        if (key == Qt::Key_Escape)
            return true; // no way out but the issue
    }
    return QFrame::eventFilter(watched, event);
}

void ReturnIssueBox::issue()
{
    // toInt() gives 0 for an empty entry, so the callback must expect 0 as target or digit. An
    // untouched time arrives as a single dash.
    const int target = target_->text().trimmed().toInt();
    const int digit = digit_->text().trimmed().toInt();
    if (work_.issue(target, time_->text().trimmed(), digit)) {
        // With WA_DeleteOnClose the deletion is only scheduled here, so the event filter that
        // called this can still return through the object.
        close();
        return;
    }
    // Back to the target, with the refusal left in the status line.
    keepStatus_ = true;
    // In the active window FocusIn is delivered during this call, so the flag is needed only
    // around it.
    target_->setFocus(Qt::OtherFocusReason);
    keepStatus_ = false;
}

} // namespace mixyard
