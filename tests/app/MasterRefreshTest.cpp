// The pick-and-maintain forms with a second workstation on the same working folder: the
// two-second refresh under an open editor, the clean-up at closing, the current row after a
// refresh, and the schedule order a pick writes into.

#include "MasterTestSupport.h"
#include "grid/WorkAreaModel.h"
#include "master/MasterForm.h"
#include "master/MasterForms.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

using namespace mixyard;
using namespace mastertest;
namespace area = tables::area;

namespace {

class MasterRefresh : public MasterTables {
protected:
    MasterRefresh() { state.recpos = 1; }
    ~MasterRefresh() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A form that did not open ends the test as a failure instead of a null form for its steps.
    MasterForm* activate(MasterForm* form)
    {
        if (!form)
            throw std::runtime_error("the master form did not open");
        QApplication::setActiveWindow(form);
        form->grid()->setFocus();
        QCoreApplication::processEvents();
        return form;
    }
    MasterForm* maintain(MasterKind kind) { return activate(forms.openForMaintenance(kind, &caller)); }
    MasterForm* pick(MasterKind kind) { return activate(forms.openToPick(kind, &caller, {})); }

    void key(MasterForm* form, int k)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target || !form->isAncestorOf(target))
            target = form->grid();
        QTest::keyClick(target, static_cast<Qt::Key>(k));
        settle();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opens the editor of record `recno`'s cell in `column`.
    QLineEdit* edit(MasterForm* form, std::uint32_t recno, int column)
    {
        const QModelIndex index = form->model()->index(form->model()->rowOf(recno), column);
        form->grid()->setCurrentIndex(index);
        form->grid()->edit(index);
        settle();
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }
    static void typeIn(QLineEdit* editor, const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(editor, &event);
    }
    void closeForm(MasterForm* form)
    {
        form->exitButton()->click();
        settle();
    }

    // The other workstation: the table_writer program, in a process of its own.
    void otherStation(int number, const QStringList& arguments)
    {
        const std::string file = ws.area(number).table().path().string();
        const int code = QProcess::execute(QStringLiteral(MIXYARD_TABLE_WRITER),
                                           QStringList{QString::fromStdString(file)} + arguments);
        ASSERT_EQ(code, 0) << arguments.join(' ').toStdString();
    }
    std::vector<std::string> allBytes(int number)
    {
        std::vector<std::string> out;
        dbf::Table& t = ws.area(number).table();
        for (std::uint32_t r = 1; r <= t.refreshCount(); ++r)
            out.push_back(t.read(r).bytes());
        return out;
    }

    TestCaller caller;
    MasterForms forms{state, ws, errors, messages};
};

struct TypingCase {
    MasterKind kind;
    const char* firstCode; // what the other workstation stores as the new row's code
    const char* theirCode; // and then, after the grid's last refresh
};

const TypingCase typingCases[] = {
    {MasterKind::Customers, "100008", "100009"},
    {MasterKind::Sites, "0008", "0009"},
    {MasterKind::Trucks, "4000", "4001"},
};

// The operator types a new row's name slowly, two refreshes in between, while the other
// workstation gives the same row a code and a name. The editor keeps every letter; Enter stores
// the operator's name; the code stays the other station's.
TEST_F(MasterRefresh, TypingSurvivesTheRefreshAndTheOtherFieldsKeepTheOtherStationsValues)
{
    for (const TypingCase& c : typingCases) {
        const MasterFormTraits& t = traitsOf(c.kind);
        SCOPED_TRACE(t.formName.toStdString());
        MasterForm* form = maintain(c.kind);
        ASSERT_NE(form, nullptr);
        key(form, Qt::Key_Insert);
        const std::uint32_t added = form->currentRecno();
        ASSERT_NE(added, 0u);
        QLineEdit* editor = edit(form, added, 1);
        ASSERT_NE(editor, nullptr);

        typeIn(editor, "한");
        form->refreshShared();
        settle();
        otherStation(t.table->area,
                     {"set", QString::number(added), t.codeField + "=" + c.firstCode, t.nameField + "=다른 이름"});
        form->refreshShared();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), editor);
        typeIn(editor, "빛");
        form->refreshShared();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->text(), "한빛");
        // A change that the grid has not re-read yet is kept too.
        otherStation(t.table->area, {"set", QString::number(added), t.codeField + "=" + c.theirCode});

        key(form, Qt::Key_Return);
        EXPECT_EQ(field(t.table->area, added, t.nameField.toStdString()), "한빛");
        EXPECT_EQ(field(t.table->area, added, t.codeField.toStdString()), c.theirCode);
        EXPECT_EQ(form->currentRecno(), added);
        closeForm(form);
        EXPECT_FALSE(deleted(t.table->area, added));
    }
    EXPECT_TRUE(errorBoxes().empty());
}

