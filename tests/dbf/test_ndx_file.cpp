// NDX files: round trips, the byte layout other dBASE readers rely on, and damaged files.

#include "IndexTestSupport.h"
#include "TempDir.h"

#include <algorithm>
#include <functional>
#include <random>

using namespace dbf;
using namespace indextest;

namespace {

// A block number in the file times this gives a byte offset: block 0 is the header, and a tree
// node starts on the boundary of its own block.
constexpr std::size_t kBlock = 512;

// The keyLength argument counts for character keys alone. Numeric and date images have 8-byte keys
// whatever the caller passes, because the key is stored as a double.
IndexImage image(KeyType type, std::size_t count, std::uint16_t keyLength = 40)
{
    IndexImage img;
    img.expression = type == KeyType::Character ? "BNO+STR(CONO,4)" : "CONO";
    img.type = type;
    img.keyLength = type == KeyType::Character ? keyLength : 8;
    img.entries = sampleEntries(type, count, keyLength);
    return img;
}

// The search other dBASE readers do, following the documented node layout: in an
// interior node take the child of the first key not below the target (the child after
// the last key when there is none); in the leaf return the record of the first key not
// below the target, 0 when none.
std::uint32_t seek(const Bytes& b, const std::string& target)
{
    // Header fields used here: root block at 0, key length at 12, group length at 18. A group
    // holds a 4-byte child block, a 4-byte record number and then the key, so the key begins 8
    // bytes into its group and the first group 4 bytes into the node.
    const std::size_t keyLength = u16(b, 12), group = u16(b, 18);
    std::uint32_t block = u32(b, 0);
    // The limit turns a tree that loops into a test failure instead of an endless walk.
    for (int depth = 0; depth < 40; ++depth) {
        const std::size_t at = block * kBlock;
        const std::size_t n = u16(b, at);
        std::size_t i = 0;
        // std::string compares bytes as unsigned values, so code page 949 text (lead bytes from
        // 0x81) sorts after ASCII, the order the tree has to be in. The comparison is strict,
        // which makes the search stop at the first of several equal keys.
        while (i < n && text(b, at + 4 + i * group + 8, keyLength) < target)
            ++i;
        // The child field of the first group decides for the whole node: 0 means a leaf, whose
        // record numbers are the answer, and anything else an interior node.
        if (u32(b, at + 4) == 0)
            return i < n ? u32(b, at + 4 + i * group + 4) : 0;
        // Here i may equal n. The node then has one more child field after its last key, so a node
        // of n keys leads to n + 1 children.
        block = u32(b, at + 4 + i * group);
    }
    ADD_FAILURE() << "no leaf reached";
    return 0;
}

// Gives the right answer from the sorted list, to compare with seek(). It looks at the text alone,
// so it suits character images only, and the entries must already be in ascending order.
std::uint32_t expectedSeek(const std::vector<IndexEntry>& entries, const std::string& target)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), target,
                                     [](const IndexEntry& e, const std::string& t) { return e.text < t; });
    return it == entries.end() ? 0 : it->recno;
}

// Blocks on the path from the root down the first children to the leftmost leaf.
std::vector<std::uint32_t> leftPath(const Bytes& b)
{
    // The result has the root in front and the leaf at the back, so its size is the number of
    // levels. The limit of 40 keeps a looping tree from growing the list for ever.
    std::vector<std::uint32_t> path{u32(b, 0)};
    while (path.size() < 40 && u32(b, path.back() * kBlock + 4) != 0)
        path.push_back(u32(b, path.back() * kBlock + 4));
    return path;
}

// ---------------------------------------------------------------------------------------

struct RoundTripCase {
    const char* name;
    KeyType type;
    std::size_t count;
};

// Writes an image and reads it back for the three key types, with no entry, one entry and enough
// entries for a tree of many blocks.
class NdxRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    TempDir dir;
};

