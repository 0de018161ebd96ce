// MDX: the production index of dBASE IV, several tags in one file. The file is made of
// 512-byte pages; every pointer in it is a page number. Pages are grouped into blocks (we
// write 2 pages = 1024 bytes a block); little-endian numbers.
//
// Pages 0-3, the file header and the tag table:
//    0  u8   version (2)
//    1  3×u8 creation date, YY MM DD (YY = year - 1900)
//    4  16   table name without extension, NUL padded
//   20  u16  pages per block (2)
//   22  u16  bytes per block (1024)
//   24  u8   production index flag (1)
//   25  u8   entries in the tag table (48)
//   26  u8   length of a tag table entry (32)
//   28  u16  tags in use (at most 47: the table ends at byte 2047)
//   32  u32  pages in the file
//   36  u32  first free page (0: none)
//   40  u32  blocks available (0)
//   44  3×u8 date of last update, YY MM DD
//  544  tag table, 32 bytes a tag:
//          0  u32  page of the tag header
//          4  11   tag name, NUL padded (up to 10 characters)
//         15  u8   key format: 0x10 the key is a field, 0x00 an expression
//         16  u8   tag (1-based) before this one by name in the tag tree, 0 = none
//         17  u8   tag after this one by name, 0 = none
//         18  u8   parent tag in that tree, 0 = none (the first tag is the root)
//         20  u8   key type 'C', 'N' or 'D'
//
// One block for each tag header:
//    0  u32  root page
//    4  u32  pages of this tag (its header and nodes)
//    8  u8   key format: 0x10 field, 0x00 expression; | 0x40 unique (| 0x08 descending)
//    9  u8   key type 'C', 'N' or 'D'
//   12  u16  key length: 1..100 for 'C', 12 for 'N', 8 for 'D'
//   14  u16  most keys a node holds
//   16  u16  secondary key type: 1 for dates, else 0
//   18  u16  key item length: 4 + key length, rounded up to a multiple of 4
//   23  u8   unique flag (1)
//   24  ...  key expression, NUL terminated (up to 220 bytes)
//  245  u8   has a FOR expression (0: we write none)
//  246  u8   the tag has keys
//  248  u32  page of the first leaf;  252  u32  page of the last leaf
//  504  u64  change stamp of the table the keys were taken from (our own; others leave it 0)
//
// B-tree nodes, one block each:
//    0  u32  number of keys n
//    4  u32  0 (links free blocks)
//    8  n items of: u32 record number (leaf) or child page (interior), key padded to the item
// An interior node has n keys and n + 1 children; the child page after the last key is
// what tells it from a leaf, where that slot is 0. Key i of an interior node is the
// greatest key under child i. Character keys are the raw bytes, numeric keys the 12-byte
// BCD of BcdNumber.h, dates the Julian day number as an IEEE double.
//
// We write the header pages, then for each tag its header block, its leaves left to
// right and its interior levels, the root last.

#include "IndexFile.h"

#include "BcdNumber.h"
#include "Error.h"
#include "IndexFileIo.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <span>

