/*
 * Checks how layouts are written to JSON and read back, and how the store keeps them as files. A
 * layout with every kind of item goes through the writer and the reader and is compared property
 * by property, then byte by byte. A small file shows the defaults, and a table of faulty files
 * shows that each is refused with an error naming the file and the place in it. The store tests
 * load the installed layouts, ask for a missing one and copy one over another.
 */
#include "print/LayoutFormat.h"
#include "PrintTestSupport.h"
#include "QtPrinting.h"
#include "TempDir.h"
#include "print/LayoutStore.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace mixyard::print;

namespace {

// Sets the place and a size of 30.5 by 6.5 mm and leaves the rest at its defaults, so each item
// below spells out only what is special about it.
Item item(ItemKind kind, QString source, double x, double y)
{
    Item i;
    i.kind = kind;
    i.source = std::move(source);
    i.x = x;
    i.y = y;
    i.width = 30.5;
    i.height = 6.5;
    return i;
}

// Every property of every kind off its default, so that a value the writer or the reader
// forgets shows up.
Layout everyKind()
{
    Layout l;
    // The four margins all differ, so a reader that swapped two of them would be caught. The same
    // holds for width and height.
    l.page = {QStringLiteral("custom"), 182, 128, true, 4.5, 5.5, 6.5, 7.5};
    l.fontFamily = QStringLiteral("NanumMyeongjo");
    l.header.height = 40;
    Item title = item(ItemKind::Text, QStringLiteral("레미콘 납품서"), 1, 2);
    title.id = QStringLiteral("title");
    title.font = {QStringLiteral("NanumGothic"), 18.5, true};
    title.align = Align::Center;
    l.header.items.push_back(title);
    // An approval item has no source, but it does have a font, a line width and a title height,
    // and all three are set here.
    Item approval = item(ItemKind::Approval, {}, 100, 0);
    approval.titleHeight = 6.5;
    approval.lineWidth = 0.45;
    approval.font.size = 8;
    l.header.items.push_back(approval);
    Item shipper = item(ItemKind::Setting, QStringLiteral("출하자"), 3, 20);
    shipper.align = Align::Right;
    l.header.items.push_back(shipper);
    l.detail.height = 8;
    Item volume = item(ItemKind::Field, QStringLiteral("LUBE"), 10, 1);
    // Decimals, thousands separators and blank zeros are tested together on a number; the date
    // pattern has an item of its own, and part and plant follow on the identity item.
    volume.format = {2, true, true, {}, {}, false};
    l.detail.items.push_back(volume);
    Item date = item(ItemKind::Field, QStringLiteral("DATE"), 50, 1);
    date.format.date = QStringLiteral("yyyy.MM.dd");
    l.detail.items.push_back(date);
    l.summary.height = 12;
    l.summary.items.push_back(item(ItemKind::Value, QStringLiteral("결재33"), 0, 0));
    Item rule = item(ItemKind::Line, {}, 0, 10);
    // A line may have no height, unlike a text, which is refused without one. This replaces the
    // 6.5 mm that item() gave it.
    rule.height = 0;
    rule.lineWidth = 0.7;
    l.summary.items.push_back(rule);
    Item frame = item(ItemKind::Box, {}, 2, 1);
    frame.lineWidth = 0.2;
    // A condition is set on a box and again on the identity item, so it is tested both with and
    // without text to draw.
    frame.when = QStringLiteral("MOLLUBE");
    l.summary.items.push_back(frame);
    Item plant = item(ItemKind::Identity, QStringLiteral("businessNumber"), 40, 2);
    plant.format.part = 2;
    plant.format.plant = true;
    plant.when = QStringLiteral("SAHO");
    l.summary.items.push_back(plant);
    return l;
}

// Compares only what matters for the kind. Id, place, size and condition count for all items;
// alignment and format for those with a source; the line width for the others. A property added to
// Item must be added here and in everyKind, or its loss goes unnoticed.
void expectSameItem(const Item& a, const Item& b, const std::string& where)
{
    // Adds the band and the item's number to each failure message, since the same checks run for
    // many items.
    SCOPED_TRACE(where);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.source, b.source);
    EXPECT_DOUBLE_EQ(a.x, b.x);
    EXPECT_DOUBLE_EQ(a.y, b.y);
    EXPECT_DOUBLE_EQ(a.width, b.width);
    EXPECT_DOUBLE_EQ(a.height, b.height);
    // A kind with a source key puts text on the page. Approval has none but still uses a font,
    // hence the extra condition below.
    const bool drawsText = !sourceKey(a.kind).isEmpty();
    if (drawsText || a.kind == ItemKind::Approval) {
        EXPECT_EQ(a.font.family, b.font.family);
        EXPECT_DOUBLE_EQ(a.font.size, b.font.size);
        EXPECT_EQ(a.font.bold, b.font.bold);
    }
    if (drawsText) {
        EXPECT_EQ(a.align, b.align);
        EXPECT_EQ(a.format.decimals, b.format.decimals);
        EXPECT_EQ(a.format.thousands, b.format.thousands);
        EXPECT_EQ(a.format.blankZero, b.format.blankZero);
        EXPECT_EQ(a.format.date, b.format.date);
        EXPECT_EQ(a.format.part, b.format.part);
        EXPECT_EQ(a.format.plant, b.format.plant);
    } else {
        EXPECT_DOUBLE_EQ(a.lineWidth, b.lineWidth);
    }
    if (a.kind == ItemKind::Approval) {
        EXPECT_DOUBLE_EQ(a.titleHeight, b.titleHeight);
    }
    EXPECT_EQ(a.when, b.when);
}

} // namespace