TEST_P(NdxRoundTrip, ReadsBackWhatWasWritten)
{
    const auto& c = GetParam();
    const auto file = dir / "KEYS.NDX";
    IndexImage written = image(c.type, c.count);
    // Takes the flag from the count so that both values are covered: 1 and 20001 entries give a
    // unique index, 0 and 20000 one that is not.
    written.unique = c.count % 2 == 1;
    writeNdx(file, written);

    const IndexImage read = readNdx(file);
    EXPECT_EQ(read.expression, written.expression);
    // The header has one flag for numbers and dates alike.
    EXPECT_EQ(read.type, c.type == KeyType::Date ? KeyType::Numeric : c.type);
    EXPECT_EQ(read.keyLength, written.keyLength);
    EXPECT_EQ(read.unique, written.unique);
    expectSameEntries(read.entries, written.entries);
}

INSTANTIATE_TEST_SUITE_P(Ndx, NdxRoundTrip,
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

// ---------------------------------------------------------------------------------------

class NdxLayout : public ::testing::Test {
protected:
    TempDir dir;
    const std::filesystem::path file = dir / "CODE.NDX";
};

// Offsets from the published dBASE III NDX layout.
TEST_F(NdxLayout, HeaderAndLeafOfACharacterIndex)
{
    // These 4 bytes and the "01" added below make exactly the key length of 6. The first byte,
    // 0xC8, is above 'A' (0x41), so this key belongs last.
    const std::string korean = "\xC8\xAB\xB1\xE6"; // two code page 949 characters
    IndexImage img;
    img.expression = "CODE";
    img.keyLength = 6;
    img.unique = true;
    img.entries = {{"A00001", 0, 3}, {"A00002", 0, 1}, {korean + "01", 0, 2}};
    img.tableStamp = 0x1122334455667788;
    writeNdx(file, img);

    const Bytes b = readBytes(file);
    // One block for the header and one for a leaf that is also the root: three entries need no
    // interior node.
    ASSERT_EQ(b.size(), 2 * kBlock);
    EXPECT_EQ(u32(b, 0), 1u);  // root block
    EXPECT_EQ(u32(b, 4), 2u);  // blocks in the file
    EXPECT_EQ(u16(b, 12), 6u); // key length
    EXPECT_EQ(u16(b, 16), 0u); // character key
    EXPECT_EQ(u16(b, 18), 16u); // 6 + 8 rounded up to a multiple of 4
    // The two checks below leave one value possible. With groups of 16 bytes, 31 keys take 4 + 496
    // + 4 = 504 bytes and fit, while 32 would take 520. The last 4 bytes are the child field after
    // the last key.
    const std::size_t maxKeys = u16(b, 14);
    EXPECT_LE(4 + maxKeys * 16 + 4, kBlock);
    EXPECT_GT(4 + (maxKeys + 1) * 16 + 4, kBlock);
    EXPECT_EQ(b[23], 1);       // unique
    // The explicit length of 5 keeps the terminating zero in the comparison; without it the
    // literal would end at the E.
    EXPECT_EQ(text(b, 24, 5), std::string("CODE\0", 5));
    // The table's change stamp at 504, far from what other programs read; the rest stays 0.
    EXPECT_EQ(text(b, 504, 8), "\x88\x77\x66\x55\x44\x33\x22\x11");
    // The key expression may have up to 100 characters from offset 24, so it ends before 124, and
    // 124 + 380 reaches the stamp at 504.
    EXPECT_EQ(text(b, 124, 380), std::string(380, '\0'));
    EXPECT_EQ(readNdx(file).tableStamp, img.tableStamp);

    const std::size_t leaf = 512;
    EXPECT_EQ(u16(b, leaf), 3u);
    // The record numbers are deliberately not ascending: the leaf follows the order of the keys,
    // not of the records.
    const std::uint32_t recnos[] = {3, 1, 2};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t group = leaf + 4 + i * 16;
        EXPECT_EQ(u32(b, group), 0u) << i;  // no child: a leaf
        EXPECT_EQ(u32(b, group + 4), recnos[i]) << i;
        EXPECT_EQ(text(b, group + 8, 6), img.entries[i].text) << i;
    }
}

