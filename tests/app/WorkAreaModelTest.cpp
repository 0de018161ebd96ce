/*
 * Runs WorkAreaModel, a Qt item model over a tables::WorkArea, against real table files in a
 * temporary folder. The fixture installs the demo tables and opens the customer area, and model()
 * builds a model on that area. Edits made through the model are checked by reading the table
 * behind it. Another workstation is played by a second Workspace on the same folder, and the tests
 * call reload() or refresh() before they look for its changes.
 */
#include "TempDir.h"
#include "TestApplication.h"
#include "grid/WorkAreaModel.h"
#include "tables/Catalog.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QBrush>
#include <QFont>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace mixyard;

// The customer table of a demo installation, shown in code order.
class WorkAreaModelTest : public ::testing::Test {
protected:
    // The workspace member is constructed before SetUp runs, so the installation must come before
    // the first open and not merely before the workspace.
    void SetUp() override
    {
        testApplication();
        tables::installWorkingFolder(dir.path(), {.demo = true});
        area = &ws.open(tables::catalog::GER);
        area->setOrder("T_CODE");
    }

    // Each column gives title, field, number format and whether it can be edited. By default the
    // code is read-only and the name editable, which the edit tests rely on. The model works on
    // *area, so it must not outlive the fixture.
    std::unique_ptr<WorkAreaModel> model(std::vector<GridColumn> columns = {{"코드", "GCODE"},
                                                                           {"거래처명", "GERAE", {}, true}})
    {
        return std::make_unique<WorkAreaModel>(*area, std::move(columns));
    }

    // Declared before the workspace because its path initialises it; members are destroyed in
    // reverse, so the workspace goes first.
    TempDir dir;
    tables::Workspace ws{dir.path()};
    // Borrowed from the workspace, null until SetUp.
    tables::WorkArea* area = nullptr;
};

TEST_F(WorkAreaModelTest, ShowsTheVisibleRecordsInTheActiveOrder)
{
    area->setDeleted(2, true);
    auto m = model();
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), "100001");
    EXPECT_EQ(m->data(m->index(1, 0)).toString(), "100003");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "거래처명");
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    // The switch belongs to the workspace, not the model; the reload brings the marked record
    // back, five rows becoming six.
    ws.setShowDeleted(true);
    m->reload();
    EXPECT_EQ(m->rowCount(), 6);
}

TEST_F(WorkAreaModelTest, EditsReachTheFileAtOnce)
{
    auto m = model();
    ASSERT_TRUE(m->setData(m->index(0, 1), "대한건설 본사"));
    // A separately opened table sees the edit only if it reached the file, not just the work
    // area's own copy.
    dbf::Table other = dbf::Table::open(tables::catalog::GER.path(dir.path()));
    EXPECT_EQ(other.read(m->recnoAt(0)).text("GERAE"), "대한건설 본사");
    EXPECT_FALSE(m->setData(m->index(0, 0), "999999")); // not editable
}

// A logical field shows as the store reads it, whichever letter another program wrote.
TEST_F(WorkAreaModelTest, LogicalFieldsShowYesAsTrue)
{
    const auto file = dir / "FLAGS.DBF";
    const std::vector<dbf::FieldDef> fields = {{"OK", dbf::FieldType::Logical, 1, 0}};
    dbf::Table::create(file, fields);
    const std::string letters = "YyNn?";
    {
        // The block closes the writing table before the workspace opens the same file.
        dbf::Table t = dbf::Table::open(file);
        for (const char c : letters) {
            dbf::Record r = t.blank();
            r.setRaw(0, std::string(1, c));
            t.append(r);
        }
    }
    tables::WorkArea& flags = ws.open(90, "FLAGS", file);
    WorkAreaModel m(flags, {{"확인", "OK"}});
    ASSERT_EQ(m.rowCount(), 5);
    // No order is set, so rows follow the records: rows 0 and 1 hold Y and y and show T; rows 2 to
    // 4 hold N, n and ? and show F, so an unset value is not left blank.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(m.data(m.index(row, 0)).toString(), row < 2 ? "T" : "F") << letters[static_cast<std::size_t>(row)];
}

