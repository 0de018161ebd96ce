/*
 * Tests stored indexes by building each one again from the table's records and comparing the two
 * images key by key. productionTags lists the tags of a table's production index in the form
 * checkIndexes takes. checkIndexes makes the fresh index, reads the stored one and hands both to
 * disagreement, whose first mismatch becomes the text of a finding. An empty text means agreement
 * and adds nothing.
 */
#include "IndexCheck.h"

#include "dbf/Index.h"
#include "dbf/IndexFile.h"
#include "dbf/Table.h"

#include <cmath>

namespace tables {
namespace {

bool sameKey(const dbf::IndexEntry& a, const dbf::IndexEntry& b, dbf::KeyType type)
{
    if (a.recno != b.recno)
        return false;
    if (type == dbf::KeyType::Character)
        return a.text == b.text;
    // Number keys may differ by rounding. The margin is 1e-9 for keys up to 1 in size and grows
    // with larger ones, so a key of 250000 allows a difference of 0.00025.
    return std::fabs(a.number - b.number) <= 1e-9 * std::max(1.0, std::fabs(a.number));
}

// Why the stored image is not the one built from the records; empty when they agree.
std::string disagreement(const dbf::IndexImage& stored, const dbf::IndexImage& built)
{
    const bool character = built.type == dbf::KeyType::Character;
    if ((stored.type == dbf::KeyType::Character) != character || stored.keyLength != built.keyLength)
        return "키 형식이 테이블의 필드와 맞지 않습니다";
    // The sizes must agree before the loop below, which reads both lists at the same position.
    if (stored.entries.size() != built.entries.size())
        return "키가 " + std::to_string(stored.entries.size()) + "개인데 레코드는 " +
               std::to_string(built.entries.size()) + "개입니다";
    for (std::size_t i = 0; i < built.entries.size(); ++i) {
        if (!sameKey(stored.entries[i], built.entries[i], built.type))
            return std::to_string(i + 1) + "번째 키가 레코드 " + std::to_string(built.entries[i].recno) +
                   "번과 맞지 않습니다";
    }
    return {};
}

} // namespace

std::vector<StoredIndex> productionTags(dbf::Table& table)
{
    std::vector<StoredIndex> out;
    const auto mdx = table.productionIndexPath();
    for (const auto& tag : dbf::readMdx(mdx))
        out.push_back({mdx, tag.name, tag.image.expression});
    return out;
}

std::vector<Finding> checkIndexes(dbf::Table& table, const std::vector<StoredIndex>& indexes)
{
    std::vector<Finding> out;
    for (const auto& stored : indexes) {
        const std::string name = stored.tag.empty() ? stored.file.filename().string() : "태그 " + stored.tag;
        std::string why;
        try {
            auto built = stored.tag.empty() ? dbf::Index::ndx(stored.file, stored.expression)
                                            : dbf::Index::tag(stored.tag, stored.expression);
            built->rebuild(table);
            if (stored.tag.empty()) {
                why = disagreement(dbf::readNdx(stored.file), built->image());
            } else {
                for (const auto& tag : dbf::readMdx(stored.file)) {
                    if (tag.name == stored.tag)
                        why = disagreement(tag.image, built->image());
                }
            }
        } catch (const dbf::Error& e) {
            // An error from building or reading ends the work on this index only: it becomes the
            // reason in its finding, and the loop goes on.
            why = std::string("읽을 수 없습니다 (") + e.what() + ")";
        }
        if (!why.empty())
            out.push_back({FindingKind::StaleIndex, stored.file, 0, name + "(" + stored.expression + "): " + why});
    }
    return out;
}

} // namespace tables