TEST(LayoutFormat, RoundTripKeepsEveryPropertyOfEveryKind)
{
    const Layout original = everyKind();
    const Layout back = parseLayout(layoutJson(original), QStringLiteral("round-trip.json"));

    EXPECT_EQ(back.page.size, original.page.size);
    EXPECT_DOUBLE_EQ(back.page.width, original.page.width);
    EXPECT_DOUBLE_EQ(back.page.height, original.page.height);
    EXPECT_EQ(back.page.landscape, original.page.landscape);
    EXPECT_DOUBLE_EQ(back.page.marginLeft, original.page.marginLeft);
    EXPECT_DOUBLE_EQ(back.page.marginTop, original.page.marginTop);
    EXPECT_DOUBLE_EQ(back.page.marginRight, original.page.marginRight);
    EXPECT_DOUBLE_EQ(back.page.marginBottom, original.page.marginBottom);
    EXPECT_EQ(back.fontFamily, original.fontFamily);
    for (BandKind kind : allBands) {
        const Band& a = original.band(kind);
        const Band& b = back.band(kind);
        EXPECT_DOUBLE_EQ(a.height, b.height);
        // Has to stop the test on a difference, because the loop uses the same index in both
        // lists.
        ASSERT_EQ(a.items.size(), b.items.size());
        for (std::size_t i = 0; i < a.items.size(); ++i)
            expectSameItem(a.items[i], b.items[i], bandName(kind).toStdString() + " " + std::to_string(i));
    }
    // The written file reads back to the same bytes: nothing is lost on a second save.
    EXPECT_EQ(layoutJson(back), layoutJson(original));
}

TEST(LayoutFormat, KeysLeftOutTakeTheirDefaults)
{
    // Only the header is given, with one item that has just its source, place and size; page,
    // font, format and the other bands are left out.
    const Layout l = parseLayout(R"({"header": {"height": 20, "items": [
        {"kind": "field", "field": "SAHO", "x": 5, "y": 6, "width": 40, "height": 7}]}})",
                                 QStringLiteral("small.json"));
    EXPECT_EQ(l.page.size, QStringLiteral("A4"));
    EXPECT_FALSE(l.page.landscape);
    EXPECT_DOUBLE_EQ(l.page.marginTop, 10);
    ASSERT_EQ(l.header.items.size(), 1u);
    const Item& i = l.header.items.front();
    EXPECT_DOUBLE_EQ(i.font.size, 10);
    EXPECT_EQ(i.align, Align::Left);
    // Decimals left out means not set, which is different from zero decimals.
    EXPECT_FALSE(i.format.decimals.has_value());
    EXPECT_TRUE(l.detail.items.empty());
}

// One faulty file. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct BadFile {
    const char* name;
    const char* json;
    std::vector<const char*> named; // what the error must name besides the file
};

class LayoutFormatBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(LayoutFormatBadFile, IsRefusedWithAnErrorNamingTheFileAndTheItem)
{
    const BadFile& c = GetParam();
    // FAIL returns from the test and does not throw, so the catch below cannot swallow it. An
    // exception of another type is not caught either and fails the test.
    try {
        parseLayout(QByteArray(c.json), QStringLiteral("PRINT/SONG10.json"));
        FAIL() << "accepted";
    } catch (const LayoutError& e) {
        // The messages contain Korean text in UTF-8, so they are decoded before the search.
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(QStringLiteral("PRINT/SONG10.json"))) << e.what();
        // An empty list would pass with the file name alone, so each case names at least one word
        // of its own.
        for (const char* part : c.named)
            EXPECT_TRUE(message.contains(QString::fromUtf8(part))) << "missing \"" << part << "\" in: " << e.what();
    }
}