namespace dbf {

namespace {

using namespace detail;

constexpr std::size_t kPage = 512;
constexpr std::size_t kPagesPerBlock = 2;
constexpr std::size_t kBlock = kPage * kPagesPerBlock;
constexpr std::size_t kHeaderPages = 4;
constexpr std::size_t kTagTableAt = 544;
constexpr std::size_t kTagEntry = 32;
constexpr std::size_t kTagSlots = 48;
constexpr std::size_t kMaxTags = (kHeaderPages * kPage - kTagTableAt) / kTagEntry; // 47
constexpr std::size_t kMaxTagName = 10;
constexpr std::size_t kMaxCharKey = 100;
constexpr std::size_t kExpressionAt = 24;
constexpr std::size_t kMaxExpression = 220;
constexpr std::size_t kNodeHead = 8;
constexpr int kMaxDepth = 32;

std::size_t diskKeyLength(const IndexImage& image)
{
    switch (image.type) {
    case KeyType::Numeric:
        return bcd::kLength;
    case KeyType::Date:
        return 8;
    case KeyType::Character:
        break;
    }
    return image.keyLength;
}

std::size_t itemLength(std::size_t keyLength)
{
    return (keyLength + 4 + 3) / 4 * 4;
}

// Room for n items plus the child page that follows them in an interior node.
std::size_t keysPerBlock(std::size_t item)
{
    return (kBlock - kNodeHead - 4) / item;
}

bool isFieldName(const std::string& expression)
{
    if (expression.empty() || !std::isalpha(static_cast<unsigned char>(expression[0])))
        return false;
    return std::all_of(expression.begin(), expression.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

std::string upperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The table's file name without folders and extension, as the header records it.
std::string tableStem(const std::string& tableFile)
{
    std::string name = tableFile;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    if (name.size() > 16)
        name.resize(16);
    return name;
}

void putDate(std::uint8_t* p)
{
    using namespace std::chrono;
    const year_month_day today{floor<days>(system_clock::now())};
    p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(today.year()) - 1900, 0, 255));
    p[1] = static_cast<std::uint8_t>(static_cast<unsigned>(today.month()));
    p[2] = static_cast<std::uint8_t>(static_cast<unsigned>(today.day()));
}

void checkTags(const std::string& label, std::span<const IndexTag> tags)
{
    if (tags.size() > kMaxTags)
        throw Error(label, "MDX 파일 하나에는 태그가 47개까지 들어갑니다 (" + std::to_string(tags.size()) + "개)");
    for (std::size_t t = 0; t < tags.size(); ++t) {
        const IndexTag& tag = tags[t];
        const IndexImage& image = tag.image;
        const std::string what = "태그 " + tag.name + ": ";
        if (tag.name.empty() || tag.name.size() > kMaxTagName || tag.name.find('\0') != std::string::npos)
            throw Error(label, "태그 이름 \"" + tag.name + "\"은(는) 1자에서 10자까지여야 합니다");
        for (std::size_t u = 0; u < t; ++u)
            if (upperAscii(tags[u].name) == upperAscii(tag.name))
                throw Error(label, "태그 이름 " + tag.name + "이(가) 두 번 있습니다");
        if (image.expression.empty() || image.expression.size() > kMaxExpression ||
            image.expression.find('\0') != std::string::npos)
            throw Error(label, what + "키 식은 1자에서 220자까지여야 합니다");
        if (image.type == KeyType::Character) {
            if (image.keyLength < 1 || image.keyLength > kMaxCharKey)
                throw Error(label, what + "문자 키 길이는 1에서 100바이트까지여야 합니다 (" +
                                       std::to_string(image.keyLength) + "바이트)");
        } else if (image.keyLength != 8) {
            throw Error(label, what + "숫자·날짜 키는 8바이트로 주어야 합니다 (" +
                                   std::to_string(image.keyLength) + "바이트)");
        }
        for (std::size_t i = 0; i < image.entries.size(); ++i) {
            const IndexEntry& e = image.entries[i];
            if (e.recno == 0)
                throw Error(label, what + "항목 " + std::to_string(i) + "의 레코드 번호가 0입니다");
            if (image.type == KeyType::Character && e.text.size() != image.keyLength)
                throw Error(label, what + "항목 " + std::to_string(i) + "의 키가 " +
                                       std::to_string(image.keyLength) + "바이트가 아니라 " +
                                       std::to_string(e.text.size()) + "바이트입니다");
            if (image.type == KeyType::Numeric && !bcd::encode(e.number))
                throw Error(label, what + "항목 " + std::to_string(i) + "의 숫자는 MDX에 담을 수 없습니다 (BCD로 나타낼 수 없음)");
        }
    }
}

void putKey(std::uint8_t* p, const IndexEntry& e, KeyType type)
{
    switch (type) {
    case KeyType::Character:
        std::memcpy(p, e.text.data(), e.text.size());
        break;
    case KeyType::Numeric: {
        const auto packed = bcd::encode(e.number); // checked by checkTags()
        std::memcpy(p, packed->data(), packed->size());
        break;
    }
    case KeyType::Date:
        putDouble(p, e.number);
        break;
    }
}

// Lays out one tag from `headerPage` on; returns the first page after it.
std::size_t writeTag(std::vector<std::uint8_t>& bytes, std::size_t headerPage, const IndexImage& image)
{
    const std::size_t keyLength = diskKeyLength(image);
    const std::size_t item = itemLength(keyLength);
    const std::size_t maxKeys = keysPerBlock(item);
    const auto levels = planBTree(image.entries.size(), maxKeys);

    std::vector<std::size_t> levelStart; // first page of each level
    std::size_t page = headerPage + kPagesPerBlock;
    for (const auto& level : levels) {
        levelStart.push_back(page);
        page += level.size() * kPagesPerBlock;
    }
    bytes.resize(page * kPage, 0);

    std::uint8_t* h = bytes.data() + headerPage * kPage;
    const std::uint8_t format = isFieldName(image.expression) ? 0x10 : 0x00;
    putU32(h + 0, static_cast<std::uint32_t>(page - kPagesPerBlock));
    putU32(h + 4, static_cast<std::uint32_t>(page - headerPage));
    h[8] = static_cast<std::uint8_t>(format | (image.unique ? 0x40 : 0x00));
    h[9] = static_cast<std::uint8_t>(image.type);
    putU16(h + 12, static_cast<std::uint16_t>(keyLength));
    putU16(h + 14, static_cast<std::uint16_t>(maxKeys));
    putU16(h + 16, image.type == KeyType::Date ? 1 : 0);
    putU16(h + 18, static_cast<std::uint16_t>(item));
    h[23] = image.unique ? 1 : 0;
    std::memcpy(h + kExpressionAt, image.expression.data(), image.expression.size());
    h[246] = image.entries.empty() ? 0 : 1;
    putU32(h + 248, static_cast<std::uint32_t>(levelStart[0]));
    putU32(h + 252, static_cast<std::uint32_t>(levelStart[0] + (levels[0].size() - 1) * kPagesPerBlock));
    putU64(h + tableStampAt, image.tableStamp);

    for (std::size_t l = 0; l < levels.size(); ++l) {
        for (std::size_t n = 0; n < levels[l].size(); ++n) {
            const PlannedNode& node = levels[l][n];
            std::uint8_t* p = bytes.data() + (levelStart[l] + n * kPagesPerBlock) * kPage;
            if (l == 0) {
                putU32(p, static_cast<std::uint32_t>(node.count));
                for (std::size_t i = 0; i < node.count; ++i) {
                    std::uint8_t* it = p + kNodeHead + i * item;
                    const IndexEntry& e = image.entries[node.first + i];
                    putU32(it, e.recno);
                    putKey(it + 4, e, image.type);
                }
                continue;
            }
            const auto& below = levels[l - 1];
            putU32(p, static_cast<std::uint32_t>(node.count - 1));
            for (std::size_t i = 0; i < node.count; ++i) {
                std::uint8_t* it = p + kNodeHead + i * item;
                const std::size_t child = node.first + i;
                putU32(it, static_cast<std::uint32_t>(levelStart[l - 1] + child * kPagesPerBlock));
                if (i + 1 < node.count)
                    putKey(it + 4, image.entries[below[child].lastEntry], image.type);
            }
        }
    }
    return page;
}

// Tags form a binary tree by name, in the order they were added: bytes 16-18 of each
// tag table entry.
void putTagTree(std::uint8_t* table, std::span<const IndexTag> tags)
{
    for (std::size_t t = 1; t < tags.size(); ++t) {
        std::size_t at = 0;
        for (;;) {
            const std::size_t side = tags[t].name < tags[at].name ? 16 : 17;
            std::uint8_t& link = table[at * kTagEntry + side];
            if (link == 0) {
                link = static_cast<std::uint8_t>(t + 1);
                table[t * kTagEntry + 18] = static_cast<std::uint8_t>(at + 1);
                break;
            }
            at = link - 1u;
        }
    }
}

class MdxReader {
public:
    explicit MdxReader(const std::filesystem::path& file) : in_(file) {}