TEST_F(NdxLayout, NumericKeysAreDoubles)
{
    IndexImage img;
    img.expression = "JAN";
    img.type = KeyType::Numeric;
    img.keyLength = 8;
    // For a numeric key the text stays empty and the second member holds the value. The entries
    // are in ascending order of value, with the negative one first.
    img.entries = {{"", -12.5, 7}, {"", 9999.99, 4}};
    writeNdx(file, img);

    const Bytes b = readBytes(file);
    EXPECT_EQ(u16(b, 12), 8u);
    EXPECT_EQ(u16(b, 16), 1u); // numeric or date
    EXPECT_EQ(u16(b, 18), 16u);
    EXPECT_EQ(u16(b, 512), 2u);
    EXPECT_EQ(u32(b, 512 + 4 + 4), 7u);
    EXPECT_EQ(f64(b, 512 + 4 + 8), -12.5);
    // The second group starts at 4 + 16 = 20 bytes into the leaf, its record number 4 bytes and
    // its key 8 bytes further on.
    EXPECT_EQ(u32(b, 512 + 20 + 4), 4u);
    EXPECT_EQ(f64(b, 512 + 20 + 8), 9999.99);
}

// A reader that searches the tree (rather than listing it) depends on the interior keys:
// every search must land on the first entry not below the target, duplicates included.
TEST_F(NdxLayout, ManyEntriesMakeASearchableTreeOfSeveralLevels)
{
    // An odd count, so that some pairs of equal keys straddle two leaves.
    const IndexImage img = image(KeyType::Character, 20001);
    writeNdx(file, img);
    const Bytes b = readBytes(file);
    EXPECT_EQ(u32(b, 4) * kBlock, b.size());

    const auto path = leftPath(b);
    EXPECT_GE(path.size(), 3u) << "expected a root, interior nodes and leaves";

    // The step is odd, so the sampled positions are even and odd in turn (0, 37, 74) and the first
    // as well as the second entry of a pair of equal keys gets its turn.
    for (std::size_t i = 0; i < img.entries.size(); i += 37) {
        const std::string& key = img.entries[i].text;
        EXPECT_EQ(seek(b, key), expectedSeek(img.entries, key)) << key;
        std::string between = key;
        between[8] = '!'; // just above this key, below the next one
        EXPECT_EQ(seek(b, between), expectedSeek(img.entries, between)) << between;
    }
    // "A" is a shorter text below the first key and must lead to the first entry. "Z" is above the
    // last key, where the search runs off the end and gives 0.
    EXPECT_EQ(seek(b, "A"), img.entries.front().recno);
    EXPECT_EQ(seek(b, "Z"), 0u);
}

TEST_F(NdxLayout, EqualKeysSpanningLeavesKeepTheirOrder)
{
    IndexImage img;
    img.expression = "NAME";
    // A key of 10 bytes makes a group of 20 (18 rounded up to a multiple of 4), and at most 25 of
    // those fit a block. The 700 equal keys below therefore fill at least 28 leaves, and interior
    // nodes hold the same key many times over.
    img.keyLength = 10;
    const std::string same = "\xB1\xE8\xC3\xB6\xBC\xF6    "; // code page 949 text, 10 bytes
    img.entries.push_back({"AAAAAAAAAA", 0, 900});
    for (std::uint32_t i = 0; i < 700; ++i)
        img.entries.push_back({same, 0, 3 + i * 2});
    // Sorts last only when bytes are compared as unsigned values. Its record number 1 is the
    // lowest, so ordering by record would show at once.
    img.entries.push_back({"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 0, 1});
    writeNdx(file, img);

    expectSameEntries(readNdx(file).entries, img.entries);
    EXPECT_EQ(seek(readBytes(file), same), 3u) << "a search must find the first of the equal keys";
}

// ---------------------------------------------------------------------------------------

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
};

// Starts from a good file in SetUp(), spoils a copy of its bytes and expects readNdx() to refuse
// the result with an error that names the file.
class NdxDamage : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override
    {
        writeNdx(file, image(KeyType::Character, 2000));
        original = readBytes(file);
        // The cases need a node between root and leaf. Groups of 48 bytes fit at most 10 to a
        // block, so 2000 entries take at least 200 leaves, more than one root can point to. When
        // this check fails, the test body is not run.
        ASSERT_GE(leftPath(original).size(), 3u);
    }

    TempDir dir;
    const std::filesystem::path file = dir / "DAMAGED.NDX";
    Bytes original;
};