// Puts the given item second in a header 30 mm high, behind a valid text. The error must therefore
// speak of the second item, counted from 1, which shows that it does not simply name the first.
// The argument has to be a string literal, because the compiler joins it with the pieces around
// it.
#define ITEM_IN_HEADER(item)                                                                                           \
    "{\"header\": {\"height\": 30, \"items\": [{\"kind\": \"text\", \"text\": \"a\", \"x\": 1, \"y\": 1, \"width\": "  \
    "5, \"height\": 5}, " item "]}}"

// The cases go from the whole file down to single values: broken JSON, unknown keys at each level,
// missing or unknown kinds and sources, wrong types and values out of range. OutsideItsBand, for
// example, puts a text of 5 mm at y 28, so it ends at 33 in a band of 30. An item with an id is
// expected to be named by it, one without by band or number. UnknownKind and UnknownIdentityLine
// also expect a permitted value in the message, so that the reader learns what could be written
// instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutFormatBadFile,
    testing::Values(
        BadFile{"NotJson", "{\"page\": ", {"JSON"}}, BadFile{"NotAnObject", "[1, 2]", {"JSON 객체"}},
        BadFile{"UnknownTopKey", "{\"pages\": {}}", {"알 수 없는 키 \"pages\""}},
        BadFile{"UnknownItemKey",
                ITEM_IN_HEADER("{\"id\": \"cono\", \"kind\": \"field\", \"field\": \"CONO\", \"x\": 1, \"y\": 1, "
                               "\"width\": 5, \"height\": 5, \"colour\": \"red\"}"),
                {"머리글 밴드 2번째 항목", "\"cono\"", "\"colour\""}},
        BadFile{"MissingKind",
                ITEM_IN_HEADER("{\"text\": \"b\", \"x\": 1, \"y\": 1, \"width\": 5, \"height\": 5}"),
                {"2번째 항목", "\"kind\""}},
        BadFile{"UnknownKind",
                ITEM_IN_HEADER("{\"kind\": \"picture\", \"x\": 1, \"y\": 1, \"width\": 5, \"height\": 5}"),
                {"2번째 항목", "\"kind\"", "approval"}},
        BadFile{"FieldWithoutName",
                ITEM_IN_HEADER("{\"kind\": \"field\", \"x\": 1, \"y\": 1, \"width\": 5, \"height\": 5}"),
                {"2번째 항목", "\"field\""}},
        BadFile{"UnknownProgramValue",
                ITEM_IN_HEADER("{\"kind\": \"value\", \"value\": \"결재66\", \"x\": 1, \"y\": 1, \"width\": 5, "
                               "\"height\": 5}"),
                {"2번째 항목", "결재66"}},
        BadFile{
            "NegativePosition",
            ITEM_IN_HEADER("{\"id\": \"left\", \"kind\": \"box\", \"x\": -1, \"y\": 1, \"width\": 5, \"height\": 5}"),
            {"\"left\"", "\"x\""}},
        BadFile{"TextWithoutHeight",
                ITEM_IN_HEADER("{\"kind\": \"text\", \"text\": \"b\", \"x\": 1, \"y\": 1, \"width\": 5}"),
                {"2번째 항목", "\"height\""}},
        BadFile{"OutsideItsBand",
                ITEM_IN_HEADER("{\"id\": \"low\", \"kind\": \"text\", \"text\": \"b\", \"x\": 1, \"y\": 28, "
                               "\"width\": 5, \"height\": 5}"),
                {"\"low\"", "30 mm"}},
        BadFile{"FontSizeAsText",
                ITEM_IN_HEADER("{\"id\": \"big\", \"kind\": \"text\", \"text\": \"b\", \"x\": 1, \"y\": 1, "
                               "\"width\": 5, \"height\": 5, \"font\": {\"size\": \"12\"}}"),
                {"\"big\"", "font", "\"size\""}},
        BadFile{"UnknownFontKey",
                ITEM_IN_HEADER("{\"kind\": \"text\", \"text\": \"b\", \"x\": 1, \"y\": 1, \"width\": 5, \"height\": 5, "
                               "\"font\": {\"italic\": true}}"),
                {"2번째 항목", "\"italic\""}},
        BadFile{"BadAlignment",
                ITEM_IN_HEADER("{\"kind\": \"text\", \"text\": \"b\", \"x\": 1, \"y\": 1, \"width\": 5, \"height\": 5, "
                               "\"align\": \"justify\"}"),
                {"2번째 항목", "\"align\""}},
        BadFile{"FractionalDecimals",
                ITEM_IN_HEADER("{\"kind\": \"field\", \"field\": \"LUBE\", \"x\": 1, \"y\": 1, \"width\": 5, "
                               "\"height\": 5, \"format\": {\"decimals\": 1.5}}"),
                {"2번째 항목", "\"decimals\""}},
        BadFile{"UnknownIdentityLine",
                ITEM_IN_HEADER("{\"id\": \"fax\", \"kind\": \"identity\", \"identity\": \"fax\", \"x\": 1, "
                               "\"y\": 1, \"width\": 5, \"height\": 5}"),
                {"\"fax\"", "telephone"}},
        BadFile{"MixPieceZero",
                ITEM_IN_HEADER("{\"kind\": \"field\", \"field\": \"BHAP\", \"x\": 1, \"y\": 1, \"width\": 5, "
                               "\"height\": 5, \"format\": {\"part\": 0}}"),
                {"2번째 항목", "\"part\""}},
        BadFile{"UnknownPageSize", "{\"page\": {\"size\": \"A6\"}}", {"page", "\"size\""}},
        BadFile{
            "CustomPageWithoutHeight", "{\"page\": {\"size\": \"custom\", \"width\": 100}}", {"page", "\"height\""}},
        BadFile{"UnknownMarginKey", "{\"page\": {\"margins\": {\"inner\": 3}}}", {"margins", "\"inner\""}},
        BadFile{"ItemsNotAList", "{\"detail\": {\"height\": 5, \"items\": {}}}", {"본문 밴드", "\"items\""}},
        BadFile{"ItemNotAnObject", "{\"summary\": {\"height\": 5, \"items\": [3]}}", {"요약 밴드 1번째 항목"}}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(LayoutStore, EveryInstalledLayoutLoads)
{
    PrintFolder folder;
    const LayoutStore store(folder.printDir());
    // Loading goes through the same strict reader, so a misspelt key or an item outside its band
    // in an installed file fails here. A newly installed layout is covered only once its name is
    // added to this list.
    for (const char* name : {"SONG10", "SONG11", "SONG20", "SONG21", "SONG30", "SONG31", "ger_SONG", "INSU_SONG",
                             "TYPE_SONG", "CAR_SONG", "SANGSE_SONG", "yejung"}) {
        SCOPED_TRACE(name);
        // Layouts that load with an empty header would fail below: reading without an error is not
        // enough.
        const Layout l = store.load(QString::fromLatin1(name));
        EXPECT_FALSE(l.header.items.empty());
    }
}

TEST(LayoutStore, AMissingLayoutIsAnErrorNamingItsFile)
{
    // The folder is empty, so any name would do.
    TempDir dir;
    const LayoutStore store(dir.path());
    try {
        store.load(QStringLiteral("SONG19"));
        FAIL() << "a missing layout loaded";
    } catch (const mixyard::ProgramError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("인쇄 양식 파일이 없습니다"))) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromStdString((dir / "SONG19.json").string())));
    }
}

TEST(LayoutStore, CopyWritesTheFirstLayoutOverTheSecond)
{
    PrintFolder folder;
    const LayoutStore store(folder.printDir());
    Layout changed = store.load(QStringLiteral("SONG30"));
    // The move makes SONG30 differ from the installed SONG10. Without it, a copy that did nothing
    // could pass if both files had the same first item.
    changed.header.items.front().x += 3.5;
    // copy works on the files, so the change has to be saved before it can be carried over.
    store.save(QStringLiteral("SONG30"), changed);

    store.copy(QStringLiteral("SONG30"), QStringLiteral("SONG10"));

    EXPECT_DOUBLE_EQ(store.load(QStringLiteral("SONG10")).header.items.front().x, changed.header.items.front().x);
    // Beyond the one value above, the two files must be equal byte for byte, which covers
    // everything else in the layout.
    QFile a(QString::fromStdString(store.path(QStringLiteral("SONG30")).string()));
    QFile b(QString::fromStdString(store.path(QStringLiteral("SONG10")).string()));
    // Both files must open, or two failed reads would give two empty results that compare as
    // equal.
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}
