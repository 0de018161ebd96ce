// NDX: the single-index file of dBASE III. Blocks of 512 bytes, little-endian numbers.
//
// Block 0, the header:
//    0  u32  root block
//    4  u32  blocks in the file, header included (the next block to be added)
//    8  u32  reserved (0)
//   12  u16  key length (1..100 for character keys, 8 for numeric and date keys)
//   14  u16  most keys a node holds
//   16  u16  key type: 0 character, 1 numeric or date (a date is its Julian day number)
//   18  u16  group length: 8 + key length, rounded up to a multiple of 4
//   20  ...  reserved (0)
//   23  u8   unique flag (1 = unique)
//   24  ...  key expression, NUL terminated (up to 100 characters)
//  504  u64  change stamp of the table the keys were taken from (our own; others leave it 0)
//
// Blocks 1.. are B-tree nodes:
//    0  u16  number of keys n (bytes 2-3 padding)
//    4  n groups of: u32 child block, u32 record number, key padded to the group length
// In a leaf every child block is 0 and the record numbers point into the table. An
// interior node has n keys and n + 1 children: the child block of group n follows the
// last key, and key i is the greatest key under child i (record numbers are 0 there).
// Numeric and date keys are IEEE doubles. The header does not tell dates from numbers,
// so readNdx() reports both as KeyType::Numeric.
//
// We write the leaves first, left to right, then each level of interior nodes, root last.

#include "IndexFile.h"

#include "Error.h"
#include "IndexFileIo.h"

#include <cstring>

namespace dbf {

namespace {

using namespace detail;

constexpr std::size_t kBlock = 512;
constexpr std::size_t kNodeHead = 4;          // key count and padding
constexpr std::size_t kMaxCharKey = 100;
constexpr std::size_t kMaxExpression = 100;
constexpr std::size_t kExpressionAt = 24;
constexpr int kMaxDepth = 32;                 // far beyond any real tree

std::size_t groupLength(std::size_t keyLength)
{
    return (keyLength + 8 + 3) / 4 * 4;
}

// Room for n groups plus the child block that follows them in an interior node.
std::size_t keysPerBlock(std::size_t group)
{
    return (kBlock - kNodeHead - 4) / group;
}

void putKey(std::uint8_t* p, const IndexEntry& e, KeyType type)
{
    if (type == KeyType::Character)
        std::memcpy(p, e.text.data(), e.text.size());
    else
        putDouble(p, e.number);
}

void checkImage(const std::string& label, const IndexImage& image)
{
    if (image.expression.empty() || image.expression.size() > kMaxExpression ||
        image.expression.find('\0') != std::string::npos)
        throw Error(label, "NDX 키 식은 1자에서 100자까지여야 합니다");
    if (image.type == KeyType::Character) {
        if (image.keyLength < 1 || image.keyLength > kMaxCharKey)
            throw Error(label, "NDX 문자 키 길이는 1에서 100바이트까지여야 합니다 (" + std::to_string(image.keyLength) + "바이트)");
    } else if (image.keyLength != 8) {
        throw Error(label, "NDX 숫자·날짜 키는 8바이트여야 합니다 (" + std::to_string(image.keyLength) + "바이트)");
    }
    for (std::size_t i = 0; i < image.entries.size(); ++i) {
        const IndexEntry& e = image.entries[i];
        if (e.recno == 0)
            throw Error(label, "항목 " + std::to_string(i) + "의 레코드 번호가 0입니다");
        if (image.type == KeyType::Character && e.text.size() != image.keyLength)
            throw Error(label, "항목 " + std::to_string(i) + "의 키가 " + std::to_string(image.keyLength) +
                                   "바이트가 아니라 " + std::to_string(e.text.size()) + "바이트입니다");
    }
}

class NdxReader {
public:
    explicit NdxReader(const std::filesystem::path& file) : in_(file) {}

