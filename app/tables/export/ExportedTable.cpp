/*
 * Describes the dBASE tables that head office receives and turns one of them into COPY text plus a
 * fingerprint of its bytes. The descriptions are built once from the catalog and steer
 * readForExport. There a single scan hashes each record, finds its key, writes its line and
 * settles duplicate keys in a map, whose lines are joined at the end. fingerprintOf makes the same
 * hash without the rows, so both must feed it the same bytes in the same order.
 */
#include "ExportedTable.h"

#include "tables/dbf/Table.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace headoffice {

namespace cat = tables::catalog;

namespace {

ExportedTable daily(const tables::TableDef& def, const char* key)
{
    return {&def, columnName(def.file), key, true};
}

ExportedTable master(const tables::TableDef& def)
{
    // The first field of the definition serves as the key, so the definition needs at least one
    // field and the code must come first.
    return {&def, columnName(def.file), columnName(def.fields.front().name), false};
}

// COPY's text format: backslash escapes for the characters that end a value or a row. NUL cannot
// be stored in a text value; dBASE writers that pad with it mean a blank.
void appendCopyText(std::string& out, std::string_view text)
{
    // Doubling the backslash also keeps a value that reads \N from being taken for NULL: it goes
    // out as \\N.
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': break;
        default: out += c;
        }
    }
}

// 64-bit FNV-1a: enough to tell a changed file from an unchanged one, not a guard against intent.
class Fingerprint {
public:
    void add(std::string_view bytes)
    {
        for (unsigned char c : bytes) {
            hash_ ^= c;
            hash_ *= 0x100000001b3ULL;
        }
    }
    std::string text() const
    {
        // Sixteen zero-padded hex digits and the terminator; with that fixed width a print can
        // never equal noFile.
        char buffer[17];
        std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash_));
        return buffer;
    }

private:
    unsigned long long hash_ = 0xcbf29ce484222325ULL;
};

// Field definitions go into the hash ahead of the records, so a change of structure shows even
// where the record bytes stay the same.
void addFields(Fingerprint& print, const dbf::Schema& schema)
{
    for (const dbf::FieldDef& f : schema.fields()) {
        print.add(f.name);
        print.add({reinterpret_cast<const char*>(&f.type), 1});
        print.add({reinterpret_cast<const char*>(&f.length), 1});
        print.add({reinterpret_cast<const char*>(&f.decimals), 1});
    }
}

struct Row {
    std::string text;
    bool deleted;
};

} // namespace

