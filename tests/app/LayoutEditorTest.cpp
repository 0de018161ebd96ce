/*
 * Drives the layout editor through its real widgets, with mouse events, key clicks, spin boxes and
 * buttons found by object name, and checks the layout it holds against the files it saves. The
 * fixture sets up a print folder with one ticket record, opens the editor on it and answers its
 * questions through scripted messages. Tests locate an item by id, act on it on the page or in the
 * property fields, then read it back from the editor or from a newly made store. Later tests build
 * a layout from an empty file and print it, and walk through undo and redo.
 */
#include "print/LayoutEditor.h"
#include "program/MessageService.h"
#include "PrintTestSupport.h"
#include "QtPrinting.h"
#include "TestApplication.h"
#include "print/ItemProperties.h"
#include "print/LayoutFormat.h"
#include "print/LayoutPageView.h"
#include "print/LayoutPrinter.h"
#include "print/PlantIdentity.h"
#include "PdfText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace mixyard::print;
using mixyard::MessageService;
using mixyard::ScriptedMessages;

// Each test gets its own folder, messages and editor, so a saved layout does not reach the next
// test. The editor can be replaced within a test; find and item then work on the new one.
class LayoutEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made, so this comes before
        // open.
        testApplication();
        folder.fillBuffer(tables::catalog::SONG_PRT, {.customer = "한빛종합건설", .number = 77});
        open();
    }

    void open()
    {
        // Opens the layout anew from the folder and drops the former editor with whatever it had
        // not saved. The ticket data is fetched again too, so a test that refills the buffer must
        // call open to see the new values.
        editor = std::make_unique<LayoutEditor>(store(), QStringLiteral("SONG10"),
                                                folder.ticketData(tables::catalog::SONG_PRT), messages);
        editor->show();
        // A fixed zoom gives an item the same place on screen after every reopening, which lets a
        // test reuse a rectangle it measured earlier.
        editor->page()->setZoom(3);
    }

    // A new store for each call, so what a test loads comes from the folder and not from the
    // layout held by the editor.
    LayoutStore store() const { return LayoutStore(folder.printDir()); }

    // The place of the item with this id in the installed ticket.
    ItemRef find(const char* id) const
    {
        // Searches band by band and returns the first match. The result is a band and an index,
        // not a pointer, so it survives edits to the item but goes stale if an earlier item of the
        // band is removed. An unknown id throws, which ends the test instead of letting it go on
        // with a wrong place.
        for (BandKind kind : allBands) {
            const auto& items = editor->layout().band(kind).items;
            for (int i = 0; i < static_cast<int>(items.size()); ++i) {
                if (items[static_cast<std::size_t>(i)].id == QLatin1String(id))
                    return {kind, i};
            }
        }
        throw std::runtime_error(std::string("no item ") + id);
    }
    // Reads the editor's present layout at each call, so the same ref shows the value before and
    // after a change; at() throws if the index no longer exists.
    const Item& item(const ItemRef& ref) const { return editor->layout().band(ref.band).items.at(ref.index); }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        // The left button is named as the cause of every event, while buttons tells which are held
        // down at that moment. That second value is what separates a drag from a plain move.
        QMouseEvent e(type, at, editor->page()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->page(), &e);
    }
    void click(QPointF at)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        // On release Qt reports the buttons still held, so the left one is no longer among them.
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    PrintFolder folder;
    ScriptedMessages messages;
    std::unique_ptr<LayoutEditor> editor;
};

TEST_F(LayoutEditorTest, AClickSelectsTheItemUnderTheMouseAndShowsItsProperties)
{
    const ItemRef number = find("CONO");
    click(editor->page()->itemRectOnScreen(number).center());

    ASSERT_TRUE(editor->page()->selection().has_value());
    EXPECT_EQ(*editor->page()->selection(), number);
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("propSource"))->text(), QStringLiteral("CONO"));
    EXPECT_DOUBLE_EQ(editor->findChild<QDoubleSpinBox*>(QStringLiteral("propX"))->value(), item(number).x);

    // Beside the page's items nothing is selected.
    click(QPointF(2, 2));
    EXPECT_FALSE(editor->page()->selection().has_value());
}

