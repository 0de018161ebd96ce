#pragma once

#include "IndexFile.h"
#include "Record.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

class Table;

// An index over a table: its key expression, the entries of every record (deleted ones
// included, as dBASE keeps them) in key order with equal keys in record order, and where it
// is stored: an NDX file of its own, or a tag of the table's production MDX file.
//
// Key expressions: a field name ("CODE"), or text parts joined by '+', where a part is a
// character field or STR(numeric field, width) ("BNO+STR(CONO,4)").
class Index {
public:
    enum class Storage { Ndx, MdxTag };

    static std::shared_ptr<Index> ndx(std::filesystem::path file, std::string expression);
    static std::shared_ptr<Index> tag(std::string name, std::string expression);

    const std::string& name() const { return name_; }
    const std::string& expression() const { return expression_; }
    Storage storage() const { return storage_; }
    const std::filesystem::path& file() const { return file_; }
    KeyType keyType() const { return image_.type; }

    // Resolves the expression against a table's fields; throws Error on an unknown field.
    void bind(const Schema& schema);
    // Replaces the entries by the keys of every record of the table.
    void rebuild(Table& table);
    // Takes the entries of a stored image when it matches this index and was taken from the
    // table in the state it is in now (same change stamp, not 0); false otherwise.
    bool adopt(IndexImage image, std::uint32_t recordCount, std::uint64_t tableStamp);
    // Records the change stamp of the table that the entries now reflect, for the next save.
    void setTableStamp(std::uint64_t tableStamp) { image_.tableStamp = tableStamp; }

    // Keeps the entries current: a record was appended, or overwritten (old and new bytes).
    void added(const RecordView& record);
    void changed(const RecordView& before, const RecordView& after);

    const IndexImage& image() const { return image_; }
    const std::vector<IndexEntry>& entries() const { return image_.entries; }

    // The key of a record as this index stores it.
    IndexEntry keyOf(const RecordView& record) const;
    // Position of a record's entry in key order.
    std::size_t positionOf(const RecordView& record) const;
    // Position of the first entry whose key begins with `prefix` (code-page bytes for
    // character keys; a number's text for numeric keys, matched exactly); nullopt when none.
    std::optional<std::size_t> seek(std::string_view prefix) const;

private:
    Index(Storage storage, std::string name, std::filesystem::path file, std::string expression);

    struct Part {
        int field = -1;
        int width = 0; // STR(field, width); 0 for a character field taken as it is
        int decimals = 0;
    };

    static bool less(const IndexEntry& a, const IndexEntry& b, KeyType type);
    std::size_t lowerBound(const IndexEntry& key) const;

    Storage storage_;
    std::string name_;
    std::filesystem::path file_;
    std::string expression_;
    std::vector<Part> parts_;
    IndexImage image_;
};

} // namespace dbf