    std::vector<IndexTag> read()
    {
        constexpr std::size_t headerBytes = kHeaderPages * kPage;
        if (in_.size() < headerBytes)
            in_.damaged("2048바이트 MDX 머리보다 짧음");
        std::vector<std::uint8_t> head(headerBytes);
        in_.read(0, head.data(), headerBytes);

        if (head[0] != 2)
            in_.damaged("알 수 없는 MDX 판 " + std::to_string(head[0]));
        pagesPerBlock_ = getU16(&head[20]);
        const std::size_t blockBytes = getU16(&head[22]);
        if (pagesPerBlock_ < 1 || pagesPerBlock_ > 32 || blockBytes != pagesPerBlock_ * kPage)
            in_.damaged("블록 크기가 잘못됨: " + std::to_string(pagesPerBlock_) + "페이지, " +
                        std::to_string(blockBytes) + "바이트");
        block_ = blockBytes;
        if (head[26] != kTagEntry)
            in_.damaged("태그 표 항목이 32바이트가 아니라 " + std::to_string(head[26]) + "바이트");
        const std::size_t tagCount = getU16(&head[28]);
        if (tagCount > kMaxTags || tagCount > head[25])
            in_.damaged("태그 수 " + std::to_string(tagCount) + "은(는) 잘못됨");
        pages_ = getU32(&head[32]);
        const std::uint64_t filePages = in_.size() / kPage;
        if (pages_ < kHeaderPages)
            in_.damaged("머리에 적힌 페이지 수 " + std::to_string(pages_) + "은(는) 잘못됨");
        if (pages_ > filePages)
            in_.damaged("잘림: 머리에는 " + std::to_string(pages_) + "페이지, 파일에는 " +
                        std::to_string(filePages) + "페이지");
        visited_.assign(pages_, false);
        std::fill_n(visited_.begin(), kHeaderPages, true);

        std::vector<IndexTag> tags;
        for (std::size_t t = 0; t < tagCount; ++t)
            tags.push_back(readTag(&head[kTagTableAt + t * kTagEntry]));
        return tags;
    }

private:
    struct TagShape {
        KeyType type = KeyType::Character;
        std::size_t keyLength = 0;
        std::size_t item = 0;
        std::size_t maxKeys = 0;
        std::string name;
    };

