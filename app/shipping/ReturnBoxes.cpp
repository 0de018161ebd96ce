/*
 * Two frames laid over the shipping screen ask for the volume of a returned load and for the
 * details of a mortar addition, and hand the answers to callbacks. Closing a box also schedules
 * its deletion, so values and callbacks are copied out before close() and the callback runs last.
 * MortarBox also reports its focus changes as status texts, and showMix and setBoxText let other
 * code fill its fields while it is open. It keeps moltal1 and form_chk in the shared state up to
 * date.
 */
#include "ReturnBoxes.h"

#include "LineEditText.h"
#include "program/ProgramState.h"
#include "day/ReturnTexts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mixyard {

namespace t = texts::returns;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QLineEdit* entry(QWidget* parent, const char* name, const QString& mask, const QString& start, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    // The object name is what setBoxText searches by, so these names must match those its callers
    // use.
    e->setObjectName(QString::fromLatin1(name));
    if (!mask.isEmpty())
        e->setInputMask(mask);
    e->setText(start);
    e->setReadOnly(readOnly);
    return e;
}

// Text that is no number counts as 0, so a cleared box confirms a volume of 0.
double volumeOf(const QLineEdit* e) { return e->text().trimmed().toDouble(); }

// A frame over the screen with the box's caption as its first row.
QFormLayout* frameBox(QFrame* box, const char* name, const char* caption)
{
    box->setObjectName(QString::fromLatin1(name));
    box->setWindowTitle(u(caption));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setFrameStyle(QFrame::Box | QFrame::Raised);
    box->setAutoFillBackground(true);
    auto* form = new QFormLayout(box);
    auto* title = new QLabel(u(caption), box);
    title->setObjectName(QStringLiteral("caption"));
    form->addRow(title);
    return form;
}

// Over the middle of the screen.
void place(QFrame* box)
{
    // The size is settled first because the centring uses it: a box 300 wide on a screen 1000 wide
    // goes to x 350.
    box->adjustSize();
    if (QWidget* screen = box->parentWidget())
        box->move((screen->width() - box->width()) / 2, (screen->height() - box->height()) / 2);
    box->raise();
}

} // namespace

ReturnTripBox::ReturnTripBox(QWidget* parent, std::function<void(double)> confirmed) : QFrame(parent)
{
    QFormLayout* form = frameBox(this, "hoy", t::returnCaption);
    auto* volume = entry(this, "Text1", QStringLiteral("9.99"), QStringLiteral("1.00"));
    form->addRow(u(t::returnVolumeLabel), volume);
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setAutoDefault(false);
    form->addRow(ok);
    // Enter only moves the focus on; the volume is handed over when the button is clicked.
    connect(volume, &QLineEdit::returnPressed, ok, [ok] { ok->setFocus(); });
    // Closed first: the number cell's editor that the confirm opens keeps the focus.
    connect(ok, &QPushButton::clicked, this, [this, volume, confirmed] {
        const double returned = volumeOf(volume);
        close();
        confirmed(returned);
    });
    place(this);
}

void ReturnTripBox::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the box without calling back.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QFrame::keyPressEvent(event);
}

MortarBox::MortarBox(QWidget* parent, ProgramState& state, Work work)
    : QFrame(parent), state_(state), work_(std::move(work))
{
    QFormLayout* form = frameBox(this, "mol", t::mortarCaption);
    volume_ = entry(this, "Text1", QStringLiteral("9.99"), QStringLiteral("1.00"));
    ratio_ = entry(this, "Text2", QStringLiteral("9"), QStringLiteral("5"));
    name_ = entry(this, "Text3", QString(), QString(), true);
    code_ = entry(this, "Text5", QStringLiteral("9-999"), QString(), true);
    form->addRow(u(t::mortarVolumeLabel), volume_);
    form->addRow(u(t::mortarRatioLabel), ratio_);
    form->addRow(u(t::mortarNameLabel), name_);
    form->addRow(u(t::mortarCodeLabel), code_);
    confirm_ = new QPushButton(QStringLiteral("확인"), this);
    confirm_->setObjectName(QStringLiteral("Command1"));
    confirm_->setAutoDefault(false);
    form->addRow(confirm_);
    // The three widgets share one filter for their focus texts; the ratio box also needs it for
    // leaving and for the double click.
    for (QWidget* w : {static_cast<QWidget*>(volume_), static_cast<QWidget*>(ratio_), static_cast<QWidget*>(confirm_)})
        w->installEventFilter(this);
    connect(volume_, &QLineEdit::returnPressed, ratio_, [this] { ratio_->setFocus(); });
    connect(ratio_, &QLineEdit::returnPressed, confirm_, [this] { confirm_->setFocus(); });
    connect(confirm_, &QPushButton::clicked, this, [this] {
        const QString r = ratio_->text().trimmed();
        const double volume = volumeOf(volume_);
        const QString name = name_->text();
        const QString code = code_->text();
        // The callback is a member of the box being closed, so a copy is called.
        auto confirmed = work_.confirmed;
        close();
        // An empty ratio is handed over as 9; otherwise its first character is, such as 5 for the
        // starting text.
        confirmed(volume, r.isEmpty() ? QLatin1Char('9') : r.at(0), name, code);
    });
    // Set on opening; a ratio of 0 sets it back in ratioLeft.
    state_.moltal1 = 1;
    place(this);
}

void MortarBox::showMix(const QString& name, const QString& code)
{
    name_->setText(name);
    code_->setText(code);
}

void MortarBox::setBoxText(const QString& objectName, const QString& text)
{
    setLineEditText(*this, objectName, text);
}

bool MortarBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == volume_)
            work_.status(u(t::mortarVolumeFocus));
        else if (watched == ratio_) {
            // The box enters itself here each time the ratio gets the focus, not when it opens.
            state_.form_chk = this;
            work_.status(u(t::mortarRatioFocus));
        } else if (watched == confirm_)
            work_.status(u(t::mortarConfirmFocus));
    } else if (event->type() == QEvent::FocusOut && watched == ratio_) {
        // There is no return, so the line edit still handles its own loss of focus.
        ratioLeft();
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == ratio_) {
        work_.lookAt(ratio_->text().trimmed());
        // The double click is used up, so the line edit does not select text with it.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void MortarBox::ratioLeft()
{
    const QString r = ratio_->text().trimmed();
    // 9 needs no lookup when the box is left, while 0 cancels the whole addition.
    if (r == QLatin1String("9"))
        return;
    if (r == QLatin1String("0")) {
        state_.moltal1 = 0;
        auto cancelled = work_.cancelled;
        close();
        cancelled();
        return;
    }
    // The callback gets the first character, or a null character for an empty box, which it has to
    // allow for.
    work_.ratioLeft(r.isEmpty() ? QChar() : r.at(0));
}

} // namespace mixyard
