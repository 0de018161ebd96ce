// The pick-and-maintain forms on screen: opened from a calling screen, driven by their keys,
// mouse and search boxes.

#include "MasterTestSupport.h"
#include "grid/WorkAreaModel.h"
#include "master/MasterForm.h"
#include "master/MasterForms.h"

#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

using namespace mixyard;
using namespace mastertest;
namespace area = tables::area;

namespace {

// Pick mode paints the rows blue and the current one amber. Maintain mode paints the code column
// grey-green and the others white, with no colour for the current row.
const QColor blue(40, 148, 255);
const QColor amber(240, 208, 48);
const QColor greyGreen(192, 220, 192);
const QColor white(255, 255, 255);

// Shared setup for the form tests: a calling screen, the form registry and helpers that open a
// form, send it keys and let Qt finish its deletions. The tables, the state and the message log
// come from the base class.
class MasterFormTest : public MasterTables {
protected:
    MasterFormTest()
    {
        state.recpos = 1; // the day's first order
        state.ip_pos = 1; // the plant's current queue row
    }
    // Deletes forms that are still waiting for deleteLater while the caller and the registry are
    // alive; the body of a destructor runs before its members are destroyed.
    ~MasterFormTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Opens a form to choose a record for the calling screen. lookCode is the code to start on,
    // and a null string stands for none.
    MasterForm* pick(MasterKind kind, const QString& lookCode, int head = 0)
    {
        return activate(forms.openToPick(kind, &caller, lookCode, head));
    }
    // Opens a form directly in maintenance, without a pick beforehand.
    MasterForm* maintain(MasterKind kind, const QString& cellText = {})
    {
        return activate(forms.openForMaintenance(kind, &caller, cellText));
    }
    // A form that did not open ends the test as a failure instead of a null form for its steps.
    MasterForm* activate(MasterForm* form)
    {
        if (!form)
            throw std::runtime_error("the master form did not open");
        // Focus goes to widgets of the active window, and an offscreen run has no user to activate
        // it. Without this, focusWidget() in key() and type() would not report the form's widgets.
        QApplication::setActiveWindow(form);
        form->grid()->setFocus();
        QCoreApplication::processEvents();
        return form;
    }

