// MDX files: the BCD number codec, round trips of one and many tags, the byte layout
// other dBASE readers rely on, and damaged files.

#include "IndexTestSupport.h"
#include "TempDir.h"

#include "dbf/BcdNumber.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace dbf;
using namespace indextest;

namespace {

// The page numbers stored in the file count units of 512 bytes, so each one is multiplied by this
// before it is used as an offset. Tree nodes are blocks of two pages, 1024 bytes.
constexpr std::size_t kPage = 512;
// The entry of tag t starts at 544 + t * 32, so the third tag (t = 2) has its entry at byte 608.
constexpr std::size_t kTagTable = 544;
constexpr std::size_t kTagEntry = 32;

// Two bytes a character, six bytes in all. koreanNames adds six digits, so the padding of a name
// starts at byte 12; the search test relies on that offset.
const std::string kKorean = "\xC8\xAB\xB1\xE6\xB5\xBF"; // three code page 949 characters

// Builds an unstamped tag from sample entries. Tests that need particular keys pass a count of 0
// and assign the entries afterwards, and must then keep the texts to the key length given here.
IndexTag tag(std::string name, std::string expression, KeyType type, std::size_t count,
             std::uint16_t keyLength = 8)
{
    IndexTag t;
    t.name = std::move(name);
    t.image.expression = std::move(expression);
    t.image.type = type;
    // Numeric and date keys have 8 bytes in memory whatever the caller passes, which lets
    // MdxRoundTrip pass 40 for every type. In the file a numeric key takes 12 bytes, as MdxLayout
    // checks.
    t.image.keyLength = type == KeyType::Character ? keyLength : 8;
    t.image.entries = sampleEntries(type, count, keyLength);
    return t;
}

// Names padded to 40 bytes: code page 949 text, three records a name.
std::vector<IndexEntry> koreanNames(std::size_t count)
{
    std::vector<IndexEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        char number[32];
        // Leading zeros make byte order agree with number order. Dividing by 3 gives entries 0, 1
        // and 2 the number 000000 and entries 3, 4 and 5 the number 000001.
        std::snprintf(number, sizeof number, "%06zu", i / 3);
        entries[i].text = kKorean + number;
        entries[i].text.resize(40, ' ');
        // The record numbers need not rise within a name, hence the sort below. A count of 20000
        // is no multiple of three: the last group starts at 19998 and has two entries, so its end
        // is clamped to the count.
        entries[i].recno = scatteredRecno(i, count);
    }
    // Equal names in record order.
    for (std::size_t i = 0; i < count; i += 3)
        std::sort(entries.begin() + static_cast<std::ptrdiff_t>(i),
                  entries.begin() + static_cast<std::ptrdiff_t>(std::min(i + 3, count)),
                  [](const IndexEntry& a, const IndexEntry& b) { return a.recno < b.recno; });
    return entries;
}

// The comparison goes by position, so tags that come back in another order fail even when their
// contents are right.
void expectSameTags(const std::vector<IndexTag>& got, const std::vector<IndexTag>& want)
{
    // A fatal check, because the loop indexes both vectors by the same t and would run past the
    // end of a shorter `want`.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t t = 0; t < got.size(); ++t) {
        SCOPED_TRACE("tag " + want[t].name);
        EXPECT_EQ(got[t].name, want[t].name);
        EXPECT_EQ(got[t].image.expression, want[t].image.expression);
        EXPECT_EQ(got[t].image.type, want[t].image.type);
        EXPECT_EQ(got[t].image.keyLength, want[t].image.keyLength);
        EXPECT_EQ(got[t].image.unique, want[t].image.unique);
        EXPECT_EQ(got[t].image.tableStamp, want[t].image.tableStamp);
        expectSameEntries(got[t].image.entries, want[t].image.entries);
    }
}

// The first four bytes of a tag table entry hold the page number of the tag header. An entry
// holding 8, for example, would give byte 4096.
std::size_t tagHeaderAt(const Bytes& b, std::size_t t)
{
    return u32(b, kTagTable + t * kTagEntry) * kPage;
}

// Pages from a tag's root down the first children to its leftmost leaf.
std::vector<std::uint32_t> leftPath(const Bytes& b, std::size_t t)
{
    // The item length is the stride from one key to the next: a four-byte number, the key and its
    // padding.
    const std::size_t header = tagHeaderAt(b, t), item = u16(b, header + 18);
    std::vector<std::uint32_t> path{u32(b, header)};
    for (;;) {
        const std::size_t at = path.back() * kPage;
        // A node holds its key count at 0 and its items from 8 on, each a page or record number
        // followed by a key. One more number follows the last item: the last child in an interior
        // node, 0 in a leaf. An empty leaf has that 0 at offset 8.
        const std::uint32_t after = u32(b, at + 8 + u32(b, at) * item);
        // The limit of 40 pages ends the walk when children form a loop, so a bad tree fails a
        // check instead of hanging the test.
        if (after == 0 || path.size() >= 40)
            return path;
        path.push_back(u32(b, at + 8));
    }
}