    // Claims the block at `page` for one reader; a second claim means a loop or shared block.
    void claim(std::uint32_t page, const std::string& what)
    {
        if (page < kHeaderPages || std::uint64_t{page} + pagesPerBlock_ > pages_)
            in_.damaged(what + " 페이지 " + std::to_string(page) + "이(가) 페이지 " + std::to_string(kHeaderPages) +
                        ".." + std::to_string(pages_ - 1) + " 밖에 있음");
        for (std::size_t i = 0; i < pagesPerBlock_; ++i) {
            if (visited_[page + i])
                in_.damaged(what + " 페이지 " + std::to_string(page) + "에 두 번 닿음 (파일 안에 고리)");
            visited_[page + i] = true;
        }
    }

    IndexTag readTag(const std::uint8_t* entry)
    {
        IndexTag tag;
        const auto* name = reinterpret_cast<const char*>(entry + 4);
        const void* nul = std::memchr(name, 0, 11);
        tag.name.assign(name, nul ? static_cast<const char*>(nul) - name : 11);
        while (!tag.name.empty() && tag.name.back() == ' ')
            tag.name.pop_back();
        if (tag.name.empty())
            in_.damaged("이름 없는 태그");
        const std::string what = "태그 " + tag.name;

        const std::uint32_t headerPage = getU32(entry);
        claim(headerPage, what + " 머리");
        std::vector<std::uint8_t> h(block_);
        in_.read(std::uint64_t{headerPage} * kPage, h.data(), block_);

        TagShape shape;
        shape.name = tag.name;
        shape.keyLength = getU16(&h[12]);
        shape.maxKeys = getU16(&h[14]);
        shape.item = getU16(&h[18]);
        const char type = static_cast<char>(h[9]);
        switch (type) {
        case 'C':
            shape.type = KeyType::Character;
            if (shape.keyLength < 1 || shape.keyLength > kMaxCharKey)
                in_.damaged(what + ": 문자 키 길이 " + std::to_string(shape.keyLength) + "바이트는 잘못됨");
            break;
        case 'N':
            shape.type = KeyType::Numeric;
            if (shape.keyLength != bcd::kLength)
                in_.damaged(what + ": 숫자 키가 12바이트가 아니라 " + std::to_string(shape.keyLength) + "바이트");
            break;
        case 'D':
            shape.type = KeyType::Date;
            if (shape.keyLength != 8)
                in_.damaged(what + ": 날짜 키가 8바이트가 아니라 " + std::to_string(shape.keyLength) + "바이트");
            break;
        default:
            in_.damaged(what + ": 알 수 없는 키 종류 " + std::to_string(h[9]));
        }
        if (entry[20] != 0 && entry[20] != h[9])
            in_.damaged(what + ": 태그 표와 태그 머리의 키 종류가 다름");
        if (shape.item < shape.keyLength + 4 || shape.item + kNodeHead + 4 > block_)
            in_.damaged(what + ": 키 항목 길이 " + std::to_string(shape.item) + "바이트가 키 길이 " +
                        std::to_string(shape.keyLength) + "바이트에 맞지 않음");
        if (shape.maxKeys < 1 || kNodeHead + shape.maxKeys * shape.item + 4 > block_)
            in_.damaged(what + ": 노드당 키 수 " + std::to_string(shape.maxKeys) + "은(는) 잘못됨");

        const auto* expr = reinterpret_cast<const char*>(&h[kExpressionAt]);
        const void* end = std::memchr(expr, 0, kMaxExpression);
        tag.image.expression.assign(expr, end ? static_cast<const char*>(end) - expr : kMaxExpression);
        while (!tag.image.expression.empty() && tag.image.expression.back() == ' ')
            tag.image.expression.pop_back();
        tag.image.type = shape.type;
        tag.image.keyLength =
            static_cast<std::uint16_t>(shape.type == KeyType::Character ? shape.keyLength : 8);
        tag.image.unique = h[23] != 0 || (h[8] & 0x40) != 0;
        tag.image.tableStamp = getU64(&h[tableStampAt]);

        leafDepth_ = -1;
        walk(shape, getU32(&h[0]), 0, tag.image.entries);
        return tag;
    }

