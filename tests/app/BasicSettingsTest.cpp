// The basic ticket settings: each box's value goes straight into the one HOCHING record.

#include "program/ErrorHandler.h"
#include "ShippingDay.h"
#include "day/BasicSettings.h"

#include <gtest/gtest.h>

namespace {

using namespace mixyard;

// Values go in through `settings`, over the day's open workspace, and are checked through a table
// opened separately, so a value that only reached memory would fail the test.
class BasicSettingsTest : public ::testing::Test {
protected:
    // The record as another process reads it from the file.
    dbf::Record onDisk()
    {
        // The table is opened afresh on each call, so the bytes come from the file. The count is
        // checked with EXPECT because ASSERT needs a function returning void.
        dbf::Table t = dbf::Table::open(tables::catalog::HOCHING.path(day.dir.path()));
        EXPECT_EQ(t.refreshCount(), 1u);
        return t.read(1);
    }

    // The lookup gives null for an unknown control and is dereferenced here unchecked, so pass
    // only a control that has a field.
    const SettingField& field(const char* control) { return *basicSettingField(QString::fromUtf8(control)); }

    // Must stay declared before `settings`, which is built from its workspace and has to be
    // destroyed first.
    ShippingDay day;
    BasicSettings settings{day.workspace};
};

TEST_F(BasicSettingsTest, EveryBoxHasItsField)
{
    const std::pair<const char*, const char*> boxes[] = {
        {"Text9", "air1"},  {"Text10", "air2"},  {"Text11", "yum"},     {"Text12", "출하자"}, {"Text13", "표특"},
        {"Text14", "모래"}, {"Text15", "비고1"}, {"Text7", "배치수1"}, {"Text6", "배치수2"},
    };
    // Equal sizes plus a match for each box show that no further field exists beyond these nine.
    ASSERT_EQ(basicSettingFields().size(), std::size(boxes));
    for (const auto& [control, name] : boxes) {
        ASSERT_NE(basicSettingField(QString::fromUtf8(control)), nullptr) << control;
        EXPECT_STREQ(field(control).field, name);
    }
    EXPECT_EQ(basicSettingField(QStringLiteral("Text8")), nullptr);
}

// The alternative held by `stored` decides whether the field is compared as a number or as text;
// `shown` is what the box reads back afterwards.
struct Store {
    const char* control;
    QString typed;
    std::variant<double, std::string> stored;
    QString shown;
};

TEST_F(BasicSettingsTest, TypedValuesReachTheFile)
{
    // An empty box stores 0 in a number field and " 3" stores 3; both read back with one decimal.
    // A text field keeps "0.3 이하" whole, although it starts with a number.
    const Store cases[] = {
        {"Text9", "5.5", 5.5, "5.5"},
        {"Text10", "", 0.0, "0.0"},
        {"Text7", "12.5", 12.5, "12.5"},
        {"Text6", " 3", 3.0, "3.0"},
        {"Text12", "홍길동", std::string("홍길동"), "홍길동"},
        {"Text11", "0.3 이하", std::string("0.3 이하"), "0.3 이하"},
        // Twenty-five Korean characters into 40 bytes: cut after the twentieth, not inside one.
        {"Text15", QString(25, QChar(0xAC00)), std::string(QString(20, QChar(0xAC00)).toStdString()),
         QString(20, QChar(0xAC00))},
    };
    for (const Store& c : cases) {
        const SettingField& f = field(c.control);
        settings.store(f, c.typed);
        const dbf::Record r = onDisk();
        if (const auto* number = std::get_if<double>(&c.stored))
            EXPECT_DOUBLE_EQ(r.number(f.field), *number) << c.control;
        else
            EXPECT_EQ(r.text(f.field), std::get<std::string>(c.stored)) << c.control;
        EXPECT_EQ(settings.text(f), c.shown) << c.control;
    }
}

TEST_F(BasicSettingsTest, AValueThatDoesNotFitIsRefusedAndNothingIsWritten)
{
    // Comparing the whole record's bytes also catches a change to a field other than air1.
    const std::string before = onDisk().bytes();
    // The two refusals differ in type: "abc" is no number at all, while 12.5 is one but has a
    // digit too many before the point.
    EXPECT_THROW(settings.store(field("Text9"), QStringLiteral("abc")), ProgramError);
    EXPECT_THROW(settings.store(field("Text9"), QStringLiteral("12.5")), dbf::Error); // air1 is 9.9
    EXPECT_EQ(onDisk().bytes(), before);
}

TEST_F(BasicSettingsTest, AStoreKeepsWhatAnotherWorkstationWroteMeanwhile)
{
    // This read comes before the other table's write, so a store that put back an earlier copy of
    // the whole record would lose 이영호.
    EXPECT_EQ(settings.text(field("Text9")), "4.5");
    {
        dbf::Table other = dbf::Table::open(tables::catalog::HOCHING.path(day.dir.path()));
        dbf::Record r = other.read(1);
        r.setText("출하자", "이영호");
        other.write(r);
    }
    settings.store(field("Text9"), QStringLiteral("6.0"));
    EXPECT_EQ(onDisk().text("출하자"), "이영호");
    EXPECT_DOUBLE_EQ(onDisk().number("air1"), 6.0);
}

TEST(BasicSettingsEmpty, TheFirstValueMakesTheRecord)
{
    ShippingDay day;
    // The area is closed first so that the exclusive open below has no other holder of the table
    // to contend with.
    day.workspace.close(tables::area::HOCHING);
    {
        dbf::Table t = dbf::Table::open(tables::catalog::HOCHING.path(day.dir.path()), {.access = dbf::Access::Exclusive});
        t.zap();
    }
    day.workspace.open(tables::catalog::HOCHING);
    BasicSettings settings(day.workspace);
    const SettingField& shipper = *basicSettingField(QStringLiteral("Text12"));
    EXPECT_EQ(settings.text(shipper), "");
    // The first store has to add a record to the empty table and the second has to reuse it, which
    // is why the count below must be 1 and not 2.
    settings.store(shipper, QStringLiteral("김철수"));
    settings.store(*basicSettingField(QStringLiteral("Text9")), QStringLiteral("4.0"));

    dbf::Table t = dbf::Table::open(tables::catalog::HOCHING.path(day.dir.path()));
    ASSERT_EQ(t.refreshCount(), 1u);
    EXPECT_EQ(t.read(1).text("출하자"), "김철수");
    EXPECT_DOUBLE_EQ(t.read(1).number("air1"), 4.0);
}

} // namespace