    // A key to whatever has the focus in the form (the grid, its editor, a search box).
    void key(MasterForm* form, int k)
    {
        // Keys follow the focus as they would for an operator, so the same helper reaches the
        // grid, an open cell editor or a search box. If the focus is nowhere or outside the form,
        // the grid gets the key.
        QWidget* target = QApplication::focusWidget();
        if (!target || !form->isAncestorOf(target))
            target = form->grid();
        QTest::keyClick(target, static_cast<Qt::Key>(k), Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    // Opens the editor of the current cell and types `text` into it.
    QLineEdit* type(MasterForm* form, const QString& text)
    {
        // Leaves the editor open with the text in it. Nothing is stored until the test sends the
        // key that commits it, and a null result means no line editor received the focus.
        form->grid()->edit(form->grid()->currentIndex());
        QCoreApplication::processEvents();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor)
            return nullptr;
        QTest::keyClicks(editor, text);
        return editor;
    }
    // Called from outside an event loop, processEvents leaves DeferredDelete events waiting, so
    // they are sent by hand. Tests that expect a form to be gone, or that open the next one, must
    // call this after closing.
    void settle() { QCoreApplication::processEvents(); QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Asks the model for its colour rather than reading pixels, so selection and style do not
    // affect the result.
    QColor background(MasterForm* form, int row, int column)
    {
        return form->model()->data(form->model()->index(row, column), Qt::BackgroundRole).value<QBrush>().color();
    }
    // Row numbers change with the sort order and with deleted rows, so tests keep the record
    // number and translate it here when needed. The result is -1 for a record the grid does not
    // show.
    int rowOf(MasterForm* form, std::uint32_t recno) { return form->model()->rowOf(recno); }

    TestCaller caller;
    // Declared after the caller and therefore destroyed before it. The arguments are members of
    // the base class and are already constructed at this point.
    MasterForms forms{state, ws, errors, messages};
};

// What one kind of form shows. The two titles tell the modes apart where they differ, and the
// headers list just the leading columns.
struct FormTexts {
    MasterKind kind;
    const char* objectName;
    const char* caption;
    const char* pickTitle;
    const char* maintainTitle;
    std::vector<const char*> headers;
    const char* exitToolTip;
    // Object names of the search boxes with their tooltips; an empty list states that the form has
    // none.
    std::vector<std::pair<const char*, const char*>> searchTips; // Text1, Text2 tooltips
    bool maximisable;
};

// Trucks, aggregates and cements use the same title in both modes, so for them the mode is proved
// by state.isediting and not by the title. The truck form's second box is listed with an empty
// tooltip, which still requires the box to exist.
const FormTexts formTexts[] = {
    {MasterKind::Customers, "ger", "거래처관리", "거래처 선택", "거래처 관리", {"코 드", "거 래 처 명"}, "거래처 관리 나가기",
     {{"Text1", "찾는번호의 일부 또는 전부를 입력 하십시오!!!"}, {"Text2", "찾는거래처명의 일부 또는 전부를 입력 하십시오!!!"}},
     false},
    {MasterKind::Sites, "hyun", "현장관리", "현  장 선택", "현  장 관리", {"코드", "현 장  명"}, "현장 관리 나가기",
     {{"Text1", "찾는번호의 일부 또는 전부를 입력 하십시오!!!"}, {"Text2", "찾는현장명의 일부 또는 전부를 입력 하십시오!!!"}},
     false},
    {MasterKind::Trucks, "car", "차량관리", "차량 관리", "차량 관리", {"코드", "기 사 명"}, "",
     {{"Text1", "찾는번호의 일부 또는 전부를 입력 하고 엔터를 치십시오!!!"}, {"Text2", ""}}, false},
    {MasterKind::Aggregates, "gol", "골재관리", "골재관리", "골재관리", {"코드", "골 재 종 류"}, "", {}, false},
    {MasterKind::Cements, "siment", "시멘트관리", "시멘트관리", "시멘트관리", {"코드", "시멘트종류", "FLY(%)"}, "", {}, false},
    {MasterKind::MixDesigns, "bhap", "배합관리", "배  합 선택", "배  합 관리",
     {"코드", "골재", "강도", "슬럼프", "혼 화 제", "구분"}, "",
     {{"Text1", "찾는번호의 일부 또는 전부를 입력 하고 엔터를 치십시오!!!"},
      {"Text2", "찾는번호의 일부 또는 전부를 입력 하고 엔터를 치십시오!!!"}},
     true},
};

// Takes each form through a whole life: open for picking, refuse to close, switch to maintenance,
// leave by the exit button. It checks at both ends what the form does to its caller and the shared
// state.
TEST_F(MasterFormTest, EveryFormShowsItsTextsAndDisablesItsCallerUntilItUnloads)
{
    for (const FormTexts& t : formTexts) {
        SCOPED_TRACE(t.objectName);
        MasterForm* form = pick(t.kind, QString());
        ASSERT_NE(form, nullptr);
        // A QPointer becomes null when the form is deleted, which the raw pointer cannot tell.
        QPointer<MasterForm> alive(form);
        EXPECT_EQ(form->objectName(), t.objectName);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(t.caption));
        EXPECT_EQ(form->titleLabel()->text(), QString::fromUtf8(t.pickTitle));
        EXPECT_TRUE(form->isVisible());
        // The form blocks its caller by disabling it, not by being modal, so other windows and the
        // event loop go on working.
        EXPECT_FALSE(form->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(bool(form->windowFlags() & Qt::WindowMaximizeButtonHint), t.maximisable);
        EXPECT_FALSE(caller.isEnabled());
        // While the form is open the shared state points to the form and to the screen that opened
        // it; the entry for the form must be cleared again on exit.
        EXPECT_EQ(state.ed_name, form);
        EXPECT_EQ(state.form_chk, &caller);

        // The model may have more columns than the texts name, for example the one that marks
        // deleted rows, so this is a lower bound.
        ASSERT_EQ(form->model()->columnCount() >= static_cast<int>(t.headers.size()), true);
        for (std::size_t i = 0; i < t.headers.size(); ++i)
            EXPECT_EQ(form->model()->headerData(static_cast<int>(i), Qt::Horizontal).toString(), QString::fromUtf8(t.headers[i]));
        EXPECT_EQ(form->model()->data(form->model()->index(0, 0), Qt::ToolTipRole).toString(),
                  "추가 하려면 오른쪽 마우스를 클릭하세요");
        EXPECT_EQ(form->grid()->toolTip(), "헤더를 클릭하면 그 순으로 정렬됩니다.");
        EXPECT_EQ(form->exitButton()->toolTip(), QString::fromUtf8(t.exitToolTip));
        EXPECT_TRUE(form->exitButton()->text().isEmpty());
        EXPECT_FALSE(form->exitButton()->icon().isNull());
        for (const auto& [name, tip] : t.searchTips) {
            ASSERT_NE(form->searchBox(name), nullptr) << name;
            EXPECT_EQ(form->searchBox(name)->toolTip(), QString::fromUtf8(tip));
        }
        if (t.searchTips.empty()) {
            EXPECT_EQ(form->findChild<QLineEdit*>("Text1"), nullptr);
        }

        // The title bar cannot close it.
        form->close();
        // close() is turned down, so the way out for these tests is the exit button or a key.
        EXPECT_TRUE(form->isVisible());

        // Switches from picking to maintenance within the same form.
        key(form, Qt::Key_F2);
        EXPECT_EQ(form->titleLabel()->text(), QString::fromUtf8(t.maintainTitle));
        EXPECT_TRUE(state.isediting);

        form->exitButton()->click();
        // The click schedules the deletion; the pointer below is null once the pending events have
        // been sent.
        settle();
        EXPECT_TRUE(alive.isNull());
        EXPECT_TRUE(caller.isEnabled());
        EXPECT_EQ(state.ed_name, nullptr);
        EXPECT_FALSE(state.isediting);
    }
    // Checked after all the forms, so one that reported an error while looking right is still
    // caught.
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(MasterFormTest, SearchBoxLabelsAndKeyMarks)
{
    // Gathers the label texts except the title, which has its own checks. They are compared as an
    // ordered list, so an extra label or another order fails too.
    auto labels = [](MasterForm* form) {
        QStringList out;
        for (QLabel* l : form->findChildren<QLabel*>())
            if (l != form->titleLabel())
                out << l->text();
        return out;
    };
    MasterForm* form = pick(MasterKind::Customers, {});
    EXPECT_EQ(labels(form), (QStringList{"찾는번호?", "찾는업체?"}));
    // One form can be open at a time, so each has to be gone before the next is requested, or the
    // request returns null.
    form->exitButton()->click();
    settle();
    form = pick(MasterKind::Trucks, {});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(labels(form), (QStringList{"찾는번호?", "찾는이름?"}));
    form->exitButton()->click();
    settle();
    form = pick(MasterKind::MixDesigns, {});
    ASSERT_NE(form, nullptr);
    // The mix design form alone of the three shows the keys F3 and F4 next to its boxes.
    EXPECT_EQ(labels(form), (QStringList{"찾는번호?", "(F3)", "찾는규격?", "(F4)"}));
}

// Follows a pick to its end: the current record moves with the grid, Enter copies it into the
// order at state.recpos, and the caller is told which row changed.
TEST_F(MasterFormTest, EnterInPickModePicksIntoTheScheduleOrderAndUnloads)
{
    state.recpos = 1;
    MasterForm* form = pick(MasterKind::Customers, "2");
    QPointer<MasterForm> alive(form);
    // A work file that lives exactly as long as the form; the check near the end expects it to be
    // gone.
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "GER.$$$"));
    // The first customer in code order whose code contains 2.
    EXPECT_EQ(form->currentRecno(), 2u);
    // state.now_recno has to follow the grid's current record, both on opening and after each
    // move.
    EXPECT_EQ(state.now_recno, 2);
    EXPECT_EQ(form->grid()->currentIndex().column(), 0);

    key(form, Qt::Key_Down);
    EXPECT_EQ(state.now_recno, 3);
    key(form, Qt::Key_Return);
    settle();
    EXPECT_TRUE(alive.isNull());
    // Record 3 was current when Enter was pressed, so its code and name are what the order row
    // receives.
    EXPECT_EQ(field(area::CHUL_YEJUNG, 1, "SCODE"), "100003");
    EXPECT_EQ(field(area::CHUL_YEJUNG, 1, "SAHO"), "서해산업개발");
    // Comparing the whole list also proves that the caller was told once, not again when the form
    // unloaded.
    EXPECT_EQ(caller.picked, (std::vector<std::pair<int, std::uint32_t>>{{area::CHUL_YEJUNG, 1}}));
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "GER.$$$"));
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(MasterFormTest, APickWithoutACurrentRowWritesNothing)
{
    state.recpos = 1;
    // Keeps the raw bytes of the order, so a change to any field of it would be seen.
    const std::string before = area(area::CHUL_YEJUNG).table().read(1).bytes();
    MasterForm* form = pick(MasterKind::Customers, "777");
    // No customer code contains 777, and 0 is the record number that stands for no current row.
    EXPECT_EQ(form->currentRecno(), 0u);
    form->exitButton()->click();
    settle();
    EXPECT_EQ(area(area::CHUL_YEJUNG).table().read(1).bytes(), before);
    EXPECT_TRUE(caller.picked.empty());
}

// The focus is held on the code column while picking and is free while maintaining; the colours
// follow the mode and, when picking, the current row.
TEST_F(MasterFormTest, PickModeColoursAndTheCodeCellHoldingTheFocus)
{
    MasterForm* form = pick(MasterKind::Sites, "0002");
    const int current = rowOf(form, 2);
    ASSERT_GE(current, 0);
    EXPECT_EQ(background(form, current, 0), amber);
    EXPECT_EQ(background(form, current, 1), amber);
    // Looks at some row that is not current: row 1 if the current one is row 0, otherwise row 0.
    EXPECT_EQ(background(form, current == 0 ? 1 : 0, 1), blue);
    EXPECT_FALSE(form->model()->flags(form->model()->index(current, 1)) & Qt::ItemIsEditable);

    // A move to another column comes back to the code cell of the row.
    form->grid()->setCurrentIndex(form->model()->index(3, 1));
    settle();
    // The row of the move is kept and the column is put back to 0, so (3, 1) ends as (3, 0).
    EXPECT_EQ(form->grid()->currentIndex(), form->model()->index(3, 0));
    EXPECT_EQ(background(form, 3, 0), amber);
    // The row that was left must lose the amber, or two rows would look current.
    EXPECT_EQ(background(form, current, 0), blue);

    // Maintain mode: no row colour, the code column grey-green, the name white; editable.
    key(form, Qt::Key_F2);
    // The current row and row 0 are both checked, since in this mode being current makes no
    // difference to the colour.
    EXPECT_EQ(background(form, 3, 0), greyGreen);
    EXPECT_EQ(background(form, 3, 1), white);
    EXPECT_EQ(background(form, 0, 0), greyGreen);
    EXPECT_TRUE(form->model()->flags(form->model()->index(3, 0)) & Qt::ItemIsEditable);
    form->grid()->setCurrentIndex(form->model()->index(2, 1));
    settle();
    EXPECT_EQ(form->grid()->currentIndex(), form->model()->index(2, 1)); // free to move
    EXPECT_EQ(form->model()->data(form->model()->index(2, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 0));
}

// Ins works from pick mode too: it appends a record, makes it current and turns the form to
// maintenance. The forms differ in where the focus lands and in the colours, which the cases list.
TEST_F(MasterFormTest, InsAppendsARowAndSwitchesToMaintainMode)
{
    struct Case {
        MasterKind kind;
        const char* title; // after Ins
        int column;        // where the focus is after Ins
        QColor codeColour; // of the new row
    };
    for (const Case& c : {Case{MasterKind::Customers, "거래처 관리", 1, greyGreen}, Case{MasterKind::Trucks, "차량 관리", 0, greyGreen},
                          Case{MasterKind::Aggregates, "골재관리", 0, amber}, Case{MasterKind::MixDesigns, "배  합 관리", 1, greyGreen}}) {
        const MasterFormTraits& t = traitsOf(c.kind);
        SCOPED_TRACE(t.formName.toStdString());
        MasterForm* form = pick(c.kind, "1");
        // Taken before the key, because records are numbered from 1 and the new one must therefore
        // be count + 1.
        const std::uint32_t count = area(t.table->area).table().knownCount();
        key(form, Qt::Key_Insert);
        EXPECT_TRUE(state.isediting);
        EXPECT_EQ(area(t.table->area).table().knownCount(), count + 1);
        EXPECT_EQ(form->currentRecno(), count + 1);
        // The customer and mix design forms go to the column after the code, while trucks and
        // aggregates start in the code cell.
        EXPECT_EQ(form->grid()->currentIndex().column(), c.column);
        EXPECT_EQ(form->titleLabel()->text(), QString::fromUtf8(c.title));
        // The aggregate form appends without recolouring: the rows keep the pick colours.
        EXPECT_EQ(background(form, form->grid()->currentIndex().row(), 0), c.codeColour);
        EXPECT_TRUE(form->model()->flags(form->grid()->currentIndex()) & Qt::ItemIsEditable);
        form->exitButton()->click();
        settle();
    }
}

// Enter in the code cell completes the code. An empty cell gets the first free one from 0001,
// which is 0005 here, and a typed start such as 12 is filled up to 1200.
TEST_F(MasterFormTest, EnterInTheCodeCellGivesTheNextSiteCode)
{
    MasterForm* form = maintain(MasterKind::Sites);
    key(form, Qt::Key_Insert);
    const std::uint32_t added = form->currentRecno();
    // Ins need not leave the focus in the code cell, so the test goes there itself, finding the
    // row by its record number.
    form->grid()->setCurrentIndex(form->model()->index(rowOf(form, added), 0));
    key(form, Qt::Key_Return); // an empty cell: the first free code of the run from 0001
    EXPECT_EQ(field(area::IM_HYUN, added, "HCODE"), "0005");
    // Giving a code also puts the table in code order.
    EXPECT_EQ(area(area::IM_HYUN).order(), "T_HCODE");

    key(form, Qt::Key_Insert);
    const std::uint32_t second = form->currentRecno();
    form->grid()->setCurrentIndex(form->model()->index(rowOf(form, second), 0));
    ASSERT_NE(type(form, "12"), nullptr);
    key(form, Qt::Key_Return);
    EXPECT_EQ(field(area::IM_HYUN, second, "HCODE"), "1200");
    // The new code can move the row within the sorted grid; the form has to stay on the record,
    // not on the old row position.
    EXPECT_EQ(form->currentRecno(), second);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(MasterFormTest, AWholeCodeThatIsThereAlreadyIsEmptiedOnLeavingTheCell)
{
    MasterForm* form = maintain(MasterKind::Customers);
    key(form, Qt::Key_Insert);
    const std::uint32_t added = form->currentRecno();
    form->grid()->setCurrentIndex(form->model()->index(rowOf(form, added), 0));
    ASSERT_NE(type(form, "100002"), nullptr);
    key(form, Qt::Key_Return); // a whole code: stored as typed
    // Enter alone does not refuse the duplicate. The check comes when the cell is left, which is
    // the move to column 1 below.
    EXPECT_EQ(field(area::IM_GER, added, "GCODE"), "100002");
    form->grid()->setCurrentIndex(form->model()->index(rowOf(form, added), 1));
    settle();
    // Fatal, because last() needs at least one message.
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.last().text, "이미존재");
    // Just the newly typed code is emptied; record 2, which had it first, keeps its own.
    EXPECT_EQ(field(area::IM_GER, added, "GCODE"), "");
    EXPECT_EQ(field(area::IM_GER, 2, "GCODE"), "100002");
    EXPECT_EQ(form->currentRecno(), added);

    // The row left without a code goes when the form closes.
    form->exitButton()->click();
    settle();
    // A code is required, so closing the form deletes a row that still has none.
    EXPECT_TRUE(deleted(area::IM_GER, added));
}

// While deleted rows are shown, a code that only a deleted row holds is taken all the same: the
// deleted row may be restored.
TEST_F(MasterFormTest, AWholeCodeHeldOnlyByAShownDeletedRowIsTaken)
{
    // One kind of form with its table, its code field and the code held by record 2.
    struct Case {
        MasterKind kind;
        int area;
        const char* field;
        const char* code; // record 2's
    };
    const Case cases[] = {{MasterKind::Customers, area::IM_GER, "GCODE", "100002"},
                          {MasterKind::Sites, area::IM_HYUN, "HCODE", "0002"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Makes sure the test data still holds the code it is about to type, so a changed fixture
        // fails here and not in a confusing place.
        ASSERT_EQ(field(c.area, 2, c.field), c.code);
        area(c.area).setDeleted(2, true);
        // The switch belongs to the shared work areas and not to one form, which is why it is set
        // back at the end of each round.
        ws.setShowDeleted(true);
        MasterForm* form = maintain(c.kind);
        key(form, Qt::Key_Insert);
        const std::uint32_t added = form->currentRecno();
        form->grid()->setCurrentIndex(form->model()->index(rowOf(form, added), 0));
        ASSERT_NE(type(form, c.code), nullptr);
        key(form, Qt::Key_Return);
        ASSERT_EQ(field(c.area, added, c.field), c.code);
        // The messages pile up over the rounds, so the text of the last one could stem from the
        // previous kind. Requiring a larger count ties it to this step.
        const std::size_t before = messages.shown().size();
        form->grid()->setCurrentIndex(form->model()->index(rowOf(form, added), 1));
        settle();
        ASSERT_GT(messages.shown().size(), before);
        EXPECT_EQ(messages.last().text, "이미존재");
        EXPECT_EQ(field(c.area, added, c.field), "");
        EXPECT_EQ(field(c.area, 2, c.field), c.code);
        // Refusing the code must not bring the deleted row back or touch its contents.
        EXPECT_TRUE(deleted(c.area, 2));
        form->exitButton()->click();
        settle();
        ws.setShowDeleted(false);
    }
}

TEST_F(MasterFormTest, DelAsksAndDeletesTheCurrentRowAlsoInPickMode)
{
    MasterForm* form = pick(MasterKind::Sites, "0002");
    const int rows = form->model()->rowCount();
    messages.setNextAnswer(Button::No);
    key(form, Qt::Key_Delete);
    EXPECT_EQ(messages.last().text, "자료를 지움니까?");
    EXPECT_FALSE(deleted(area::IM_HYUN, 2));
    messages.setNextAnswer(Button::Yes);
    key(form, Qt::Key_Delete);
    EXPECT_TRUE(deleted(area::IM_HYUN, 2));
    // Deleted rows are hidden by default, so the grid loses a row although the record stays in the
    // table with its mark.
    EXPECT_EQ(form->model()->rowCount(), rows - 1);
    EXPECT_EQ(rowOf(form, 2), -1);
    // The current record moves on to the one after the deleted row, and the shared state has to
    // follow it.
    EXPECT_EQ(form->currentRecno(), 3u); // the next row
    EXPECT_EQ(state.now_recno, 3);
}

// Escape depends on the look code the form was opened with. Without one it closes; with 0009 the
// form stays open, on the same row and with its caller still disabled.
TEST_F(MasterFormTest, EscClosesWhenLookCodeMatchesAndIsIgnoredOtherwise)
{
    MasterForm* form = pick(MasterKind::Customers, QString());
    QPointer<MasterForm> alive(form);
    key(form, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(caller.isEnabled());

    form = pick(MasterKind::Sites, "0009");
    alive = form;
    form->grid()->setCurrentIndex(form->model()->index(2, 0));
    key(form, Qt::Key_Escape);
    settle();
    // Fatal, since the lines below use the form and it must not have been deleted.
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(form->grid()->currentIndex().row(), 2);
    EXPECT_FALSE(caller.isEnabled());
}

TEST_F(MasterFormTest, HeaderClickSortsByTheColumnAndMarksItsHeader)
{
    MasterForm* form = pick(MasterKind::Customers, "200002");
    // Remembered by record number, because sorting gives the record another row.
    const std::uint32_t current = form->currentRecno();
    QHeaderView* header = form->grid()->horizontalHeader();
    // Clicks a few pixels inside the left edge of section 1. The position comes from the header,
    // so column widths do not matter.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    settle();
    EXPECT_EQ(area(area::IM_GER).order(), "T_SAHO");
    // Red marks the header that was sorted by, and the other one must be black, so the mark has to
    // move rather than add up.
    EXPECT_EQ(form->model()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(form->model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 0));
    EXPECT_EQ(form->currentRecno(), current);
    EXPECT_EQ(form->model()->recnoAt(0), 1u); // 대한건설(주) sorts first by name
    form->exitButton()->click();
    settle();

    // The truck form also paints the clicked column yellow and bold, the other white.
    form = maintain(MasterKind::Trucks);
    header = form->grid()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    settle();
    EXPECT_EQ(area(area::IM_CAR).order(), "T_NAME");
    EXPECT_EQ(background(form, 0, 1), QColor(255, 255, 0));
    EXPECT_TRUE(form->model()->data(form->model()->index(0, 1), Qt::FontRole).value<QFont>().bold());
    // Sorting repaints the whole truck grid: the code column is white here instead of the usual
    // grey-green of maintenance.
    EXPECT_EQ(background(form, 0, 0), white);
}

TEST_F(MasterFormTest, DoubleClickOnTheTitleShowsTheDeletedRowsEverywhere)
{
    // Deleted before the form opens, so the first row count is taken without this record.
    area(area::IM_GER).setDeleted(2, true);
    MasterForm* form = pick(MasterKind::Customers, "1");
    const int rows = form->model()->rowCount();
    QTest::mouseDClick(form->titleLabel(), Qt::LeftButton);
    settle();
    // The switch is set on the work areas, so it holds beyond this form.
    EXPECT_TRUE(ws.showDeleted());
    EXPECT_EQ(form->model()->rowCount(), rows + 1);
    // The mark is the last column of the model but is shown leftmost, hence the separate check of
    // its visual index. Code that addresses columns must use the model's number.
    const int mark = form->model()->columnCount() - 1;
    EXPECT_FALSE(form->grid()->isColumnHidden(mark));
    EXPECT_EQ(form->grid()->horizontalHeader()->visualIndex(mark), 0);
    EXPECT_EQ(form->model()->data(form->model()->index(rowOf(form, 2), mark)).toString(), "●");

    // The mark column marks and unmarks.
    const QRect cell = form->grid()->visualRect(form->model()->index(rowOf(form, 2), mark));
    // The row is already deleted, so one click on its mark restores it.
    QTest::mouseClick(form->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
    EXPECT_FALSE(deleted(area::IM_GER, 2));

    // The same gesture turns the display off again and hides the mark column.
    QTest::mouseDClick(form->titleLabel(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(ws.showDeleted());
    EXPECT_TRUE(form->grid()->isColumnHidden(mark));
    form->exitButton()->click();
    settle();

    // Not on the truck form.
    form = pick(MasterKind::Trucks, {});
    QTest::mouseDClick(form->titleLabel(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(ws.showDeleted());
}

TEST_F(MasterFormTest, ARightClickOnATruckCellAppendsARow)
{
    MasterForm* form = pick(MasterKind::Trucks, {});
    const std::uint32_t count = area(area::IM_CAR).table().knownCount();
    const QRect cell = form->grid()->visualRect(form->model()->index(1, 1));
    // Raises the grid's own signal with a position inside the cell, so the test does not depend on
    // how a platform turns a right click into a menu request.
    emit form->grid()->customContextMenuRequested(cell.center());
    settle();
    EXPECT_EQ(area(area::IM_CAR).table().knownCount(), count + 1);
    EXPECT_EQ(form->currentRecno(), count + 1);
    form->exitButton()->click();
    settle();

    // The customer form does not (its tooltip speaks of it, but only the truck form does it).
    form = pick(MasterKind::Customers, {});
    const std::uint32_t customers = area(area::IM_GER).table().knownCount();
    // Same signal, other form: the number of customers has to stay the same.
    emit form->grid()->customContextMenuRequested(form->grid()->visualRect(form->model()->index(1, 0)).center());
    settle();
    EXPECT_EQ(area(area::IM_GER).table().knownCount(), customers);
}

// Picking by mouse has to end like picking with Enter: the order row is written, the form unloads
// and the caller is enabled again.
TEST_F(MasterFormTest, ADoubleClickOnACementCodePicksIntoTheScheduleOrder)
{
    state.recpos = 1;
    MasterForm* form = pick(MasterKind::Cements, "1");
    QPointer<MasterForm> alive(form);
    // Record 3 is not the one the look code 1 was meant to open on, so the result also shows that
    // the clicked row is taken.
    const QRect cell = form->grid()->visualRect(form->model()->index(rowOf(form, 3), 0));
    // A double click: the first click, then the second one.
    QTest::mouseClick(form->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(form->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(field(area::CHUL_YEJUNG, 1, "SNO"), "3");
    EXPECT_EQ(field(area::CHUL_YEJUNG, 1, "SIMEN"), "고로슬래그 시멘트");
    EXPECT_TRUE(caller.isEnabled());
}

TEST_F(MasterFormTest, SearchBoxesMoveTheGridToTheRowFound)
{
    MasterForm* form = pick(MasterKind::Customers, {});
    // F3 and F4 lead from the grid to the first and the second search box.
    key(form, Qt::Key_F3);
    QLineEdit* number = form->searchBox("Text1");
    ASSERT_EQ(QApplication::focusWidget(), number);
    // Part of a code is enough: 2000 finds the customer 200001.
    QTest::keyClicks(number, "2000");
    form->grid()->setFocus(Qt::TabFocusReason); // leaving the box searches
    settle();
    EXPECT_EQ(field(area::IM_GER, form->currentRecno(), "GCODE"), "200001");
    EXPECT_EQ(QApplication::focusWidget(), form->grid());

    key(form, Qt::Key_F4);
    QLineEdit* name = form->searchBox("Text2");
    ASSERT_EQ(QApplication::focusWidget(), name);
    name->setText("한빛"); // typed through the input method
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_EQ(field(area::IM_GER, form->currentRecno(), "GERAE"), "한빛종합건설");
    // A search by name also changes the table to name order, as a click on that header does.
    EXPECT_EQ(area(area::IM_GER).order(), "T_SAHO");
    form->exitButton()->click();
    settle();

    // The mix name box: its mask's dashes and blanks, cut at the first blank.
    area(area::IM_BAEHAP).table();
    for (std::uint32_t r = 1; r <= 5; ++r) {
        dbf::Record rec = area(area::IM_BAEHAP).table().read(r);
        // Records 1 to 4 get names beginning with 25 and only record 5 one beginning with 19, so
        // the search below has a single possible hit.
        rec.setText("TYPE", r == 5 ? "19-210-12" : "25-" + rec.text("BHCGD") + "-" + rec.text("BSLMP"));
        area(area::IM_BAEHAP).write(rec);
    }
    form = pick(MasterKind::MixDesigns, {});
    key(form, Qt::Key_F4);
    QLineEdit* mix = form->searchBox("Text2");
    ASSERT_EQ(QApplication::focusWidget(), mix);
    QTest::keyClicks(mix, "19");
    // The input mask supplies the dashes and leaves blanks for the digits not typed. Cut at the
    // first blank, the search text is 19-, which matches 19-210-12.
    EXPECT_EQ(mix->displayText(), "19-   -  ");
    form->grid()->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(form->currentRecno(), 5u);
}

TEST_F(MasterFormTest, TheEventLoopKeepsRunningAndOneFormIsOpenAtATime)
{
    MasterForm* form = pick(MasterKind::Trucks, {});
    ASSERT_NE(form, nullptr);
    bool fired = false;
    // A zero timer fires as soon as the event loop runs, so it would stay pending if an open form
    // held the loop up.
    QTimer::singleShot(0, [&] { fired = true; });
    QTest::qWait(20);
    EXPECT_TRUE(fired);
    // Calls the registry directly, because pick() would throw on the null result that is expected
    // here.
    EXPECT_EQ(forms.openToPick(MasterKind::Customers, &caller, {}), nullptr);
    EXPECT_EQ(forms.current(), form);
}

// Opened from the truck list, the form starts in pick mode, but Enter just closes it and must not
// write a truck into the queue row.
TEST_F(MasterFormTest, TheTruckListOpensTheTruckFormForMaintenanceOnly)
{
    state.look_code = "2040";
    state.ip_pos = 1;
    // Raw copy of the queue row that a pick from another screen would fill.
    const std::string row = area(area::CH_IP1).table().read(1).bytes();
    MasterForm* form = activate(forms.openTrucksFromTruckList(&caller));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(state.look_code, "2040");
    // This way of opening sets head to 10, and the unload has to bring it back to 0, as the end of
    // the test checks.
    EXPECT_EQ(state.head, 10);
    EXPECT_FALSE(state.isediting);
    EXPECT_EQ(form->currentRecno(), 1u); // pick mode: the first truck
    key(form, Qt::Key_Return);
    settle();
    EXPECT_EQ(area(area::CH_IP1).table().read(1).bytes(), row);
    EXPECT_EQ(state.head, 0);
    EXPECT_TRUE(caller.isEnabled());
}

TEST_F(MasterFormTest, AFormWhoseTableIsNotOpenGoesToTheErrorHandler)
{
    // Closing the work area makes the form fail while it is being opened.
    ws.close(area::GOL);
    // The error handler asks a question, so an answer has to be ready.
    messages.setNextAnswer(Button::Yes);
    // The registry is used directly, since the helper would turn the expected null into an
    // exception.
    EXPECT_EQ(forms.openForMaintenance(MasterKind::Aggregates, &caller, "1"), nullptr);
    ASSERT_EQ(errorBoxes().size(), 1u);
    EXPECT_TRUE(errorBoxes().front().contains("GOL"));
    // A failed open must leave the caller usable and the shared state without a form, or the
    // operator would be locked out.
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_EQ(state.ed_name, nullptr);
}

} // namespace

namespace {

// Korean text reaches a box through the input method.
void typeIn(QLineEdit* box, const QString& text)
{
    // Looks at the first character alone, so a text is expected to be non-empty and either all
    // ASCII or typed wholly through the input method.
    if (text.front().unicode() < 0x80) {
        QTest::keyClicks(box, text);
        return;
    }
    // Key events cannot compose Korean syllables; a commit string delivers the finished text as an
    // input method would, and the box treats it as user input, unlike setText.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

// One search: the form, the key that leads to the box, the text entered and the code of the record
// that has to become current.
struct SearchCase {
    MasterKind kind;
    int key; // F3 or F4
    const char* typed;
    const char* found; // the code of the row found
};

// Part of a code may match in its middle, as 35 does in 1035, and the dash of a mix code is
// skipped, so 127 finds 1-270. The F4 searches go by name, or by the mix name that the fixture
// puts together.
const SearchCase searchCases[] = {
    {MasterKind::Customers, Qt::Key_F3, "2000", "200001"},
    {MasterKind::Customers, Qt::Key_F4, "한빛", "100002"},
    {MasterKind::Sites, Qt::Key_F3, "0003", "0003"},
    {MasterKind::Sites, Qt::Key_F4, "시립", "0004"},
    {MasterKind::Trucks, Qt::Key_F3, "35", "1035"},
    {MasterKind::Trucks, Qt::Key_F4, "최", "2040"},
    {MasterKind::MixDesigns, Qt::Key_F3, "127", "1-270"},
    {MasterKind::MixDesigns, Qt::Key_F4, "19", "2-210"},
};

// Adds searchable mix names to the form tests, for cases that look at where the focus goes after a
// search.
class MasterSearchChain : public MasterFormTest {
protected:
    MasterSearchChain()
    {
        // Mix names as picks have stored them, for the search by name.
        tables::WorkArea& designs = area(area::IM_BAEHAP);
        for (std::uint32_t r = 1; r <= designs.table().refreshCount(); ++r) {
            dbf::Record rec = designs.table().read(r);
            // Joins aggregate size, strength and slump with dashes, so a design with size 19 gets
            // a name that the search text 19 can find.
            rec.setText("TYPE", rec.text("BGMAX") + "-" + rec.text("BHCGD") + "-" + rec.text("BSLMP"));
            designs.write(rec);
        }
    }
    std::string codeOf(MasterForm* form)
    {
        // Reads the table and the field name from the form's traits, which lets one test body
        // serve all kinds of form.
        return field(form->traits().table->area, form->currentRecno(), form->traits().codeField.toStdString());
    }
};

// Tab out of a search box lands where Enter does: in the grid, on the row found, whichever box
// the form has next in its tab chain.
TEST_F(MasterSearchChain, TabOutOfASearchBoxLandsWhereEnterDoes)
{
    for (const SearchCase& c : searchCases) {
        // Each search is run twice on a freshly opened form, once per key, so both keys are held
        // to the same result.
        for (const int end : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
            SCOPED_TRACE(traitsOf(c.kind).formName.toStdString() + " " + c.typed +
                         (end == Qt::Key_Tab ? " Tab" : " Enter"));
            MasterForm* form = pick(c.kind, {});
            ASSERT_NE(form, nullptr);
            key(form, c.key);
            auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(box, nullptr);
            typeIn(box, QString::fromUtf8(c.typed));
            // Sent to the focused search box, which must run its search and hand the focus to the
            // grid. Plain tab order could lead to the other box instead.
            key(form, end);
            settle();
            EXPECT_EQ(QApplication::focusWidget(), form->grid());
            EXPECT_EQ(codeOf(form), c.found);
            form->exitButton()->click();
            settle();
        }
    }
    EXPECT_TRUE(errorBoxes().empty());
}

// The reported case: the mix design form opened from an order's mix name, F3, 127, Tab, Enter.
TEST_F(MasterSearchChain, TabThenEnterPicksTheDesignTyped)
{
    state.recpos = 1;
    MasterForm* form = pick(MasterKind::MixDesigns, {});
    key(form, Qt::Key_F3);
    QTest::keyClicks(QApplication::focusWidget(), "127");
    // Runs the search for 127 and has to end in the grid; if the focus stayed in a search box, the
    // Enter below would go there and pick nothing.
    key(form, Qt::Key_Tab);
    settle();
    key(form, Qt::Key_Return);
    settle();
    EXPECT_EQ(field(area::CHUL_YEJUNG, 1, "BCODE"), "1-270");
}

// A box the operator only passed through does not search when it loses the focus.
TEST_F(MasterSearchChain, AnUntouchedSearchBoxDoesNotSearch)
{
    for (const SearchCase& c : searchCases) {
        SCOPED_TRACE(traitsOf(c.kind).formName.toStdString() + (c.key == Qt::Key_F3 ? " F3" : " F4"));
        MasterForm* form = pick(c.kind, {});
        ASSERT_NE(form, nullptr);
        // Two steps away from the opening row, so a search that ran by mistake with an empty text
        // would have a chance to show as a moved record.
        key(form, Qt::Key_Down);
        key(form, Qt::Key_Down);
        const std::uint32_t chosen = form->currentRecno();
        // Without a current record the comparison at the end would prove nothing.
        ASSERT_NE(chosen, 0u);
        key(form, c.key);
        QLineEdit* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr);
        // On to the other box and back to the grid, without typing.
        for (QLineEdit* other : form->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != box)
                other->setFocus(Qt::TabFocusReason);
        // The direct children searched above are the search boxes; a cell editor sits inside the
        // grid and is not among them.
        settle();
        // Leaves the last box as well, so each box the loop visits has both gained and lost the
        // focus before the record is compared.
        form->grid()->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_EQ(form->currentRecno(), chosen);
        form->exitButton()->click();
        settle();
    }
}

} // namespace