    void walk(const TagShape& shape, std::uint32_t page, int depth, std::vector<IndexEntry>& out)
    {
        const std::string what = "태그 " + shape.name;
        if (depth > kMaxDepth)
            in_.damaged(what + ": 트리 깊이가 " + std::to_string(kMaxDepth) + "단계를 넘음");
        claim(page, what + " 노드");
        std::vector<std::uint8_t> node(block_);
        in_.read(std::uint64_t{page} * kPage, node.data(), block_);

        const std::size_t count = getU32(node.data());
        if (count > shape.maxKeys)
            in_.damaged(what + ": 페이지 " + std::to_string(page) + "에 키 " + std::to_string(count) +
                        "개, 들어갈 수 있는 것은 " + std::to_string(shape.maxKeys) + "개");

        const bool leaf = getU32(&node[kNodeHead + count * shape.item]) == 0;
        if (!leaf) {
            for (std::size_t i = 0; i <= count; ++i) {
                const std::uint32_t child = getU32(&node[kNodeHead + i * shape.item]);
                walk(shape, child, depth + 1, out);
            }
            return;
        }

        if (leafDepth_ >= 0 && leafDepth_ != depth)
            in_.damaged(what + ": 잎 노드의 깊이가 서로 다름 (페이지 " + std::to_string(page) + ")");
        leafDepth_ = depth;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* it = &node[kNodeHead + i * shape.item];
            IndexEntry e;
            e.recno = getU32(it);
            if (e.recno == 0)
                in_.damaged(what + ": 페이지 " + std::to_string(page) + "에 레코드 번호 0");
            switch (shape.type) {
            case KeyType::Character:
                e.text.assign(reinterpret_cast<const char*>(it + 4), shape.keyLength);
                break;
            case KeyType::Numeric: {
                const auto number = bcd::decode(it + 4);
                if (!number)
                    in_.damaged(what + ": 페이지 " + std::to_string(page) + "에 잘못된 BCD 숫자");
                e.number = *number;
                break;
            }
            case KeyType::Date:
                e.number = getDouble(it + 4);
                break;
            }
            out.push_back(std::move(e));
        }
    }

