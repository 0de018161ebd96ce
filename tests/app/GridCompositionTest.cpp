// Korean typed through an input method straight into a grid, without opening the cell's editor
// first: the composition events arrive as a Hangul input method sends them (each syllable
// composed, then committed) at whatever has the focus, as the platform's input context sends
// them. The real input method under X is driven by tests/ime.

#include "MasterTestSupport.h"
#include "grid/GridEditorDelegate.h"
#include "grid/GridView.h"
#include "grid/WorkAreaModel.h"
#include "master/MasterForm.h"
#include "master/MasterForms.h"
#include "tables/Catalog.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <map>

namespace {

using namespace mixyard;
using namespace mastertest;

QWidget* focusOr(QWidget* fallback)
{
    QWidget* w = QApplication::focusWidget();
    return w ? w : fallback;
}

void send(QWidget* fallback, const QString& preedit, const QString& commit = {})
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(focusOr(fallback), &event);
}

// The events of a 2-beolsik input method for `word`: each syllable grows from its initial
// consonant (ㅎ, 하, 한) and is committed when the next one starts or the word ends.
void compose(QWidget* fallback, const QString& word)
{
    static const QString initials = QString::fromUtf8("ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ");
    for (const QChar syllable : word) {
        const int s = syllable.unicode() - 0xAC00;
        const int initial = s / (21 * 28), vowel = (s / 28) % 21, final = s % 28;
        send(fallback, initials.at(initial));
        send(fallback, QChar(0xAC00 + (initial * 21 + vowel) * 28));
        if (final)
            send(fallback, syllable);
        send(fallback, {}, syllable);
    }
}

// As an input method that commits each syllable whole, without showing it composed first.
void commitEach(QWidget* fallback, const QString& word)
{
    for (const QChar syllable : word)
        send(fallback, {}, syllable);
}

// The customers of a demo folder in code order (100002 is "한빛종합건설") and a blank row at
// the end, as Ins in the customer form leaves it; the name column editable or not.
class GridComposition : public ::testing::Test {
protected:
    void open(bool namesEditable)
    {
        testApplication();
        tables::installWorkingFolder(dir.path(), {.demo = true});
        area = &ws.open(tables::catalog::GER);
        area->setOrder("T_CODE");
        blank = area->append(area->table().blank());
        model = std::make_unique<WorkAreaModel>(
            *area, std::vector<GridColumn>{{"코드", "GCODE"}, {"거래처명", "GERAE", {}, namesEditable}});
        grid = std::make_unique<GridView>();
        grid->setModel(model.get());
        grid->setItemDelegate(new GridEditorDelegate(grid.get()));
        grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
        before = names();
        grid->show();
        QApplication::setActiveWindow(grid.get());
        grid->setFocus();
        grid->setCurrentIndex(model->index(model->rowOf(blank), 1));
        QCoreApplication::processEvents();
    }

