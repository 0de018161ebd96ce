/*
 * Runs the ticket screen as an editor over record 1 of SONG3_PRT, with its boxes built from the
 * table in freeIssueFields(). An event filter turns focus and double-click events into entered(),
 * left() and doubleClicked(); left() stores the box first and then does what its role asks, such
 * as a code look-up. The modified mark of a box decides whether store() writes it, so code that
 * fills a box from the buffer leaves the mark cleared. The screen shares its mode, pick target and
 * mortar flag with other screens through ProgramState, and closeEvent() resets the mode and
 * target.
 */
#include "FreeIssueScreen.h"

#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "FreeIssueFields.h"
#include "FreeIssueLookup.h"
#include "FreeIssuePrint.h"
#include "FreeIssueTexts.h"
#include "LayoutUpkeepWalk.h"
#include "StatusLine.h"
#include "program/ProgramState.h"
#include "grid/EditorLimit.h"
#include "handoff/ScreenOpener.h"
#include "day/MixName.h"
#include "print/LayoutEditor.h"
#include "print/PrintData.h"
#include "tables/Catalog.h"
#include "tables/Workspace.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace mixyard {

namespace t = texts::freeIssueScreen;
namespace area = tables::area;
using Role = FreeIssueRole;

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The input pattern on a box: a pattern with literal characters between its digits (a date, a
// mix code) is an input mask of optional digits, the literals in their places; a number pattern
// takes a number with at most its digits before and after the point; a pattern of digits only
// takes that many digits or blanks, so that a code stored right-aligned keeps its blanks.
void applyPattern(QLineEdit& box, const FreeIssueField& field)
{
    const QString pattern = QString::fromLatin1(field.pattern);
    if (pattern.isEmpty())
        return;
    // In a Qt mask 9 demands a digit and 0 allows one, so the 9s are turned into 0s: 9999.99.99
    // becomes 0000.00.00 with blanks for the empty places. Demanded digits would keep Enter from
    // moving on from an unfilled box, as returnPressed is emitted only for acceptable input.
    if (pattern.contains(QLatin1Char('-')) || field.role == Role::Date) {
        QString mask = pattern;
        mask.replace(QLatin1Char('9'), QLatin1Char('0'));
        box.setInputMask(mask + QStringLiteral("; "));
        return;
    }
    QString expression;
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    // With 99.9 the point is at index 2 and the size is 4, so up to 2 digits may stand before the
    // point and 4 - 2 - 1 = 1 after it. With 9999 there is no point, and up to 4 digits or blanks
    // are taken. Both expressions accept an empty box.
    if (dot >= 0)
        expression = QStringLiteral("\\s*\\d{0,%1}(\\.\\d{0,%2})?\\s*").arg(dot).arg(pattern.size() - dot - 1);
    else
        expression = QStringLiteral("[0-9 ]{0,%1}").arg(pattern.size());
    // The box is the validator's parent, so the validator is deleted with it.
    box.setValidator(new QRegularExpressionValidator(QRegularExpression(expression), &box));
}

bool isTyped(Role role)
{
    return role != Role::Shown;
}

} // namespace

FreeIssueScreen* FreeIssueScreen::open(QWidget* caller, Mode mode, FreeIssueContext context)
{
    // lsong_name holds the open screen, from the constructor until closeEvent(). A second call
    // therefore returns null and leaves the mode flags of the open screen alone.
    if (context.state.lsong_name)
        return nullptr;
    auto* screen = new FreeIssueScreen(caller, mode, std::move(context));
    screen->run("tepo_song Init", [screen] { screen->showBuffer(); });
    screen->show();
    screen->activateWindow();
    screen->box(QStringLiteral("Text20"))->setFocus(Qt::OtherFocusReason);
    return screen;
}