std::string columnName(const std::string& fieldName)
{
    std::string s = fieldName;
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<dbf::FieldDef> ExportedTable::columns() const
{
    std::vector<dbf::FieldDef> out;
    // Definition order is kept: the COPY names no columns, so values must arrive in the order of
    // the receiving table's columns.
    for (const dbf::FieldDef& f : def->fields) {
        if (f.type != dbf::FieldType::Memo)
            out.push_back(f);
    }
    return out;
}

const ExportedTable& ticketsTable()
{
    static const ExportedTable t = daily(cat::SONGJANG, "cono");
    return t;
}

const ExportedTable& ordersTable()
{
    static const ExportedTable t = daily(cat::YEJUNG, "code");
    return t;
}

const std::vector<ExportedTable>& masterTables()
{
    static const std::vector<ExportedTable> t = {master(cat::GER),    master(cat::HYUN),   master(cat::BAEHAP),
                                                 master(cat::CARNO),  master(cat::GOLJAE), master(cat::SIMENT),
                                                 master(cat::HONHWA)};
    return t;
}

const std::vector<const ExportedTable*>& allTables()
{
    static const std::vector<const ExportedTable*> t = [] {
        std::vector<const ExportedTable*> all{&ticketsTable(), &ordersTable()};
        for (const ExportedTable& m : masterTables())
            all.push_back(&m);
        return all;
    }();
    return t;
}

std::string fingerprintOf(dbf::Table& table)
{
    Fingerprint print;
    addFields(print, table.schema());
    table.scan([&](const dbf::RecordView& r) {
        print.add(r.bytes());
        return true;
    });
    return print.text();
}

ReadTable readForExport(dbf::Table& table, const ExportedTable& as, const std::vector<std::string>& leading)
{
    const dbf::Schema& schema = table.schema();
    const std::vector<dbf::FieldDef> columns = as.columns();
    std::vector<int> fields; // -1 for a carried field the file lacks: NULL
    for (const dbf::FieldDef& c : columns)
        fields.push_back(schema.find(c.name));
    const int key = schema.find(as.key);
    if (key < 0)
        throw std::runtime_error(schema.file() + ": 필드 " + as.key + "이(가) 없습니다");

    Fingerprint print;
    addFields(print, schema);
    // Plant "A" and day "2024-03-05" give A, tab, 2024-03-05, tab; the record number follows
    // directly.
    std::string prefix;
    for (const std::string& value : leading) {
        appendCopyText(prefix, value);
        prefix += '\t';
    }

    std::map<std::string, Row> rows; // by key, so that the COPY lists each key once
    std::string text, scratch;
    table.scan([&](const dbf::RecordView& r) {
        // Hashed before a row can be skipped or replaced, as fingerprintOf hashes those records
        // too; otherwise the two prints would differ for an unchanged file.
        print.add(r.bytes());
        // A numeric key is filed by its whole part, 12.0 as "12". It is never blank text, so the
        // test below concerns other keys only.
        const std::string keyValue = schema.field(key).type == dbf::FieldType::Numeric
                                         ? std::to_string(static_cast<long long>(r.number(key)))
                                         : r.text(key);
        if (!as.daily && keyValue.find_first_not_of(' ') == std::string::npos)
            return true; // a master row without a code names nothing
        text = prefix;
        text += std::to_string(r.recno());
        text += r.deleted() ? "\tt" : "\tf";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            text += '\t';
            const int f = fields[i];
            // Blank numbers, dates and logicals become NULL, while character fields go out as text
            // even when blank. The key is exempt from the blank test: rows are matched by
            // comparing it, and NULL equals nothing.
            if (f < 0 || (f != key && columns[i].type != dbf::FieldType::Character && r.isBlank(f))) {
                text += "\\N";
                continue;
            }
            switch (columns[i].type) {
            case dbf::FieldType::Character:
                appendCopyText(text, r.textView(f, scratch));
                break;
            case dbf::FieldType::Numeric: {
                char buffer[48];
                // The decimals come from the catalog, not from the file: with 2 of them, 3.5 is
                // written as 3.50.
                std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(columns[i].decimals), r.number(f));
                text += buffer;
                break;
            }
            case dbf::FieldType::Date: {
                const dbf::Date d = r.date(f);
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
                text += d.empty() ? "\\N" : buffer;
                break;
            }
            case dbf::FieldType::Logical:
                text += r.logical(f) ? "t" : "f";
                break;
            case dbf::FieldType::Memo:
                break;
            }
        }
        text += '\n';
        // An existing entry is left as it is, then settled below. If key 12 is on record 3
        // (deleted), 7 (live) and 9 (deleted), 7 replaces 3 and 9 is ignored. Where all are
        // deleted, the last one stays.
        auto [it, fresh] = rows.try_emplace(keyValue, Row{text, r.deleted()});
        if (!fresh) {
            if (!it->second.deleted && !r.deleted())
                throw std::runtime_error(schema.file() + ": " + as.key + " " + keyValue +
                                         "이(가) 삭제되지 않은 레코드 두 개에 있습니다 (레코드 " +
                                         std::to_string(r.recno()) + ")");
            if (it->second.deleted)
                it->second = Row{text, r.deleted()};
        }
        return true;
    });
    ReadTable out;
    out.fingerprint = print.text();
    out.rows = static_cast<int>(rows.size());
    for (const auto& [k, row] : rows)
        out.copyText += row.text;
    return out;
}

} // namespace headoffice