TEST_F(WorkAreaModelTest, NumbersFollowTheColumnFormat)
{
    tables::WorkArea& hoching = ws.open(tables::catalog::HOCHING);
    WorkAreaModel m(hoching, {{"공기량", "air1", "9.9", true}, {"1호기M3", "배치수1", "99.99", true}});
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "4.5");
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "2.00");
    // Text that is no number is refused by returning false; "5" is then stored as 5.0.
    EXPECT_FALSE(m.setData(m.index(0, 0), "abc"));
    EXPECT_TRUE(m.setData(m.index(0, 0), "5"));
    EXPECT_EQ(hoching.table().read(1).number("air1"), 5.0);
}

TEST_F(WorkAreaModelTest, ReloadKeepsTheCurrentRowWhenAnotherWorkstationWrites)
{
    auto m = model();
    const QPersistentModelIndex current = m->index(2, 1); // 200001
    const std::uint32_t recno = m->recnoAt(2);
    int resets = 0;
    // A reset would invalidate the persistent index and lose the view's current row, so the reload
    // has to announce single row changes instead.
    QObject::connect(m.get(), &QAbstractItemModel::modelReset, [&] { ++resets; });

    // Another workstation changes a name and adds a customer that sorts first.
    {
        tables::Workspace other(dir.path());
        tables::WorkArea& theirs = other.open(tables::catalog::GER);
        dbf::Record r = theirs.table().read(recno);
        r.setText("GERAE", "바뀐 이름");
        theirs.write(r);
        dbf::Record n = theirs.table().blank();
        n.setText("GCODE", "000001");
        n.setText("GERAE", "새 거래처");
        theirs.append(n);
    }
    m->reload();
    EXPECT_EQ(resets, 0);
    ASSERT_EQ(m->rowCount(), 7);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), "새 거래처");
    ASSERT_TRUE(current.isValid());
    // Code 000001 sorts before the six others, so the row that was 2 is now 3.
    EXPECT_EQ(current.row(), 3);
    EXPECT_EQ(m->data(current).toString(), "바뀐 이름");
}

// The refresh keeps a row the view is using when another workstation deletes its record, in its
// place among the others; a row not in use goes, and so does the kept one at the next reload.
TEST_F(WorkAreaModelTest, RefreshKeepsARowInUseWhoseRecordAnotherWorkstationDeleted)
{
    auto m = model();
    const std::uint32_t used = m->recnoAt(2);
    const std::uint32_t unused = m->recnoAt(4);
    const std::uint32_t after = m->recnoAt(3);
    // The persistent index is what marks row 2 as in use; row 4 has none and may go.
    QPersistentModelIndex current = m->index(2, 1);
    {
        tables::Workspace other(dir.path());
        tables::WorkArea& theirs = other.open(tables::catalog::GER);
        theirs.setDeleted(used, true);
        theirs.setDeleted(unused, true);
        // The model has not been refreshed yet, so its row 0 still names the first customer.
        theirs.setDeleted(m->recnoAt(0), true);
    }
    m->refresh();
    ASSERT_EQ(m->rowCount(), 4); // six less three deleted, and the one in use
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(m->recnoAt(current.row()), used);
    // Of rows 0 to 5, rows 0 and 4 go: old rows 1, 2, 3 and 5 become 0 to 3, which puts the kept
    // row at 1 and its follower at 2.
    EXPECT_EQ(current.row(), 1);
    EXPECT_EQ(m->recnoAt(2), after);
    EXPECT_TRUE(m->record(current.row()).deleted());
    EXPECT_EQ(m->rowOf(unused), -1);

    m->reload();
    EXPECT_EQ(m->rowOf(used), -1);
    EXPECT_FALSE(current.isValid());
}