TEST_P(NdxDamage, IsReportedAsAnErrorNamingTheFile)
{
    Bytes b = original;
    GetParam().apply(b);
    writeBytes(file, b);
    expectErrorNaming(file, [&] { readNdx(file); }, damagedText);
}

std::size_t rootAt(const Bytes& b) { return u32(b, 0) * kBlock; }
// The first child of the root. It is an interior node only because SetUp() made sure of three
// levels.
std::size_t secondAt(const Bytes& b) { return leftPath(b)[1] * kBlock; }
std::size_t leafAt(const Bytes& b) { return leftPath(b).back() * kBlock; }

// Offsets inside a node: the key count at 0, the first group's child at 4 and its record number at
// 8. Adding the group length at header offset 18 gives the second group. The group length of 24 is
// too short because a key of 40 bytes needs 48.
INSTANTIATE_TEST_SUITE_P(
    Ndx, NdxDamage,
    ::testing::Values(
        Damage{"ShorterThanTheHeader", [](Bytes& b) { b.resize(100); }},
        Damage{"TruncatedTree", [](Bytes& b) { b.resize(b.size() / 2); }},
        Damage{"EndBlockBeyondTheFile", [](Bytes& b) { setU32(b, 4, u32(b, 4) + 50); }},
        Damage{"KeyLengthZero", [](Bytes& b) { setU16(b, 12, 0); }},
        Damage{"KeyLongerThanAllowed", [](Bytes& b) { setU16(b, 12, 300); }},
        Damage{"UnknownKeyType", [](Bytes& b) { setU16(b, 16, 7); }},
        Damage{"NumericTypeWithCharacterLength", [](Bytes& b) { setU16(b, 16, 1); }},
        Damage{"GroupShorterThanKey", [](Bytes& b) { setU16(b, 18, 24); }},
        Damage{"NoKeysPerBlock", [](Bytes& b) { setU16(b, 14, 0); }},
        Damage{"RootBeyondTheEnd", [](Bytes& b) { setU32(b, 0, 999999); }},
        Damage{"RootIsTheHeader", [](Bytes& b) { setU32(b, 0, 0); }},
        Damage{"ChildBeyondTheEnd", [](Bytes& b) { setU32(b, rootAt(b) + 4, u32(b, 4) + 3); }},
        Damage{"ChildLoopsBackToTheRoot", [](Bytes& b) { setU32(b, secondAt(b) + 4, u32(b, 0)); }},
        Damage{"ChildPointsToItself",
               [](Bytes& b) { setU32(b, secondAt(b) + 4, static_cast<std::uint32_t>(secondAt(b) / kBlock)); }},
        Damage{"TwoParentsShareAChild",
               [](Bytes& b) { setU32(b, rootAt(b) + 4 + u16(b, 18), u32(b, rootAt(b) + 4)); }},
        Damage{"LeafCountBeyondTheBlock", [](Bytes& b) { setU16(b, leafAt(b), 200); }},
        Damage{"InteriorCountBeyondTheBlock", [](Bytes& b) { setU16(b, rootAt(b), 600); }},
        Damage{"LeafWithRecordNumberZero", [](Bytes& b) { setU32(b, leafAt(b) + 8, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NdxDamageRandom, CorruptBytesGiveAnIndexOrAnErrorNeverACrash)
{
    TempDir dir;
    const auto file = dir / "FUZZ.NDX";
    writeNdx(file, image(KeyType::Character, 600, 12));
    const Bytes original = readBytes(file);

    // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 random(20240611);
    // Half the damage in the header fields, half anywhere.
    const int errors = readDamagedCopies(
        file, original, random, 400,
        [&](const Bytes& b) { return (random() % 2) ? random() % 32 : random() % b.size(); },
        [](const std::filesystem::path& f) { readNdx(f); });
    // Not every copy has to fail: changed key bytes may still give a readable index. Some must, or
    // the damage never reached the checks of the reader.
    EXPECT_GT(errors, 0);
}

// ---------------------------------------------------------------------------------------

struct BadImage {
    const char* name;
    std::function<void(IndexImage&)> spoil;
    const char* says; // the cause, as the operator reads it
};

// A write that is refused must leave the earlier file byte for byte as it was and no other file
// beside it, which is why the directory listing is compared too.
class NdxWrite : public ::testing::TestWithParam<BadImage> {
protected:
    TempDir dir;
    const std::filesystem::path file = dir / "OLD.NDX";
};

TEST_P(NdxWrite, RefusesABadImageAndKeepsTheOldFile)
{
    writeNdx(file, image(KeyType::Character, 50));
    const Bytes before = readBytes(file);

    // The same call as for the good file, so the change made by spoil() is the only cause there
    // can be for the refusal.
    IndexImage bad = image(KeyType::Character, 50);
    GetParam().spoil(bad);
    expectErrorNaming(file, [&] { writeNdx(file, bad); }, GetParam().says);
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"OLD.NDX"});
}

// The messages count entries from 0, as the vector does: entries[7] is reported as entry 7.
INSTANTIATE_TEST_SUITE_P(
    Ndx, NdxWrite,
    ::testing::Values(BadImage{"KeyShorterThanKeyLength", [](IndexImage& i) { i.entries[7].text.pop_back(); },
                               "항목 7의 키가 40바이트가 아니라 39바이트입니다"},
                      BadImage{"RecordNumberZero", [](IndexImage& i) { i.entries[3].recno = 0; },
                               "항목 3의 레코드 번호가 0입니다"},
                      BadImage{"KeyLengthOver100",
                               [](IndexImage& i) {
                                   i.keyLength = 101;
                                   // The keys grow along with the declared length. Otherwise an
                                   // entry of 40 bytes would differ from it, and the test could
                                   // meet the error for a single key instead of the one for the
                                   // limit.
                                   for (auto& e : i.entries)
                                       e.text.resize(101, ' ');
                               },
                               "NDX 문자 키 길이는 1에서 100바이트까지여야 합니다 (101바이트)"},
                      BadImage{"NumericKeyNotEightBytes",
                               [](IndexImage& i) {
                                   i.type = KeyType::Numeric;
                                   i.keyLength = 12;
                               },
                               "NDX 숫자·날짜 키는 8바이트여야 합니다 (12바이트)"},
                      BadImage{"NoExpression", [](IndexImage& i) { i.expression.clear(); },
                               "NDX 키 식은 1자에서 100자까지여야 합니다"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NdxWriteReplace, ANewIndexReplacesTheOldOneWhole)
{
    TempDir dir;
    const auto file = dir / "CODE.NDX";
    writeNdx(file, image(KeyType::Character, 5000));
    const IndexImage small = image(KeyType::Numeric, 3);
    writeNdx(file, small);

    expectSameEntries(readNdx(file).entries, small.entries);
    // The header and one leaf: nothing of the much longer earlier file may remain behind the new
    // content.
    EXPECT_EQ(std::filesystem::file_size(file), 2 * kBlock);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"CODE.NDX"});
}

} // namespace