    IndexImage read()
    {
        if (in_.size() < kBlock)
            in_.damaged("512바이트 NDX 머리 블록보다 짧음");
        std::uint8_t head[kBlock];
        in_.read(0, head, kBlock);

        const std::uint32_t root = getU32(head + 0);
        blocks_ = getU32(head + 4);
        keyLength_ = getU16(head + 12);
        maxKeys_ = getU16(head + 14);
        const std::uint16_t keyType = getU16(head + 16);
        group_ = getU16(head + 18);

        IndexImage image;
        image.unique = head[23] != 0;
        image.tableStamp = getU64(head + tableStampAt);
        const auto* expr = reinterpret_cast<const char*>(head + kExpressionAt);
        const void* nul = std::memchr(expr, 0, kBlock - kExpressionAt);
        image.expression.assign(expr, nul ? static_cast<const char*>(nul) - expr : kBlock - kExpressionAt);
        while (!image.expression.empty() && image.expression.back() == ' ')
            image.expression.pop_back();

        if (keyType == 0) {
            type_ = KeyType::Character;
            if (keyLength_ < 1 || keyLength_ > kMaxCharKey)
                in_.damaged("문자 키 길이 " + std::to_string(keyLength_) + "바이트는 잘못됨");
        } else if (keyType == 1) {
            type_ = KeyType::Numeric;
            if (keyLength_ != 8)
                in_.damaged("숫자 키가 8바이트가 아니라 " + std::to_string(keyLength_) + "바이트");
        } else {
            in_.damaged("알 수 없는 키 종류 " + std::to_string(keyType));
        }
        if (group_ < keyLength_ + 8u || group_ > kBlock - kNodeHead - 4)
            in_.damaged("그룹 길이 " + std::to_string(group_) + "바이트가 키 길이 " + std::to_string(keyLength_) +
                        "바이트에 맞지 않음");
        if (maxKeys_ < 1 || kNodeHead + std::size_t{maxKeys_} * group_ > kBlock)
            in_.damaged("블록당 키 수 " + std::to_string(maxKeys_) + "은(는) 잘못됨");

        const std::uint64_t fileBlocks = in_.size() / kBlock;
        if (blocks_ < 2)
            in_.damaged("머리에 적힌 블록 수 " + std::to_string(blocks_) + "은(는) 잘못됨");
        if (blocks_ > fileBlocks)
            in_.damaged("잘림: 머리에는 블록 " + std::to_string(blocks_) + "개, 파일에는 " +
                        std::to_string(fileBlocks) + "개");
        checkPointer(root, "뿌리");

        image.type = type_;
        image.keyLength = keyLength_;
        visited_.assign(blocks_, false);
        walk(root, 0, image.entries);
        return image;
    }

private:
    void checkPointer(std::uint32_t block, const char* what)
    {
        if (block < 1 || block >= blocks_)
            in_.damaged(std::string(what) + " 블록 " + std::to_string(block) + "이(가) 블록 1.." +
                        std::to_string(blocks_ - 1) + " 밖에 있음");
    }

    void walk(std::uint32_t block, int depth, std::vector<IndexEntry>& out)
    {
        if (depth > kMaxDepth)
            in_.damaged("트리 깊이가 " + std::to_string(kMaxDepth) + "단계를 넘음");
        if (visited_[block])
            in_.damaged("블록 " + std::to_string(block) + "에 두 번 닿음 (트리에 고리)");
        visited_[block] = true;

        std::uint8_t node[kBlock];
        in_.read(std::uint64_t{block} * kBlock, node, kBlock);
        const std::size_t count = getU16(node);
        if (count > maxKeys_)
            in_.damaged("블록 " + std::to_string(block) + "에 키 " + std::to_string(count) + "개, 들어갈 수 있는 것은 " +
                        std::to_string(maxKeys_) + "개");

        const bool leaf = getU32(node + kNodeHead) == 0;
        if (leaf) {
            if (leafDepth_ >= 0 && leafDepth_ != depth)
                in_.damaged("잎 블록의 깊이가 서로 다름 (블록 " + std::to_string(block) + ")");
            leafDepth_ = depth;
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* g = node + kNodeHead + i * group_;
                if (getU32(g) != 0)
                    in_.damaged("블록 " + std::to_string(block) + "에 잎 항목과 내부 항목이 섞임");
                IndexEntry e;
                e.recno = getU32(g + 4);
                if (e.recno == 0)
                    in_.damaged("블록 " + std::to_string(block) + "에 레코드 번호 0");
                if (type_ == KeyType::Character)
                    e.text.assign(reinterpret_cast<const char*>(g + 8), keyLength_);
                else
                    e.number = getDouble(g + 8);
                out.push_back(std::move(e));
            }
            return;
        }