// Pages from a tag's root down the last children (the one after the last key) to its
// rightmost leaf.
std::vector<std::uint32_t> rightPath(const Bytes& b, std::size_t t)
{
    const std::size_t header = tagHeaderAt(b, t), item = u16(b, header + 18);
    std::vector<std::uint32_t> path{u32(b, header)};
    for (;;) {
        const std::size_t at = path.back() * kPage;
        // The same number serves twice here: zero marks a leaf, and otherwise it is the child to
        // follow.
        const std::uint32_t after = u32(b, at + 8 + u32(b, at) * item);
        if (after == 0 || path.size() >= 40)
            return path;
        path.push_back(after);
    }
}

// The search other dBASE readers do, following the documented node layout: in an
// interior node take the child of the first key not below the target (the child after
// the last key when there is none); in the leaf return the record of the first key not
// below the target, 0 when none. `below(key bytes)` tells whether a key is below the target.
std::uint32_t seek(const Bytes& b, std::size_t t, const std::function<bool(const std::uint8_t*)>& below)
{
    const std::size_t header = tagHeaderAt(b, t), item = u16(b, header + 18);
    std::uint32_t page = u32(b, header);
    for (int depth = 0; depth < 40; ++depth) {
        const std::size_t at = page * kPage;
        const std::size_t n = u32(b, at);
        std::size_t i = 0;
        // The 4 skips the record or page number in front of the key. Stopping at the first key
        // that is not below the target, rather than past equal keys, is what leads to the first of
        // several duplicates.
        while (i < n && below(&b.at(at + 8 + i * item + 4)))
            ++i;
        // The leaf test must come before the descent: in a leaf the numbers are records, not
        // pages.
        if (u32(b, at + 8 + n * item) == 0)
            return i < n ? u32(b, at + 8 + i * item) : 0;
        // With i == n this reads the number after the last key. For interior keys 10 and 20,
        // target 15 gives i = 1 and the second child, while target 25 gives i = 2 and the third.
        page = u32(b, at + 8 + i * item);
    }
    ADD_FAILURE() << "no leaf reached";
    return 0;
}

// ---------------------------------------------------------------------------------------

struct BcdCase {
    const char* name;
    double value;
    std::vector<std::uint8_t> bytes; // the leading bytes, the rest being zero; empty: not pinned
};

class MdxBcd : public ::testing::TestWithParam<BcdCase> {};

// Pinned bytes follow the published layout of the dBASE IV number: 0x34 plus the
// digits before the point, the digit count with the sign in bit 7, then the digits.
TEST_P(MdxBcd, EncodesAndDecodesBack)
{
    const auto& c = GetParam();
    const auto packed = bcd::encode(c.value);
    // Fatal, since the lines below dereference the optional.
    ASSERT_TRUE(packed.has_value());
    if (!c.bytes.empty()) {
        // The comparison covers the whole encoded length, so stray bytes after the last digit fail
        // too.
        for (std::size_t i = 0; i < bcd::kLength; ++i)
            EXPECT_EQ((*packed)[i], i < c.bytes.size() ? c.bytes[i] : 0) << "byte " << i;
    }
    const auto back = bcd::decode(packed->data());
    ASSERT_TRUE(back.has_value());
    // Exact equality is intended: the decimal digits must be enough to give back the same double.
    // 0.1 + 0.2 is the hard case, as it differs from 0.3 only in the 17th significant digit.
    EXPECT_EQ(*back, c.value);
}