    BlockFile in_;
    std::size_t pagesPerBlock_ = kPagesPerBlock;
    std::size_t block_ = kBlock;
    std::uint32_t pages_ = 0;
    std::vector<bool> visited_;
    int leafDepth_ = -1;
};

} // namespace

void writeMdx(const std::filesystem::path& file, const std::string& tableFile, std::span<const IndexTag> tags)
{
    const std::string label = fileLabel(file);
    checkTags(label, tags);

    std::vector<std::uint8_t> bytes(kHeaderPages * kPage, 0);
    std::size_t page = kHeaderPages;
    std::vector<std::size_t> headerPages;
    for (const IndexTag& tag : tags) {
        headerPages.push_back(page);
        page = writeTag(bytes, page, tag.image);
    }
    if (page > 0xFFFFFFFFu / kPage)
        throw Error(label, "항목이 너무 많아 MDX 파일 하나에 담을 수 없습니다");

    std::uint8_t* h = bytes.data();
    h[0] = 2;
    putDate(h + 1);
    const std::string stem = tableStem(tableFile);
    std::memcpy(h + 4, stem.data(), stem.size());
    putU16(h + 20, kPagesPerBlock);
    putU16(h + 22, kBlock);
    h[24] = 1;
    h[25] = kTagSlots;
    h[26] = kTagEntry;
    putU16(h + 28, static_cast<std::uint16_t>(tags.size()));
    putU32(h + 32, static_cast<std::uint32_t>(page));
    putDate(h + 44);

    std::uint8_t* table = h + kTagTableAt;
    for (std::size_t t = 0; t < tags.size(); ++t) {
        std::uint8_t* e = table + t * kTagEntry;
        putU32(e, static_cast<std::uint32_t>(headerPages[t]));
        std::memcpy(e + 4, tags[t].name.data(), tags[t].name.size());
        e[15] = isFieldName(tags[t].image.expression) ? 0x10 : 0x00;
        e[20] = static_cast<std::uint8_t>(tags[t].image.type);
    }
    putTagTree(table, tags);

    std::vector<std::size_t> stampsAt;
    for (const std::size_t headerPage : headerPages)
        stampsAt.push_back(headerPage * kPage + tableStampAt);
    rewriteFile(file, std::move(bytes), stampsAt);
}

std::vector<IndexTag> readMdx(const std::filesystem::path& file)
{
    return MdxReader(file).read();
}

} // namespace dbf