        if (kNodeHead + count * group_ + 4 > kBlock)
            in_.damaged("블록 " + std::to_string(block) + "이(가) 내부 노드로는 너무 가득 참");
        for (std::size_t i = 0; i <= count; ++i) {
            const std::uint32_t child = getU32(node + kNodeHead + i * group_);
            checkPointer(child, "자식");
            walk(child, depth + 1, out);
        }
    }

    BlockFile in_;
    std::uint32_t blocks_ = 0;
    std::uint16_t keyLength_ = 0;
    std::uint16_t maxKeys_ = 0;
    std::uint16_t group_ = 0;
    KeyType type_ = KeyType::Character;
    std::vector<bool> visited_;
    int leafDepth_ = -1;
};

} // namespace

void writeNdx(const std::filesystem::path& file, const IndexImage& image)
{
    const std::string label = fileLabel(file);
    checkImage(label, image);

    const std::size_t group = groupLength(image.keyLength);
    const std::size_t maxKeys = keysPerBlock(group);
    const auto levels = planBTree(image.entries.size(), maxKeys);

    // First block of each level: leaves from block 1 on, root last.
    std::vector<std::size_t> levelStart;
    std::size_t blocks = 1;
    for (const auto& level : levels) {
        levelStart.push_back(blocks);
        blocks += level.size();
    }
    if (blocks > 0xFFFFFFFFu / kBlock)
        throw Error(label, "항목이 너무 많아 NDX 파일 하나에 담을 수 없습니다");

    std::vector<std::uint8_t> bytes(blocks * kBlock, 0);
    std::uint8_t* head = bytes.data();
    putU32(head + 0, static_cast<std::uint32_t>(blocks - 1));
    putU32(head + 4, static_cast<std::uint32_t>(blocks));
    putU16(head + 12, image.keyLength);
    putU16(head + 14, static_cast<std::uint16_t>(maxKeys));
    putU16(head + 16, image.type == KeyType::Character ? 0 : 1);
    putU16(head + 18, static_cast<std::uint16_t>(group));
    head[23] = image.unique ? 1 : 0;
    std::memcpy(head + kExpressionAt, image.expression.data(), image.expression.size());
    putU64(head + tableStampAt, image.tableStamp);

    for (std::size_t l = 0; l < levels.size(); ++l) {
        for (std::size_t n = 0; n < levels[l].size(); ++n) {
            const PlannedNode& node = levels[l][n];
            std::uint8_t* p = bytes.data() + (levelStart[l] + n) * kBlock;
            if (l == 0) {
                putU16(p, static_cast<std::uint16_t>(node.count));
                for (std::size_t i = 0; i < node.count; ++i) {
                    std::uint8_t* g = p + kNodeHead + i * group;
                    const IndexEntry& e = image.entries[node.first + i];
                    putU32(g + 4, e.recno);
                    putKey(g + 8, e, image.type);
                }
                continue;
            }
            const auto& below = levels[l - 1];
            putU16(p, static_cast<std::uint16_t>(node.count - 1));
            for (std::size_t i = 0; i < node.count; ++i) {
                std::uint8_t* g = p + kNodeHead + i * group;
                const std::size_t child = node.first + i;
                putU32(g, static_cast<std::uint32_t>(levelStart[l - 1] + child));
                if (i + 1 < node.count)
                    putKey(g + 8, image.entries[below[child].lastEntry], image.type);
            }
        }
    }
    const std::size_t stampAt[] = {tableStampAt};
    rewriteFile(file, std::move(bytes), stampAt);
}

IndexImage readNdx(const std::filesystem::path& file)
{
    return NdxReader(file).read();
}

} // namespace dbf