FreeIssueScreen::FreeIssueScreen(QWidget* caller, Mode mode, FreeIssueContext context)
    : QWidget(nullptr, Qt::Window), c_(std::move(context)), caller_(caller), mode_(mode)
{
    setObjectName(QStringLiteral("tepo_song"));
    setWindowTitle(u(t::caption));
    setAttribute(Qt::WA_DeleteOnClose);
    // One flag is set to 1 and the other to 0 each time. FreeIssuePrint::run() later reads 수정발행 to
    // decide whether the ticket is written back.
    c_.state.임의발행 = mode == Mode::Free ? 1 : 0;
    c_.state.수정발행 = mode == Mode::Correction ? 1 : 0;
    c_.state.lsong_name = this;
    // The screen is a window of its own without a parent, so the caller has to be disabled here by
    // hand and enabled again in closeEvent().
    if (caller_)
        caller_->setEnabled(false);
    // Everything this screen reports is shown on it as well as on the shipping screen.
    status_ = new StatusLine(this, std::move(c_.showStatus));
    c_.showStatus = status_->shower();
    buildControls();
}

FreeIssueScreen::~FreeIssueScreen() = default;

void FreeIssueScreen::buildControls()
{
    auto* layout = new QGridLayout(this);
    title_ = new QLabel(u(t::title), this);
    title_->setObjectName(QStringLiteral("Label1"));
    title_->setAlignment(Qt::AlignCenter);
    QFont big = title_->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    title_->setFont(big);
    layout->addWidget(title_, 0, 0, 1, 4);

    int at = 0;
    // Two fields stand in each grid row, each taking a caption column and a box column; row 0 is
    // the title. The fourth field, at = 3, goes to row 2 with its caption in column 2 and its box
    // in column 3.
    const auto place = [&](const char* caption, QWidget* what) {
        const int row = 1 + at / 2;
        const int column = (at % 2) * 2;
        if (caption)
            layout->addWidget(new QLabel(u(caption), this), row, column);
        layout->addWidget(what, row, column + 1);
        ++at;
    };
    // These boxes are not bound to a field and are not entered in boxes_, so showBuffer() and
    // storeEdited() pass them by. They are still found by name through box().
    const auto fixedBox = [](QWidget* parent, const char* name, const QString& text = {}) {
        auto* b = new QLineEdit(text, parent);
        b->setObjectName(QLatin1String(name));
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    for (const FreeIssueField& f : freeIssueFields()) {
        // The ticket form digit and the mortar ratio share their row with a box of their own.
        QWidget* row = nullptr;
        QHBoxLayout* rowLayout = nullptr;
        if (f.role == Role::FormDigit || f.role == Role::MortarRatio) {
            row = new QWidget(this);
            rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
        }
        if (f.role == Role::MortarRatio) {
            // The ratio 1 : n, the 1 fixed.
            rowLayout->addWidget(fixedBox(row, "Text24", QStringLiteral("1")));
            rowLayout->addWidget(new QLabel(QStringLiteral(":"), row));
        }
        auto* box = new QLineEdit(row ? row : this);
        box->setObjectName(QLatin1String(f.control));
        boxes_[box->objectName()] = box;
        if (f.toolTip)
            box->setToolTip(u(f.toolTip));
        if (!isTyped(f.role)) {
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::NoFocus);
        } else {
            applyPattern(*box, f);
            box->installEventFilter(this);
            // Enter acts like Tab: the focus moves, and the box left is stored and looked up by
            // the event filter.
            connect(box, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        }
        // The shipper's length limit comes from its field in the HOCHING schema, with the codec of
        // that table.
        if (f.role == Role::Shipper)
            run("Text1 limit", [&] {
                const dbf::Schema& schema = c_.workspace.area(area::HOCHING).schema();
                EditorLimit(schema.field(schema.require(f.field)), schema.codec())
                    .apply(*box, [this](const QString& why) {
                        if (c_.showStatus)
                            c_.showStatus(why);
                    });
            });
        if (!row) {
            place(f.label, box);
            continue;
        }
        rowLayout->addWidget(box);
        if (f.role == Role::FormDigit) {
            formText_ = fixedBox(row, "Text17");
            rowLayout->addWidget(formText_);
        }
        place(f.label, row);
    }

    auto* buttons = new QHBoxLayout;
    print_ = new QPushButton(u(t::print), this);
    print_->setObjectName(QStringLiteral("Command1"));
    // Without this policy Qt does not emit customContextMenuRequested, and a right click would not
    // start the layout walk.
    print_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(print_, &QWidget::customContextMenuRequested, this, [this] { startLayoutWalk(); });
    auto* exit = new QPushButton(this);
    exit->setObjectName(QStringLiteral("Command2"));
    exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit->setToolTip(u(t::exitTip));
    // A click on it must not first leave the box being typed in: an empty code box would open
    // its master form and the screen could not be left by the mouse. Esc is its key.
    exit->setFocusPolicy(Qt::NoFocus);
    connect(exit, &QPushButton::clicked, this, [this] { close(); });
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(exit);
    layout->addLayout(buttons, 2 + at / 2, 0, 1, 4);
    layout->addWidget(status_, 3 + at / 2, 0, 1, 4);
}

QLineEdit* FreeIssueScreen::box(const QString& control) const
{
    // Bound boxes come from the map; the fixed ones, such as Text17, are searched among the
    // children. The result is null for an unknown name.
    const auto it = boxes_.find(control);
    return it == boxes_.end() ? findChild<QLineEdit*>(control) : it->second;
}

void FreeIssueScreen::run(const char* statement, const std::function<void()>& step)
{
    c_.errors.runStep(QString::fromLatin1(statement), step);
}

QString FreeIssueScreen::boxText(const QLineEdit* box) const
{
    if (box->inputMask().isEmpty())
        return box->text();
    // With a mask, text() drops the blanks but keeps the literals, so digits could close up and an
    // empty date would not be an empty string. The displayed text keeps every place, and one
    // without a digit counts as empty.
    const QString shown = box->displayText();
    for (const QChar c : shown) {
        if (c.isDigit())
            return shown;
    }
    return {};
}

void FreeIssueScreen::showBuffer()
{
    FreeIssueBuffer buffer(c_.workspace);
    // goFirst() must come first because it makes record 1 when the buffer is empty, and the form
    // digit is read from that record. The digit is normalised before the loop, so its box already
    // shows the 0 or 1 stored.
    buffer.goFirst();
    formText_->setText(FreeIssuePrint::normaliseFormDigit(c_.workspace));
    for (const FreeIssueField& f : freeIssueFields()) {
        QLineEdit* b = boxes_.at(QLatin1String(f.control));
        b->setText(buffer.text(f));
        b->setModified(false);
    }
}

void FreeIssueScreen::showFormDigit()
{
    formText_->setText(FreeIssuePrint::normaliseFormDigit(c_.workspace));
    QLineEdit* digit = boxes_.at(QStringLiteral("Text16"));
    digit->setText(FreeIssueBuffer(c_.workspace).text(*freeIssueField(QStringLiteral("Text16"))));
    digit->setModified(false);
}

bool FreeIssueScreen::eventFilter(QObject* watched, QEvent* event)
{
    auto* b = qobject_cast<QLineEdit*>(watched);
    const FreeIssueField* f = b ? freeIssueField(b->objectName()) : nullptr;
    if (!f)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        entered(b, *f);
        break;
    case QEvent::FocusOut: {
        // Leaving is the operator moving on within the screen: not the window losing the focus,
        // nor the screen being disabled while a master-data form is open.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A store and look-up at these moments could open a master form merely because the
        // operator switched windows or opened a context menu.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isEnabled() &&
            !c_.screens.masterFormOpen())
            left(b, *f);
        break;
    }
    case QEvent::MouseButtonDblClick:
        doubleClicked(b, *f);
        // The event is consumed, so the box does not also select the word under the mouse.
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FreeIssueScreen::entered(QLineEdit*, const FreeIssueField& field)
{
    switch (field.role) {
    case Role::Date:
        title_->setText(u(mode_ == Mode::Free ? t::titleFree : t::titleCorrection));
        break;
    case Role::MortarRatio:
        // The mortar mix and the ordinary mix are picked from the same master form; moltal1 is 1
        // while the pick is for the mortar and 0 otherwise.
        c_.state.moltal1 = 1;
        break;
    case Role::MortarVolume:
        c_.state.moltal1 = 0;
        break;
    default:
        break;
    }
}

void FreeIssueScreen::left(QLineEdit* box, const FreeIssueField& field)
{
    run("Valid", [&] {
        // Storing comes first so that the steps below work on what the box holds afterwards: after
        // a refused entry that is the old value. They run even when the box was not edited, so
        // passing through a code box looks its code up again.
        store(box, field);
        switch (field.role) {
        case Role::Date:
            // Every pick made from this screen lands here.
            c_.state.form_chk = this;
            break;
        case Role::Code:
            lookUpCode(box, field);
            break;
        case Role::FormDigit:
            showFormDigit();
            break;
        case Role::MortarRatio:
            mortarRatioLeft(boxText(box).trimmed());
            break;
        default:
            break;
        }
    });
}

void FreeIssueScreen::doubleClicked(QLineEdit* box, const FreeIssueField& field)
{
    run("DblClick", [&] {
        switch (field.role) {
        case Role::Time:
            box->setText(c_.clock.now().toString(QStringLiteral("HHmm")));
            // setText() clears the modified mark, and store() skips a box without it, so the mark
            // is set by hand to get the time written.
            box->setModified(true);
            store(box, field);
            break;
        case Role::Code:
            store(box, field);
            if (*field.master == MasterKind::MixDesigns)
                c_.state.moltal1 = 0;
            openMaster(*field.master, boxText(box).trimmed());
            break;
        case Role::MortarRatio:
            store(box, field);
            openMortarPick(boxText(box).trimmed());
            break;
        default:
            break;
        }
    });
}

void FreeIssueScreen::store(QLineEdit* box, const FreeIssueField& field)
{
    // Only edited boxes are written, so a value merely shown is never written back in its
    // displayed form.
    if (!box->isModified())
        return;
    FreeIssueBuffer buffer(c_.workspace);
    if (const auto why = buffer.store(field, boxText(box))) {
        if (c_.showStatus)
            c_.showStatus(*why);
    }
    // The box shows what the field now holds: the value stored, or the old one when refused.
    box->setText(buffer.text(field));
    box->setModified(false);
}

void FreeIssueScreen::storeEdited()
{
    // This stores without the look-ups of left(), so no master form can open during printing or
    // closing.
    for (const FreeIssueField& f : freeIssueFields()) {
        if (isTyped(f.role))
            store(boxes_.at(QLatin1String(f.control)), f);
    }
}

void FreeIssueScreen::lookUpCode(QLineEdit* box, const FreeIssueField& field)
{
    const MasterKind kind = *field.master;
    if (kind == MasterKind::MixDesigns)
        c_.state.moltal1 = 0;
    const QString typed = boxText(box).trimmed();
    // A partial code is completed: where 12 is typed and the first match is 120, both the buffer
    // and the box get 120. The buffer is written by writeMatch(), so the mark is cleared and the
    // box is not stored again.
    if (const auto match = freeissuelookup::byCode(c_.workspace, kind, typed)) {
        freeissuelookup::writeMatch(c_.workspace, kind, *match);
        box->setText(match->code);
        box->setModified(false);
        boxes_.at(QLatin1String(field.nameControl))->setText(match->name);
        return;
    }
    // An empty code never matches, so leaving a blank code box opens the master form as well.
    openMaster(kind, typed);
}

void FreeIssueScreen::mortarRatioLeft(const QString& ratio)
{
    FreeIssueBuffer buffer(c_.workspace);
    // A ratio of 0 means no mortar: its mix name, mix code and volume are cleared, and the three
    // boxes are filled again from the buffer. With 9 the fields stay as they are. Another ratio,
    // say 3, is looked up by its first character, and the pick opens when no mix is found.
    if (ratio == QLatin1String("0")) {
        buffer.setText("M_BHAP", {});
        buffer.setText("M_BCODE", {});
        buffer.setNumber("MOLLUBE", 0);
        for (const char* control : {"Text23", "Text25", "Text26"})
            boxes_.at(QLatin1String(control))->setText(buffer.text(*freeIssueField(QLatin1String(control))));
        c_.state.moltal1 = 0;
        return;
    }
    // 9: a mortar mix picked directly, not by its ratio.
    if (ratio == QLatin1String("9"))
        return;
    // An empty ratio has no first character, so a null QChar is passed instead of reading at(0).
    if (const auto mix = findMortarDesign(c_.workspace.area(area::IM_BAEHAP), ratio.isEmpty() ? QChar() : ratio.at(0))) {
        buffer.setText("M_BHAP", mix->name);
        buffer.setText("M_BCODE", mix->code);
        boxes_.at(QStringLiteral("Text23"))->setText(mix->name);
        boxes_.at(QStringLiteral("Text25"))->setText(mix->code);
        return;
    }
    openMortarPick(ratio);
}

void FreeIssueScreen::openMaster(MasterKind kind, const QString& lookCode)
{
    // The code to start at is put into the shared state before the form is opened; the same goes
    // for moltal1, which the callers set before coming here.
    c_.state.look_code = lookCode;
    c_.state.head = 1;
    c_.screens.openMasterForm(this, {kind});
}

void FreeIssueScreen::openMortarPick(const QString& ratio)
{
    // The form opens at the mix of the ratio where there is one.
    const auto mix = findMortarDesign(c_.workspace.area(area::IM_BAEHAP), ratio.isEmpty() ? QChar() : ratio.at(0));
    c_.state.moltal1 = 1;
    openMaster(MasterKind::MixDesigns, mix ? mix->code : ratio);
}

void FreeIssueScreen::setBoxText(const QString& objectName, const QString& text)
{
    // An unknown name is ignored. The text is only shown: with the mark cleared store() passes it
    // by, so the picked value reaches the buffer only if it is written there separately.
    if (QLineEdit* b = box(objectName)) {
        b->setText(text);
        b->setModified(false);
    }
}

void FreeIssueScreen::print()
{
    run("Command1_Click", [&] {
        // The ticket is printed from the buffer, so a box that still has the focus must be stored
        // before the run.
        storeEdited();
        FreeIssuePrint ticketPrint(c_.workspace, c_.state, c_.messages, c_.printer, c_.errors, c_.showStatus);
        // A free ticket leaves the screen open on the buffer, ready for the next one.
        if (ticketPrint.run() == FreeIssuePrint::Outcome::PrintedAndClose) {
            if (c_.redraw)
                c_.redraw();
            // Closing inside the step is possible because WA_DeleteOnClose deletes the screen
            // later, from the event loop, and not within close().
            close();
        }
    });
}

void FreeIssueScreen::startLayoutWalk()
{
    // walk_ is a QPointer and becomes null when the finished walk is deleted, which allows the
    // next one to start.
    if (walk_)
        return;
    print::PrintData current;
    run("layout walk", [&] {
        current.records.push_back(print::firstRecord(c_.workspace.area(area::SONG3_PRT)));
        current.settings = print::firstRecord(c_.workspace.area(area::HOCHING));
    });
    // The lambda holds its own copy of the records, so each editor of the walk gets the data read
    // at the start, even if the buffer changes meanwhile.
    auto openEditor = [this, current](const QString& layout) {
        auto* editor = new print::LayoutEditor(c_.layouts, layout, current, c_.messages);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->show();
        return editor;
    };
    walk_ = new LayoutUpkeepWalk(c_.layouts, c_.messages, c_.errors, openEditor, c_.showMenuBar, this);
    // The connection is made before start(), so even a walk that ends at once is deleted.
    // deleteLater lets the walk return from its own signal first.
    connect(walk_, &LayoutUpkeepWalk::finished, walk_, &QObject::deleteLater);
    walk_->start();
}

void FreeIssueScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // close() leads to closeEvent(), so Esc keeps the last entry just as the exit button does.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FreeIssueScreen::closeEvent(QCloseEvent* event)
{
    // What was typed last is kept, as leaving the box would keep it.
    run("tepo_song Unload", [&] { storeEdited(); });
    c_.state.수정발행 = 0;
    c_.state.임의발행 = 0;
    // The pick target and the screen pointer are cleared only if they still name this screen, so
    // that they neither dangle after its deletion nor wipe out another screen's entry.
    if (c_.state.form_chk == this)
        c_.state.form_chk = nullptr;
    if (c_.state.lsong_name == this)
        c_.state.lsong_name = nullptr;
    // The caller may have been destroyed in the meantime; the QPointer is then null. It is enabled
    // before the window goes, so that it can become active again.
    if (caller_)
        caller_->setEnabled(true);
    emit closed();
    QWidget::closeEvent(event);
}

} // namespace mixyard