    std::map<std::uint32_t, std::string> names()
    {
        std::map<std::uint32_t, std::string> out;
        for (std::uint32_t r = 1; r <= area->table().refreshCount(); ++r)
            out[r] = area->table().read(r).text("GERAE");
        return out;
    }
    QLineEdit* editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    void enter()
    {
        QTest::keyClick(focusOr(grid.get()), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    TempDir dir;
    tables::Workspace ws{dir.path()};
    tables::WorkArea* area = nullptr;
    std::uint32_t blank = 0;
    std::unique_ptr<WorkAreaModel> model;
    std::unique_ptr<GridView> grid;
    std::map<std::uint32_t, std::string> before;
};

struct TypingCase {
    const char* name;
    void (*type)(QWidget*, const QString&);
};

const TypingCase typings[] = {{"composed", compose}, {"committed whole", commitEach}};

// Typed into the blank row's name without opening its editor first, the whole word lands in
// that row and in no other: the first syllable opens the editor on the cell it is typed into.
TEST_F(GridComposition, AWordTypedIntoAnEditableCellLandsInItWhole)
{
    open(true);
    for (const TypingCase& c : typings) {
        SCOPED_TRACE(c.name);
        grid->setCurrentIndex(model->index(model->rowOf(blank), 1));
        c.type(grid.get(), QString::fromUtf8("한울건설"));
        ASSERT_NE(editor(), nullptr) << "no editor opened";
        EXPECT_EQ(editor()->text(), QString::fromUtf8("한울건설"));
        EXPECT_EQ(grid->currentIndex().row(), model->rowOf(blank));
        enter();
        auto expected = before;
        expected[blank] = "한울건설";
        EXPECT_EQ(names(), expected);
    }
}

// An input method may still send to the view what it composed there after the focus went to the
// editor the view opened (Qt's Windows input context commits a running composition to the widget
// it began in when the focus moves): it lands in the editor all the same.
TEST_F(GridComposition, WhatTheInputMethodStillSendsToTheViewLandsInTheEditor)
{
    open(true);
    send(grid.get(), QString::fromUtf8("ㅎ"));
    ASSERT_NE(editor(), nullptr) << "no editor opened";
    QInputMethodEvent committed;
    committed.setCommitString(QString::fromUtf8("한"));
    QCoreApplication::sendEvent(grid.get(), &committed);
    commitEach(grid.get(), QString::fromUtf8("울건설"));
    EXPECT_EQ(editor()->text(), QString::fromUtf8("한울건설"));
}

// On a cell that takes no typing, a composition is dropped: the type-ahead search does not move
// the operator to "한빛종합건설" under the syllable, and nothing is written.
TEST_F(GridComposition, ACompositionOnACellThatTakesNoTypingMovesNothing)
{
    open(false);
    for (const TypingCase& c : typings) {
        SCOPED_TRACE(c.name);
        grid->setCurrentIndex(model->index(0, 1));
        c.type(grid.get(), QString::fromUtf8("한"));
        EXPECT_EQ(grid->currentIndex(), model->index(0, 1));
        EXPECT_EQ(editor(), nullptr) << "an editor opened";
        EXPECT_EQ(names(), before);
    }
}

// The customer form as the operator meets it: Ins from the schedule's pick, Ins again for a new
// customer, the name typed at once; and in pick mode, Korean typed by mistake before Enter.
class FormComposition : public MasterTables {
protected:
    FormComposition() { state.recpos = 1; } // the day's first order
    ~FormComposition() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    MasterForm* open()
    {
        MasterForm* form = forms.openToPick(MasterKind::Customers, &caller, {}, 0);
        if (!form)
            return nullptr;
        QApplication::setActiveWindow(form);
        form->grid()->setFocus();
        QCoreApplication::processEvents();
        return form;
    }
    void key(MasterForm* form, Qt::Key k)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target && form->isAncestorOf(target) ? target : form->grid(), k);
        QCoreApplication::processEvents();
    }
    std::map<std::string, std::string> customers()
    {
        std::map<std::string, std::string> out;
        tables::WorkArea& a = area(tables::area::IM_GER);
        for (std::uint32_t r = 1; r <= a.table().refreshCount(); ++r)
            out[a.table().read(r).text("GCODE")] = a.table().read(r).text("GERAE");
        return out;
    }

    TestCaller caller;
    MasterForms forms{state, ws, errors, messages};
};

TEST_F(FormComposition, ANewCustomersNameTypedAtOnceIsTheNewRows)
{
    MasterForm* form = open();
    ASSERT_NE(form, nullptr);
    auto expected = customers();
    key(form, Qt::Key_Insert);
    compose(form->grid(), QString::fromUtf8("한울건설"));
    key(form, Qt::Key_Return);
    expected[""] = "한울건설";
    EXPECT_EQ(customers(), expected);
}

TEST_F(FormComposition, KoreanTypedInPickModeLeavesThePickOnItsRow)
{
    MasterForm* form = open();
    ASSERT_NE(form, nullptr);
    form->grid()->setCurrentIndex(form->model()->index(0, 1)); // 100001 대한건설(주)
    compose(form->grid(), QString::fromUtf8("한"));
    key(form, Qt::Key_Return);
    EXPECT_EQ(field(tables::area::CHUL_YEJUNG, 1, "SCODE"), "100001");
}

} // namespace