// 12.5 has two digits before the point, so the first byte is 0x34 + 2 = 0x36. Three digits give (3
// << 2) | 1 = 0x0D, then come 12 and 50. For 0.01 the first digit is one place further right than
// in 0.1, so the first byte is 0x34 - 1 = 0x33. A minus sign turns 0x19 into 0x99.
INSTANTIATE_TEST_SUITE_P(
    Mdx, MdxBcd,
    ::testing::Values(BcdCase{"Zero", 0.0, {}}, BcdCase{"One", 1.0, {0x35, 0x05, 0x10}},
                      BcdCase{"MinusOne", -1.0, {0x35, 0x85, 0x10}},
                      BcdCase{"TwelveAndAHalf", 12.5, {0x36, 0x0D, 0x12, 0x50}},
                      BcdCase{"TwentyAndAHalf", 20.5, {0x36, 0x0D, 0x20, 0x50}},
                      BcdCase{"NinesWithCents", 9999.99, {0x38, 0x19, 0x99, 0x99, 0x99}},
                      BcdCase{"NegativeNinesWithCents", -9999.99, {0x38, 0x99, 0x99, 0x99, 0x99}},
                      BcdCase{"OneCent", 0.01, {0x33, 0x05, 0x10}},
                      BcdCase{"SmallFraction", 0.000123, {0x31, 0x0D, 0x12, 0x30}},
                      BcdCase{"Thousand", 1000.0, {}}, BcdCase{"Large", 123456789012345678.0, {}},
                      BcdCase{"TwentyDigitInteger", 98765432109876543210.0, {}},
                      BcdCase{"SeventeenSignificantDigits", 0.1 + 0.2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MdxBcdLimits, NumbersWithoutADecimalFormAreRefused)
{
    EXPECT_FALSE(bcd::encode(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(bcd::encode(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(bcd::encode(-std::numeric_limits<double>::infinity()));
    // 1e300 has 301 digits before the point, and 0x34 + 301 = 353 does not fit in one byte.
    EXPECT_FALSE(bcd::encode(1e300)); // beyond the exponent byte
}

TEST(MdxBcdLimits, MalformedBytesAreRefused)
{
    // 0x09 announces two digits, but the second half of 0x1A is A, which is no decimal digit.
    std::uint8_t badNibble[bcd::kLength] = {0x35, 0x09, 0x1A};
    EXPECT_FALSE(bcd::decode(badNibble));
    // The count claims 25 digits. A number takes 12 bytes in the file, and the ten after the first
    // two have room for only 20.
    std::uint8_t tooManyDigits[bcd::kLength] = {0x35, (25 << 2) | 1, 0x11};
    EXPECT_FALSE(bcd::decode(tooManyDigits));
}

// ---------------------------------------------------------------------------------------

struct RoundTripCase {
    const char* name;
    KeyType type;
    std::size_t count;
};

// Each case gets its own temporary directory, so no case can read a file written by another.
class MdxRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    TempDir dir;
};

TEST_P(MdxRoundTrip, ReadsBackWhatWasWritten)
{
    const auto& c = GetParam();
    const auto file = dir / "TABLE.MDX";
    // The length of 40 takes effect for character keys only; tag() sets 8 for the other types.
    std::vector<IndexTag> tags{tag("KEY", "CODE", c.type, c.count, 40)};
    // Sets the flag in the one-entry cases only, so the suite carries both values through the
    // file.
    tags[0].image.unique = c.count == 1;
    writeMdx(file, "TABLE.DBF", tags);
    expectSameTags(readMdx(file), tags);
}

// The counts cover a tag with no keys, a tag with a single key and trees of several levels, for
// each key type.
INSTANTIATE_TEST_SUITE_P(Mdx, MdxRoundTrip,
                         ::testing::Values(RoundTripCase{"CharacterEmpty", KeyType::Character, 0},
                                           RoundTripCase{"CharacterOne", KeyType::Character, 1},
                                           RoundTripCase{"CharacterMany", KeyType::Character, 20000},
                                           RoundTripCase{"NumericEmpty", KeyType::Numeric, 0},
                                           RoundTripCase{"NumericOne", KeyType::Numeric, 1},
                                           RoundTripCase{"NumericMany", KeyType::Numeric, 20001},
                                           RoundTripCase{"DateEmpty", KeyType::Date, 0},
                                           RoundTripCase{"DateOne", KeyType::Date, 1},
                                           RoundTripCase{"DateMany", KeyType::Date, 20000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MdxTags, SeveralTagsComeBackInOrderWithTheirKeys)
{
    TempDir dir;
    const auto file = dir / "SAHO.MDX";
    // The names are deliberately not in alphabetical order. The file also links its tags into a
    // tree by name, and reading must still return them in the order they were written. Empty tags
    // stand between filled ones.
    std::vector<IndexTag> tags{tag("T_CODE", "CODE", KeyType::Character, 20000, 6),
                               tag("T_SAHO", "SAHO", KeyType::Character, 0, 40),
                               tag("K", "CODE", KeyType::Numeric, 3000), tag("J", "JAN", KeyType::Numeric, 0),
                               tag("T_DAY", "DAY", KeyType::Date, 1)};
    tags[0].image.unique = true;
    // The value uses all 64 bits, the top one included, so a stamp cut to 32 bits does not come
    // back equal.
    tags[2].image.tableStamp = 0xFEDCBA9876543210;
    tags[1].image.entries = koreanNames(20000);
    writeMdx(file, "SAHO.DBF", tags);
    expectSameTags(readMdx(file), tags);
}

// ---------------------------------------------------------------------------------------

class MdxLayout : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay below `dir`: members are initialized in declaration order, and this path is built
    // from the directory.
    const std::filesystem::path file = dir / "SAHO.MDX";
};

// Offsets from the published dBASE IV MDX layout.
TEST_F(MdxLayout, HeaderTagTableTagHeadersAndLeaves)
{
    std::vector<IndexTag> tags{tag("T_CODE", "CODE", KeyType::Character, 0, 6),
                               tag("T_SAHO", "SAHO", KeyType::Character, 0, 40),
                               tag("K", "CODE", KeyType::Numeric, 0),
                               tag("J", "JAN", KeyType::Numeric, 0),
                               tag("T_DATE", "DAY", KeyType::Date, 0),
                               tag("T_BNO", "BNO+STR(CONO,4)", KeyType::Character, 0, 8)};
    tags[0].image.unique = true;
    // An entry is text, number, record. Records 3 and 1 are not in ascending order, so the leaf
    // check below shows that items follow the keys and not the record numbers.
    tags[0].image.entries = {{"A00001", 0, 3}, {"A00002", 0, 1}};
    // Six bytes of name and 34 spaces fill the key length of 40 exactly.
    tags[1].image.entries = {{kKorean + std::string(34, ' '), 0, 2}};
    tags[2].image.entries = {{"", -1.0, 6}, {"", 20.5, 5}};
    tags[4].image.entries = {{"", 2451545.0, 1}};
    // Only the lowest byte differs from tag to tag. The check at 504 expects that byte first,
    // which pins both the byte order and which tag a stamp belongs to.
    for (std::size_t t = 0; t < tags.size(); ++t)
        tags[t].image.tableStamp = 0x1122334455667700 + t;
    writeMdx(file, "SAHO.DBF", tags);
    const Bytes b = readBytes(file);

    EXPECT_EQ(b[0], 2);                                   // version
    // The explicit length keeps the zero byte in the comparison, so the name must also be
    // terminated right after SAHO.
    EXPECT_EQ(text(b, 4, 5), std::string("SAHO\0", 5));  // table name, no extension
    EXPECT_EQ(u16(b, 20), 2u);                            // pages per block
    EXPECT_EQ(u16(b, 22), 1024u);                         // bytes per block
    EXPECT_EQ(b[24], 1);                                  // production index
    EXPECT_EQ(b[25], 48);                                 // tag table entries
    EXPECT_EQ(b[26], 32);                                 // bytes per entry
    EXPECT_EQ(u16(b, 28), 6u);                            // tags in use
    EXPECT_EQ(std::size_t{u32(b, 32)} * kPage, b.size()); // pages in the file
    EXPECT_EQ(u32(b, 36), 0u);                            // no free page

    struct Expect {
        char type;
        std::size_t keyLength, item;
        std::uint8_t format;
        std::uint8_t less, more, parent; // the tag tree by name, 1-based
    };
    // An item is 4 bytes plus the key, rounded up to a multiple of four: a 6-byte key gives 12, a
    // 40-byte key 44. By name the tags run J, K, T_BNO, T_CODE, T_DATE, T_SAHO. The root is T_CODE
    // (parent 0), with K, tag 3, on the lower side and T_SAHO, tag 2, on the higher. The
    // calculated expression of T_BNO has format 0x00, the plain field names 0x10.
    const Expect expect[] = {{'C', 6, 12, 0x10, 3, 2, 0},  {'C', 40, 44, 0x10, 5, 0, 1},
                             {'N', 12, 16, 0x10, 4, 6, 1}, {'N', 12, 16, 0x10, 0, 0, 3},
                             {'D', 8, 12, 0x10, 0, 0, 2},  {'C', 8, 12, 0x00, 0, 0, 3}};
    for (std::size_t t = 0; t < tags.size(); ++t) {
        SCOPED_TRACE("tag " + tags[t].name);
        const Expect& x = expect[t];
        const std::size_t e = kTagTable + t * kTagEntry;
        std::string name = tags[t].name;
        // Ten characters at most and a terminator; the bytes after a shorter name must be zero.
        name.resize(11, '\0');
        EXPECT_EQ(text(b, e + 4, 11), name);
        EXPECT_EQ(b[e + 15], x.format);
        EXPECT_EQ(b[e + 16], x.less);
        EXPECT_EQ(b[e + 17], x.more);
        EXPECT_EQ(b[e + 18], x.parent);
        EXPECT_EQ(b[e + 20], x.type);

        const std::size_t h = tagHeaderAt(b, t);
        // The unique flag is added to the format, so T_CODE has 0x50 here while its tag table
        // entry keeps 0x10. Byte 23 repeats the flag.
        EXPECT_EQ(b[h + 8], x.format | (tags[t].image.unique ? 0x40 : 0x00));
        EXPECT_EQ(b[h + 9], x.type);
        EXPECT_EQ(u16(b, h + 12), x.keyLength);
        EXPECT_EQ(u16(b, h + 16), x.type == 'D' ? 1u : 0u); // secondary key type
        EXPECT_EQ(u16(b, h + 18), x.item);
        const std::size_t maxKeys = u16(b, h + 14);
        // Together with the next check this pins the largest count that fits: 8 bytes of node
        // head, the items and the final 4-byte child number. Items of 44 bytes allow 23 keys, 8 +
        // 1012 + 4 = 1024, and a 24th would not fit.
        EXPECT_LE(8 + maxKeys * x.item + 4, 1024u);
        EXPECT_GT(8 + (maxKeys + 1) * x.item + 4, 1024u);
        EXPECT_EQ(b[h + 23] != 0, tags[t].image.unique);
        const std::string& expr = tags[t].image.expression;
        EXPECT_EQ(text(b, h + 24, expr.size() + 1), expr + '\0');
        // The table's change stamp at 504 of the tag header, where nothing else is kept.
        EXPECT_EQ(text(b, h + 504, 8), std::string(1, static_cast<char>(t)) + "\x77\x66\x55\x44\x33\x22\x11");
        // The range from 256 to 503 lies between the two leaf page numbers at 248 and 252 and the
        // stamp at 504.
        EXPECT_EQ(text(b, h + 256, 248), std::string(248, '\0'));

        const std::size_t root = u32(b, h) * kPage;
        const std::size_t n = tags[t].image.entries.size();
        EXPECT_EQ(u32(b, root), n);
        EXPECT_EQ(u32(b, root + 8 + n * x.item), 0u); // no child after the last key: a leaf
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(u32(b, root + 8 + i * x.item), tags[t].image.entries[i].recno) << i;
    }

    // The first key starts at 12, after the node head and its record number. The second follows
    // one item later: at 24 with 12-byte items, at 28 in the numeric tag with 16-byte items.
    const std::size_t code = u32(b, tagHeaderAt(b, 0)) * kPage;
    EXPECT_EQ(text(b, code + 12, 6), "A00001");
    EXPECT_EQ(text(b, code + 24, 6), "A00002");
    const std::size_t saho = u32(b, tagHeaderAt(b, 1)) * kPage;
    EXPECT_EQ(text(b, saho + 12, 40), tags[1].image.entries[0].text);
    const std::size_t k = u32(b, tagHeaderAt(b, 2)) * kPage;
    EXPECT_EQ(text(b, k + 12, 12), std::string("\x35\x85\x10\0\0\0\0\0\0\0\0\0", 12)); // -1
    EXPECT_EQ(text(b, k + 28, 12), std::string("\x36\x0D\x20\x50\0\0\0\0\0\0\0\0", 12)); // 20.5
    const std::size_t day = u32(b, tagHeaderAt(b, 4)) * kPage;
    // Date keys are stored as plain 8-byte doubles, not in the BCD form of numeric keys.
    EXPECT_EQ(f64(b, day + 12), 2451545.0);
}

// The tag header names its first and last leaf (bytes 248 and 252): a program that adds keys
// to the tag goes straight to the last leaf. Tags of one leaf, of a few and of three levels.
TEST_F(MdxLayout, TagHeaderNamesTheFirstAndTheLastLeaf)
{
    // A 40-byte key allows 23 keys a node, so 300 entries need at least 14 leaves under a root.
    // Numeric items of 16 bytes allow 63 keys, so 20000 entries need at least 318 leaves, more
    // than the 64 children one root can have.
    const std::vector<IndexTag> tags{tag("EMPTY", "CODE", KeyType::Numeric, 0),
                                     tag("ONE", "NAME", KeyType::Character, 1, 10),
                                     tag("FEW", "NAME", KeyType::Character, 300, 40),
                                     tag("MANY", "CODE", KeyType::Numeric, 20000)};
    writeMdx(file, "SAHO.DBF", tags);
    const Bytes b = readBytes(file);
    for (std::size_t t = 0; t < tags.size(); ++t) {
        SCOPED_TRACE("tag " + tags[t].name);
        const std::size_t h = tagHeaderAt(b, t), item = u16(b, h + 18);
        const auto first = leftPath(b, t), last = rightPath(b, t);
        // The leftmost and the rightmost leaf must lie at the same depth.
        EXPECT_EQ(first.size(), last.size());
        EXPECT_EQ(u32(b, h + 248), first.back());
        EXPECT_EQ(u32(b, h + 252), last.back());
        const auto& entries = tags[t].image.entries;
        const std::size_t leaf = std::size_t{u32(b, h + 252)} * kPage, n = u32(b, leaf);
        EXPECT_EQ(b[h + 246], entries.empty() ? 0 : 1); // the tag has keys
        if (entries.empty()) {
            EXPECT_EQ(n, 0u);
            // An empty tag still has a leaf, which is both first and last. There is no last key to
            // compare, and n - 1 would wrap round.
            continue;
        }
        ASSERT_GT(n, 0u);
        EXPECT_EQ(u32(b, leaf + 8 + (n - 1) * item), entries.back().recno); // the greatest key
    }
    // Without these depth checks the test could pass on trees of one leaf, where the first and the
    // last leaf are trivially the same.
    EXPECT_GE(leftPath(b, 2).size(), 2u);
    EXPECT_GE(leftPath(b, 3).size(), 3u);
}

// A reader that searches a tag (rather than listing it) depends on the interior keys:
// every search must land on the first entry not below the target, duplicates included.
TEST_F(MdxLayout, ManyEntriesMakeSearchableTreesOfSeveralLevels)
{
    std::vector<IndexTag> tags{tag("T_SAHO", "SAHO", KeyType::Character, 0, 40),
                               tag("K", "CODE", KeyType::Numeric, 20000)};
    tags[0].image.entries = koreanNames(20000);
    writeMdx(file, "SAHO.DBF", tags);
    const Bytes b = readBytes(file);
    EXPECT_GE(leftPath(b, 0).size(), 3u);
    EXPECT_GE(leftPath(b, 1).size(), 3u);

    const auto& names = tags[0].image.entries;
    // The odd step makes i alternate between even and odd, so exact and in-between targets take
    // turns. It is also no multiple of three, so the samples fall on different places within a
    // group of equal names.
    for (std::size_t i = 0; i < names.size(); i += 41) {
        std::string target = names[i].text;
        // '!' is the byte value right after the space. For i = 41 the name is number 13, entries
        // 39 to 41, and the search must land on entry 42.
        if (i % 2)
            target[12] = '!'; // just above this name, below the next one
        // lower_bound finds the first of equal names, so the search in the file must give the
        // lowest record number of the group.
        const auto want = std::lower_bound(names.begin(), names.end(), target,
                                           [](const IndexEntry& e, const std::string& s) { return e.text < s; });
        const auto got = seek(b, 0, [&](const std::uint8_t* key) {
            // std::string compares its bytes as unsigned values, so the Korean bytes above 0x7F
            // sort after ASCII here as they do in lower_bound.
            return std::string(reinterpret_cast<const char*>(key), 40) < target;
        });
        EXPECT_EQ(got, want == names.end() ? 0 : want->recno) << i;
    }

    const auto& numbers = tags[1].image.entries;
    for (std::size_t i = 0; i < numbers.size(); i += 43) {
        const double target = numbers[i].number + (i % 2 ? 0.1 : 0.0);
        const auto want = std::lower_bound(numbers.begin(), numbers.end(), target,
                                           [](const IndexEntry& e, double v) { return e.number < v; });
        const auto got = seek(b, 1, [&](const std::uint8_t* key) {
            const auto value = bcd::decode(key);
            // A key that does not decode counts as not below the target, which stops the scan
            // there and lets the comparison of record numbers fail.
            return value && *value < target;
        });
        EXPECT_EQ(got, want == numbers.end() ? 0 : want->recno) << target;
    }
}

// ---------------------------------------------------------------------------------------

struct Damage {
    const char* name;
    // Changes a copy of the good file in place. Offsets looked up through the helpers below are
    // worked out before the write, while the tree is still intact.
    std::function<void(Bytes&)> apply;
};

class MdxDamage : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override
    {
        const std::vector<IndexTag> tags{tag("T_NAME", "NAME", KeyType::Character, 2000, 40),
                                         tag("K", "CODE", KeyType::Numeric, 2000)};
        writeMdx(file, "T.DBF", tags);
        original = readBytes(file);
        // The damage cases need a root, an interior node below it and a leaf on separate pages.
        // With fewer levels secondAt would name a leaf, or nothing at all. A fatal failure here
        // keeps the test body from running.
        ASSERT_GE(leftPath(original, 0).size(), 3u);
    }

    TempDir dir;
    const std::filesystem::path file = dir / "DAMAGED.MDX";
    Bytes original;
};

TEST_P(MdxDamage, IsReportedAsAnErrorNamingTheFile)
{
    Bytes b = original;
    GetParam().apply(b);
    writeBytes(file, b);
    expectErrorNaming(file, [&] { readMdx(file); }, damagedText);
}

std::size_t header0(const Bytes& b) { return tagHeaderAt(b, 0); }
std::size_t header1(const Bytes& b) { return tagHeaderAt(b, 1); }
std::size_t rootAt(const Bytes& b) { return leftPath(b, 0)[0] * kPage; }
// The interior node just below the root on the left edge; index 1 exists because SetUp requires
// three levels.
std::size_t secondAt(const Bytes& b) { return leftPath(b, 0)[1] * kPage; }
std::size_t leafAt(const Bytes& b, std::size_t t) { return leftPath(b, t).back() * kPage; }

// Each case breaks one rule and leaves the rest of the file as it was. Page 2 is byte 1024, still
// within the tag table, which runs from 544 to 544 + 48 * 32 = 2080. An item of 20 bytes cannot
// hold a 40-byte key. The BCD case skips the node head (8), the record number (4) and the two
// leading bytes (2), then puts A where the first digit belongs.
INSTANTIATE_TEST_SUITE_P(
    Mdx, MdxDamage,
    ::testing::Values(
        Damage{"ShorterThanTheHeader", [](Bytes& b) { b.resize(1000); }},
        Damage{"Truncated", [](Bytes& b) { b.resize(b.size() / 2); }},
        Damage{"PageCountBeyondTheFile", [](Bytes& b) { setU32(b, 32, u32(b, 32) + 40); }},
        Damage{"UnknownVersion", [](Bytes& b) { b[0] = 9; }},
        Damage{"NoPagesPerBlock", [](Bytes& b) { setU16(b, 20, 0); }},
        Damage{"BlockBytesDisagreeWithPages", [](Bytes& b) { setU16(b, 22, 512); }},
        Damage{"TagEntryLength", [](Bytes& b) { b[26] = 16; }},
        Damage{"TooManyTags", [](Bytes& b) { setU16(b, 28, 60); }},
        Damage{"TagHeaderBeyondTheEnd", [](Bytes& b) { setU32(b, kTagTable, 100000); }},
        Damage{"TagHeaderInsideTheFileHeader", [](Bytes& b) { setU32(b, kTagTable, 2); }},
        Damage{"TwoTagsShareAHeader", [](Bytes& b) { setU32(b, kTagTable + kTagEntry, u32(b, kTagTable)); }},
        Damage{"NamelessTag", [](Bytes& b) { b[kTagTable + 4] = 0; }},
        Damage{"UnknownKeyType", [](Bytes& b) { b[header0(b) + 9] = 'X'; }},
        Damage{"TypeDiffersFromTheTagTable", [](Bytes& b) { b[kTagTable + 20] = 'N'; }},
        Damage{"CharacterKeyLengthZero", [](Bytes& b) { setU16(b, header0(b) + 12, 0); }},
        Damage{"NumericKeyOfEightBytes", [](Bytes& b) { setU16(b, header1(b) + 12, 8); }},
        Damage{"ItemShorterThanKey", [](Bytes& b) { setU16(b, header0(b) + 18, 20); }},
        Damage{"NoKeysPerNode", [](Bytes& b) { setU16(b, header0(b) + 14, 0); }},
        Damage{"RootBeyondTheEnd", [](Bytes& b) { setU32(b, header0(b), 999999); }},
        Damage{"RootIsTheTagHeader",
               [](Bytes& b) { setU32(b, header0(b), static_cast<std::uint32_t>(header0(b) / kPage)); }},
        Damage{"ChildLoopsBackToTheRoot",
               [](Bytes& b) { setU32(b, secondAt(b) + 8, static_cast<std::uint32_t>(rootAt(b) / kPage)); }},
        Damage{"ChildPointsToItself",
               [](Bytes& b) { setU32(b, secondAt(b) + 8, static_cast<std::uint32_t>(secondAt(b) / kPage)); }},
        Damage{"ChildInAnotherTag",
               [](Bytes& b) { setU32(b, secondAt(b) + 8, leftPath(b, 1).back()); }},
        Damage{"LeafCountBeyondTheNode", [](Bytes& b) { setU32(b, leafAt(b, 0), 500); }},
        Damage{"InteriorCountBeyondTheNode", [](Bytes& b) { setU32(b, rootAt(b), 5000); }},
        Damage{"LeafWithRecordNumberZero", [](Bytes& b) { setU32(b, leafAt(b, 0) + 8, 0); }},
        Damage{"MalformedBcdNumber", [](Bytes& b) { b[leafAt(b, 1) + 8 + 4 + 2] = 0xA0; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MdxDamageRandom, CorruptBytesGiveTagsOrAnErrorNeverACrash)
{
    TempDir dir;
    const auto file = dir / "FUZZ.MDX";
    const std::vector<IndexTag> tags{tag("T_NAME", "NAME", KeyType::Character, 400, 10),
                                     tag("K", "CODE", KeyType::Numeric, 400),
                                     tag("D", "DAY", KeyType::Date, 400)};
    writeMdx(file, "T.DBF", tags);
    const Bytes original = readBytes(file);

    // The fixed seed makes every run damage the same bytes, so a failure can be repeated. The
    // generator is shared by reference, so each draw moves it on.
    std::mt19937 random(7051);
    // Some damage in the file header, some in the tag table and tag headers, some anywhere.
    const int errors = readDamagedCopies(
        file, original, random, 400,
        [&](const Bytes& b) {
            // The three areas are equally likely. Offsets drawn from the whole file alone would
            // seldom hit the few bytes that describe its structure.
            const std::size_t area = random() % 3;
            return area == 0 ? random() % 48 : area == 1 ? kTagTable + random() % (3 * kTagEntry) : random() % b.size();
        },
        [](const std::filesystem::path& f) { readMdx(f); });
    // Some copies may still read well, but if none gave an error the damage would not be reaching
    // anything the reader checks.
    EXPECT_GT(errors, 0);
}

// ---------------------------------------------------------------------------------------

struct BadTags {
    const char* name;
    std::function<void(std::vector<IndexTag>&)> spoil;
    const char* says; // the cause, as the operator reads it
};

class MdxWrite : public ::testing::TestWithParam<BadTags> {
protected:
    // Called twice in the test: once for the file already in place, once for the set that gets
    // spoiled. Thirty entries a tag make 29 the last position, the one named in a message below.
    static std::vector<IndexTag> goodTags()
    {
        return {tag("T_CODE", "CODE", KeyType::Character, 30, 6), tag("K", "CODE", KeyType::Numeric, 30)};
    }

    TempDir dir;
    const std::filesystem::path file = dir / "OLD.MDX";
};

TEST_P(MdxWrite, RefusesBadTagsAndKeepsTheOldFile)
{
    writeMdx(file, "OLD.DBF", goodTags());
    const Bytes before = readBytes(file);

    auto tags = goodTags();
    GetParam().spoil(tags);
    expectErrorNaming(file, [&] { writeMdx(file, "OLD.DBF", tags); }, GetParam().says);
    // A refused write must leave the earlier file byte for byte as it was.
    EXPECT_EQ(readBytes(file), before);
    // The directory must hold nothing else either, so a refused write may not leave a partial or
    // temporary file behind.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"OLD.MDX"});
}

// Most cases step just past a limit: 11 characters where 10 are allowed, 7 key bytes for 6, 221
// expression characters for 220. Names that differ only in case count as the same. Entry positions
// in the messages start at 0, so entries[4] is reported as 4.
INSTANTIATE_TEST_SUITE_P(
    Mdx, MdxWrite,
    ::testing::Values(
        BadTags{"TagNameOfElevenCharacters", [](auto& t) { t[0].name = "ABCDEFGHIJK"; },
                "태그 이름 \"ABCDEFGHIJK\"은(는) 1자에서 10자까지여야 합니다"},
        BadTags{"TagWithoutName", [](auto& t) { t[1].name.clear(); }, "1자에서 10자까지여야 합니다"},
        BadTags{"SameNameTwice", [](auto& t) { t[1].name = "t_code"; }, "태그 이름 t_code이(가) 두 번 있습니다"},
        BadTags{"FortyEightTags",
                [](auto& t) {
                    // With the two good tags this makes 48, one more than a file may hold.
                    for (int i = 0; i < 46; ++i)
                        t.push_back(tag("X" + std::to_string(i), "CODE", KeyType::Numeric, 1));
                },
                "MDX 파일 하나에는 태그가 47개까지 들어갑니다 (48개)"},
        BadTags{"KeyLongerThanKeyLength", [](auto& t) { t[0].image.entries[4].text += ' '; },
                "태그 T_CODE: 항목 4의 키가 6바이트가 아니라 7바이트입니다"},
        BadTags{"NotANumber", [](auto& t) { t[1].image.entries[2].number = std::nan(""); },
                "태그 K: 항목 2의 숫자는 MDX에 담을 수 없습니다"},
        BadTags{"NumberBeyondTheExponentByte", [](auto& t) { t[1].image.entries.back().number = 1e300; },
                "태그 K: 항목 29의 숫자는 MDX에 담을 수 없습니다"},
        BadTags{"RecordNumberZero", [](auto& t) { t[1].image.entries[0].recno = 0; }, "태그 K: 항목 0의 레코드 번호가 0입니다"},
        BadTags{"NumericKeyNotEightBytes", [](auto& t) { t[1].image.keyLength = 12; },
                "태그 K: 숫자·날짜 키는 8바이트로 주어야 합니다 (12바이트)"},
        BadTags{"ExpressionTooLong", [](auto& t) { t[0].image.expression = std::string(221, 'A'); },
                "태그 T_CODE: 키 식은 1자에서 220자까지여야 합니다"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