TEST_F(WorkAreaModelTest, ARecordRangeShowsFixedRows)
{
    tables::WorkArea& queue = ws.open(tables::catalog::CH_IP1);
    WorkAreaModel m(queue, {{"No", "CODE", "99"}, {"호기", "BNO"}});
    // Both ends count: records 1 to 3 give three rows, row 2 is record 3, and record 4 has no row.
    m.setRecordRange(1, 3);
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), "1");
    EXPECT_EQ(m.recnoAt(2), 3u);
    EXPECT_EQ(m.rowOf(4), -1);
}

// A screen whose mode decides what can be edited: editability, header colours and tooltips
// change after the model is made.
TEST_F(WorkAreaModelTest, ModeDependentEditabilityHeaderStylesAndTooltips)
{
    GridColumn code{"코드", "GCODE"};
    code.toolTip = "추가 하려면 오른쪽 마우스를 클릭하세요";
    auto m = model({code, {"거래처명", "GERAE", {}, true}});
    EXPECT_EQ(m->data(m->index(0, 0), Qt::ToolTipRole).toString(), "추가 하려면 오른쪽 마우스를 클릭하세요");
    EXPECT_FALSE(m->data(m->index(0, 1), Qt::ToolTipRole).isValid());

    EXPECT_FALSE(m->setData(m->index(0, 0), "100009"));
    m->setColumnEditable(0, true);
    m->setColumnEditable(1, false);
    EXPECT_TRUE(m->setData(m->index(0, 0), "100009"));
    EXPECT_FALSE(m->setData(m->index(0, 1), "바뀐 이름"));
    // Although 100009 now sorts after 100003, row 0 still stands for the edited record: an edit to
    // the order's key does not move the row under the user.
    EXPECT_EQ(area->table().read(m->recnoAt(0)).text("GCODE"), "100009");

    int changed = -1;
    QObject::connect(m.get(), &QAbstractItemModel::headerDataChanged,
                     [&](Qt::Orientation, int first, int) { changed = first; });
    m->setHeaderStyle(1, {.background = {}, .foreground = QColor(255, 0, 0), .bold = true});
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_TRUE(m->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // A column without a style returns an invalid value, which leaves the view its own default.
    EXPECT_FALSE(m->headerData(0, Qt::Horizontal, Qt::ForegroundRole).isValid());
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "거래처명");
}

// A grouped result set instead of the records: the customers counted by the first digit of
// their code. The rows come from the source on every reload and are never written back.
TEST_F(WorkAreaModelTest, ARowSourceShowsBuiltRowsReadOnly)
{
    // Built rows need a schema of their own; it takes the customer table's codec so that text is
    // encoded alike.
    const auto schema = std::make_shared<const dbf::Schema>(
        "byClass",
        std::vector<dbf::FieldDef>{{"CLASS", dbf::FieldType::Character, 1, 0}, {"N", dbf::FieldType::Numeric, 3, 0}},
        area->schema().codec());
    int built = 0;
    auto m = model({{"구분", "CLASS", {}, true}, {"수", "N", "999"}});
    // The source runs without a separate reload. It captures the schema and counter by reference,
    // so both are declared before the model and outlive it.
    m->setRowSource([&](tables::WorkArea& a) {
        ++built;
        std::map<std::string, int> counts;
        a.table().scan([&](const dbf::RecordView& r) {
            // A deleted record adds 0 but still creates its group, so a class with only deleted
            // customers would show a count of 0.
            counts[r.text("GCODE").substr(0, 1)] += r.deleted() ? 0 : 1;
            return true;
        });
        std::vector<dbf::Record> rows;
        for (const auto& [cls, n] : counts) {
            // Record numbers run from 1 in the map's order, which is by class.
            dbf::Record row(schema, static_cast<std::uint32_t>(rows.size() + 1));
            row.setText("CLASS", cls);
            row.setNumber("N", n);
            rows.push_back(std::move(row));
        }
        return rows;
    });
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), "1");
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), "3");
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, 0), "9"));

    // Only the difference matters: one reload runs the source exactly once, however often it ran
    // before.
    const int before = built;
    dbf::Record n = area->table().blank();
    n.setText("GCODE", "100009");
    area->append(n);
    m->reload();
    EXPECT_EQ(built, before + 1);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), "4");
}

} // namespace