TEST_F(LayoutEditorTest, ArrowKeysMoveTheSelectionInHalfMillimetresInsideItsBand)
{
    const ItemRef number = find("CONO");
    editor->page()->select(number);
    const double x = item(number).x;
    const double y = item(number).y;

    QTest::keyClick(editor->page(), Qt::Key_Left);
    QTest::keyClick(editor->page(), Qt::Key_Left);
    QTest::keyClick(editor->page(), Qt::Key_Left);
    QTest::keyClick(editor->page(), Qt::Key_Down);
    // Three steps of 0.5 mm to the left make 1.5 mm, and one step down makes 0.5 mm.
    EXPECT_DOUBLE_EQ(item(number).x, x - 1.5);
    EXPECT_DOUBLE_EQ(item(number).y, y + 0.5);
    EXPECT_DOUBLE_EQ(editor->findChild<QDoubleSpinBox*>(QStringLiteral("propX"))->value(), x - 1.5);
    EXPECT_TRUE(editor->modified());

    const ItemRef title = find("title");
    editor->page()->select(title);
    // The title has to start at the top edge of its band, or the key press up would have room to
    // move it and prove nothing about the limit.
    ASSERT_DOUBLE_EQ(item(title).y, 0);
    QTest::keyClick(editor->page(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(item(title).y, 0);
    const double bandHeight = editor->layout().band(title.band).height;
    // 400 steps would be 200 mm. The item stops where its lower edge meets the band's, so its y
    // plus its height equals the band height exactly.
    for (int i = 0; i < 400; ++i)
        QTest::keyClick(editor->page(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(item(title).y + item(title).height, bandHeight);
}

TEST_F(LayoutEditorTest, DraggingMovesTheItemInHalfMillimetreSteps)
{
    const ItemRef customer = find("SAHO");
    const double x = item(customer).x;
    const double y = item(customer).y;
    const QPointF from = editor->page()->itemRectOnScreen(customer).center();
    // The zoom is the number of screen pixels per millimetre, so the offsets below are millimetres
    // multiplied by it.
    const double zoom = editor->page()->zoom();

    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPointF(10.3 * zoom, -4.1 * zoom), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPointF(10.3 * zoom, -4.1 * zoom), Qt::NoButton);

    // The drag of 10.3 mm lands on the nearest half millimetre, 10.5, and the one of -4.1 mm on
    // -4.
    EXPECT_DOUBLE_EQ(item(customer).x, x + 10.5);
    EXPECT_DOUBLE_EQ(item(customer).y, y - 4);
    // A move without the button held moves nothing.
    mouse(QEvent::MouseMove, from, Qt::NoButton);
    EXPECT_DOUBLE_EQ(item(customer).x, x + 10.5);
}

TEST_F(LayoutEditorTest, PropertiesEditTheItemAndSaveWritesTheFile)
{
    const ItemRef customer = find("SAHO");
    editor->page()->select(customer);
    editor->findChild<QDoubleSpinBox*>(QStringLiteral("propSize"))->setValue(14.5);
    auto* source = editor->findChild<QLineEdit*>(QStringLiteral("propSource"));
    // With the old text selected, the typed letters replace it instead of being added to it.
    source->selectAll();
    QTest::keyClicks(source, QStringLiteral("HYUN"));
    // The key goes to the page, not to the text field, and moves the item 0.5 mm. One save thus
    // has to carry a changed size, source and position.
    QTest::keyClick(editor->page(), Qt::Key_Right);
    EXPECT_EQ(item(customer).source, QStringLiteral("HYUN"));

    editor->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    EXPECT_FALSE(editor->modified());

    // Saving keeps the item's place in its band, so the ref found before the edit also fits the
    // loaded layout.
    const Layout saved = store().load(QStringLiteral("SONG10"));
    const Item& back = saved.band(customer.band).items.at(customer.index);
    EXPECT_EQ(back.source, QStringLiteral("HYUN"));
    EXPECT_DOUBLE_EQ(back.font.size, 14.5);
    EXPECT_DOUBLE_EQ(back.x, item(customer).x);
    // The other ticket layouts are left as they were.
    EXPECT_EQ(store().load(QStringLiteral("SONG30")).band(customer.band).items.at(customer.index).source,
              QStringLiteral("SAHO"));
}

TEST_F(LayoutEditorTest, ALayoutThatWouldNotReadBackIsNotSaved)
{
    const ItemRef customer = find("SAHO");
    const double height = item(customer).height;
    editor->page()->select(customer);
    editor->findChild<QDoubleSpinBox*>(QStringLiteral("propHeight"))->setValue(500);
    // The editor itself accepts a height larger than the band; the refusal comes only on saving.
    // Were the value cut down here, the save below would have nothing to refuse.
    ASSERT_DOUBLE_EQ(item(customer).height, 500);
    EXPECT_THROW(editor->save(), LayoutError);
    // The failed save must leave the old file as it was, and the changes stay marked as unsaved.
    EXPECT_DOUBLE_EQ(store().load(QStringLiteral("SONG10")).band(customer.band).items.at(customer.index).height,
                     height);
    EXPECT_TRUE(editor->modified());
}

TEST_F(LayoutEditorTest, ClosingWithChangesAsksAndSavesOnlyOnYes)
{
    const ItemRef number = find("CONO");
    const double x = item(number).x;
    // No has to come first: it leaves the file at x, so the second round starts from x again and
    // Yes writes x - 0.5. In the other order the No round would start from an already moved item.
    for (auto [answer, savedX] :
         {std::pair{MessageService::Button::No, x}, std::pair{MessageService::Button::Yes, x - 0.5}}) {
        open();
        editor->page()->select(number);
        QTest::keyClick(editor->page(), Qt::Key_Left);
        messages.setNextAnswer(answer);
        // The spy is bound to one editor, so it is made after open has replaced the former one.
        // The count of messages, by contrast, runs on through both rounds and is compared with its
        // value just before closing.
        QSignalSpy finished(editor.get(), &LayoutEditor::finished);
        const std::size_t asked = messages.shown().size();
        editor->close();
        EXPECT_EQ(finished.count(), 1);
        // This has to hold before last() is read, or the text checked could belong to the round
        // before.
        ASSERT_EQ(messages.shown().size(), asked + 1);
        EXPECT_EQ(messages.last().text, QStringLiteral("바뀐 내용을 저장하시겠습니까?"));
        EXPECT_DOUBLE_EQ(store().load(QStringLiteral("SONG10")).band(number.band).items.at(number.index).x, savedX);
    }
    // Closing without a change asks nothing.
    open();
    const std::size_t asked = messages.shown().size();
    editor->close();
    EXPECT_EQ(messages.shown().size(), asked);
}

namespace {

// Counts the pixels darker than mid-grey, with the right and bottom edges included. The rectangle
// must lie within the image.
int darkPixels(const QImage& image, const QRect& rect)
{
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return dark;
}

} // namespace

TEST_F(LayoutEditorTest, ThePageShowsTheCurrentRecordsValues)
{
    const ItemRef customer = find("SAHO");
    // Two pixels are taken off each side so that what is drawn along the item's edge does not
    // count as text.
    const QRect inside = editor->page()->itemRectOnScreen(customer).toAlignedRect().adjusted(2, 2, -2, -2);
    EXPECT_GT(darkPixels(editor->page()->grab().toImage(), inside), 20);

    folder.fillBuffer(tables::catalog::SONG_PRT, {.customer = ""});
    // The buffer now holds an empty customer. The new editor has the same layout and zoom, so the
    // rectangle measured before still covers the same item.
    open();
    EXPECT_EQ(darkPixels(editor->page()->grab().toImage(), inside), 0);
}

TEST_F(LayoutEditorTest, AClickInTheDetailBandSelectsTheDetailItem)
{
    PrintData report;
    // One record made by hand stands in for the ticket data, holding just the field that the
    // clicked item reads.
    report.records.push_back({{QStringLiteral("SAHO"), QStringLiteral("대한건설(주)")}});
    editor = std::make_unique<LayoutEditor>(store(), QStringLiteral("ger_SONG"), report, messages);
    editor->show();
    editor->page()->setZoom(3);
    const ItemRef customer = find("SAHO");
    // If the item lay in another band, the click would not test the detail band at all.
    ASSERT_EQ(customer.band, BandKind::Detail);

    click(editor->page()->itemRectOnScreen(customer).center());

    ASSERT_TRUE(editor->page()->selection().has_value());
    EXPECT_EQ(*editor->page()->selection(), customer);
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("propSource"))->text(), QStringLiteral("SAHO"));
}

namespace {

// Chooses the kind by its displayed text. findText gives -1 for an unknown text, which leaves the
// box without a choice and fails the check before the button is clicked. An ASSERT in a helper
// leaves only the helper; the calling test runs on.
void addFromEditor(LayoutEditor& editor, const char* kindText)
{
    auto* kinds = editor.findChild<QComboBox*>(QStringLiteral("addKind"));
    kinds->setCurrentIndex(kinds->findText(QString::fromUtf8(kindText)));
    ASSERT_GE(kinds->currentIndex(), 0) << kindText;
    editor.findChild<QPushButton*>(QStringLiteral("addButton"))->click();
}

void pickFromEditor(LayoutEditor& editor, const QString& name)
{
    auto* picker = editor.findChild<QComboBox*>(QStringLiteral("fieldPicker"));
    const int i = picker->findText(name);
    ASSERT_GE(i, 0) << name.toStdString() << " is not offered";
    picker->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit picker->activated(i);
}

} // namespace

// A plant makes a layout of its own: from an empty file, items of several kinds are added, each
// given what it reads from the picker, a band made taller; the saved file reads back and prints.
TEST_F(LayoutEditorTest, ALayoutBuiltFromNothingIsSavedAndPrints)
{
    QFile empty(QString::fromStdString((folder.printDir() / "MINE.json").string()));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    // An empty object is a complete layout, because every key left out takes its default.
    empty.write("{}");
    empty.close();
    PlantIdentityFile(folder.dir.path()).write({QStringLiteral("한빛레미콘(주)"), {}, QStringLiteral("031-356-1234"), {}});
    editor = std::make_unique<LayoutEditor>(store(), QStringLiteral("MINE"), folder.ticketData(tables::catalog::SONG_PRT),
                                            messages);
    editor->show();
    // The header gets its height first: items are moved 10 and 20 mm down below, and a layout with
    // an item reaching outside its band is refused on saving.
    editor->findChild<QDoubleSpinBox*>(QStringLiteral("headerHeight"))->setValue(60);
    editor->findChild<QComboBox*>(QStringLiteral("pageSize"))->setCurrentText(QStringLiteral("A5"));
    editor->findChild<QCheckBox*>(QStringLiteral("pageLandscape"))->setChecked(true);
    addFromEditor(*editor, "필드");
    // A newly added item is the selected one, so the picker, the property fields and moveSelected
    // all act on it without a click on the page.
    pickFromEditor(*editor, QStringLiteral("SAHO"));
    addFromEditor(*editor, "공장 정보");
    pickFromEditor(*editor, QStringLiteral("telephone"));
    editor->page()->moveSelected(0, 20); // 10 mm down
    addFromEditor(*editor, "글자");
    auto* source = editor->findChild<QLineEdit*>(QStringLiteral("propSource"));
    source->selectAll();
    // insert replaces the selected text, here the text a new item starts with.
    source->insert(QStringLiteral("우리 납품서"));
    editor->page()->moveSelected(0, 40);
    addFromEditor(*editor, "상자");
    addFromEditor(*editor, "결재칸");
    ASSERT_EQ(editor->layout().header.items.size(), 5u);
    EXPECT_TRUE(editor->modified());
    // Only what the kind may read is offered: a box reads nothing.
    EXPECT_FALSE(editor->findChild<QComboBox*>(QStringLiteral("fieldPicker"))->isEnabled());

    editor->save();
    const Layout back = store().load(QStringLiteral("MINE"));
    EXPECT_DOUBLE_EQ(back.header.height, 60);
    EXPECT_EQ(back.page.size, QStringLiteral("A5"));
    EXPECT_TRUE(back.page.landscape);
    ASSERT_EQ(back.header.items.size(), 5u);
    // The items must come back in the order they were added.
    const ItemKind kinds[] = {ItemKind::Field, ItemKind::Identity, ItemKind::Text, ItemKind::Box, ItemKind::Approval};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(back.header.items[i].kind, kinds[i]) << i;
    EXPECT_EQ(back.header.items[0].source, QStringLiteral("SAHO"));
    EXPECT_EQ(back.header.items[1].source, QStringLiteral("telephone"));

    TempDir out;
    const auto pdf = out / "mine.pdf";
    // The printer gets a store and a name, not the editor's layout, so this prints what was saved.
    QtLayoutPrinter(store()).print(QStringLiteral("MINE"), folder.ticketData(tables::catalog::SONG_PRT),
                                   Output::pdfFile(pdf));
    const QString text = pdfText(pdf, false);
    QProcess info;
    // Needs the pdfinfo tool on the search path.
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())});
    info.waitForFinished(30000);
    // A5 on its side is 210 by 148 mm; at 72 points to 25.4 mm that is 595 by 420 points.
    EXPECT_TRUE(info.readAllStandardOutput().contains("595 x 420 pts (A5)")) << "not A5 landscape";
    for (const char* part : {"한빛종합건설", "031-356-1234", "우리 납품서"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " missing from:\n" << text.toStdString();
}

// Every change is undone and redone in turn: an added item, a copy, a deletion, a move.
TEST_F(LayoutEditorTest, UndoAndRedoWalkBackAndForthThroughTheChanges)
{
    // A copy by value, which later edits do not touch. It is compared as JSON, so any difference
    // that would be written shows up.
    const Layout original = editor->layout();
    const ItemRef customer = find("SAHO");
    const std::size_t items = editor->layout().header.items.size();
    editor->page()->select(customer);
    editor->findChild<QPushButton*>(QStringLiteral("copyButton"))->click();
    ASSERT_EQ(editor->layout().header.items.size(), items + 1);
    // The copy is appended at the end of the band and becomes the selection, so the move and the
    // deletion below act on it and not on the original.
    EXPECT_EQ(editor->layout().header.items.back().source, QStringLiteral("SAHO"));
    editor->page()->moveSelected(2, 0);
    const double moved = editor->layout().header.items.back().x;
    editor->findChild<QPushButton*>(QStringLiteral("deleteButton"))->click();
    ASSERT_EQ(editor->layout().header.items.size(), items);

    auto* undo = editor->findChild<QPushButton*>(QStringLiteral("undoButton"));
    auto* redo = editor->findChild<QPushButton*>(QStringLiteral("redoButton"));
    undo->click(); // the deletion
    ASSERT_EQ(editor->layout().header.items.size(), items + 1);
    EXPECT_DOUBLE_EQ(editor->layout().header.items.back().x, moved);
    undo->click(); // the move
    // The move was two steps of 0.5 mm, so undoing it takes back 1 mm.
    EXPECT_DOUBLE_EQ(editor->layout().header.items.back().x, moved - 1);
    undo->click(); // the copy
    EXPECT_EQ(layoutJson(editor->layout()), layoutJson(original));
    undo->click(); // nothing more to undo
    EXPECT_EQ(layoutJson(editor->layout()), layoutJson(original));
    // Three redos bring back the copy, the move and the deletion in that order, so the number of
    // items ends where it began.
    redo->click();
    redo->click();
    redo->click();
    EXPECT_EQ(editor->layout().header.items.size(), items);
    // A change after an undo drops what could be redone.
    undo->click();
    editor->findChild<QDoubleSpinBox*>(QStringLiteral("summaryHeight"))->setValue(33);
    // The undo brought the deleted copy back, and the new height then removed the deletion from
    // what can be redone. This click therefore does nothing: the copy stays and the height remains
    // 33.
    redo->click();
    EXPECT_EQ(editor->layout().header.items.size(), items + 1);
    EXPECT_DOUBLE_EQ(editor->layout().summary.height, 33);
    undo->click(); // the height, back to the layout as the undo left it
    EXPECT_EQ(editor->layout().header.items.size(), items + 1);
    EXPECT_DOUBLE_EQ(editor->layout().summary.height, original.summary.height);
}