// An editor opened and left without typing writes nothing: the other station's name stays.
TEST_F(MasterRefresh, AnEditorLeftUntouchedDoesNotPutBackTheOldValue)
{
    MasterForm* form = maintain(MasterKind::Customers);
    QLineEdit* editor = edit(form, 2, 1);
    ASSERT_NE(editor, nullptr);
    otherStation(area::IM_GER, {"set", "2", "GERAE=새 이름"});
    form->refreshShared();
    settle();
    key(form, Qt::Key_Return);
    EXPECT_EQ(field(area::IM_GER, 2, "GERAE"), "새 이름");
}

// Closing deletes the rows without a code that this form appended in this opening, and no other:
// not the row the other workstation is entering, not one left blank before the form opened.
TEST_F(MasterRefresh, ClosingDeletesOnlyTheBlankRowsThisFormAppended)
{
    for (const MasterKind kind :
         {MasterKind::Customers, MasterKind::Sites, MasterKind::Trucks, MasterKind::MixDesigns}) {
        const MasterFormTraits& t = traitsOf(kind);
        SCOPED_TRACE(t.formName.toStdString());
        const int a = t.table->area;
        const std::uint32_t before = add(a, {{t.nameField.toStdString(), "전에 남은 줄"}});
        MasterForm* form = maintain(kind);
        ASSERT_NE(form, nullptr);
        key(form, Qt::Key_Insert);
        const std::uint32_t mine = form->currentRecno();
        key(form, Qt::Key_Insert);
        const std::uint32_t mineCoded = form->currentRecno();
        ASSERT_NE(mine, mineCoded);
        otherStation(a, {"append", t.nameField + "=입력 중"});
        const std::uint32_t theirs = ws.area(a).table().refreshCount();
        otherStation(a, {"set", QString::number(mineCoded),
                         t.codeField + "=" + (kind == MasterKind::MixDesigns ? "8-888" : "8888")});
        form->refreshShared();
        settle();
        closeForm(form);
        EXPECT_TRUE(deleted(a, mine));
        EXPECT_FALSE(deleted(a, mineCoded));
        EXPECT_FALSE(deleted(a, theirs));
        EXPECT_FALSE(deleted(a, before));
    }
    EXPECT_TRUE(errorBoxes().empty());
}

// The other workstation adds rows that sort before the current one and deletes one above it: the
// current row stays on its record, and code allocation writes into that record only.
TEST_F(MasterRefresh, TheCurrentRowStaysOnItsRecordAndCodeAllocationWritesOnlyThere)
{
    MasterForm* form = maintain(MasterKind::Customers);
    key(form, Qt::Key_Insert);
    const std::uint32_t mine = form->currentRecno();
    QLineEdit* editor = edit(form, mine, 0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "12");

    otherStation(area::IM_GER, {"append", "GERAE=앞줄 하나"});
    otherStation(area::IM_GER, {"append", "GCODE=000001", "GERAE=앞줄 둘"});
    otherStation(area::IM_GER, {"delete", "1"});
    form->refreshShared();
    settle();
    EXPECT_EQ(form->currentRecno(), mine);
    EXPECT_EQ(state.now_recno, static_cast<int>(mine));
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), "12");

    std::vector<std::string> others = allBytes(area::IM_GER);
    key(form, Qt::Key_Return);
    EXPECT_EQ(field(area::IM_GER, mine, "GCODE"), "120000");
    std::vector<std::string> after = allBytes(area::IM_GER);
    ASSERT_EQ(after.size(), others.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i + 1 != mine) {
            EXPECT_EQ(after[i], others[i]) << "record " << i + 1;
        }
    }
    EXPECT_TRUE(errorBoxes().empty());
}

// The other workstation deletes the row the operator is typing a code into: the row stays until
// the operator leaves it, so that no other row becomes current, and Enter gives no other row a
// code.
TEST_F(MasterRefresh, ARowTheOtherStationDeletesStaysUntilTheOperatorLeavesIt)
{
    MasterForm* form = maintain(MasterKind::Customers);
    key(form, Qt::Key_Insert);
    const std::uint32_t mine = form->currentRecno();
    QLineEdit* editor = edit(form, mine, 0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "12");
    otherStation(area::IM_GER, {"delete", QString::number(mine)});
    form->refreshShared();
    settle();
    EXPECT_EQ(form->currentRecno(), mine);
    EXPECT_EQ(state.now_recno, static_cast<int>(mine));
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), "12");

    const std::vector<std::string> before = allBytes(area::IM_GER);
    key(form, Qt::Key_Return);
    const std::vector<std::string> after = allBytes(area::IM_GER);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i + 1 < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "record " << i + 1;
    EXPECT_TRUE(deleted(area::IM_GER, mine));

    // Once the operator is on another row, the next refresh lets the deleted row go.
    form->grid()->setCurrentIndex(form->model()->index(form->model()->rowOf(2), 0));
    form->refreshShared();
    settle();
    EXPECT_EQ(form->model()->rowOf(mine), -1);
    EXPECT_EQ(form->currentRecno(), 2u);
}

} // namespace
