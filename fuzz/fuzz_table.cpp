// libFuzzer target: arbitrary bytes as a table file.
//
// Every input goes through parseHeader(); one that parses is written to a temporary file (with a
// small memo file beside it) and opened as a table, shared and, when that is refused, exclusively
// with repair; then every record is read, through scan() and through read(), with every getter.
// dbf::Error is the one acceptable outcome of a damaged file; any other exception, a crash, a
// sanitizer report or a hang is a finding.

#include "dbf/Header.h"
#include "dbf/Table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

std::filesystem::path tableFile;
std::filesystem::path memoFile;

void writeFile(const std::filesystem::path& p, std::string_view bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::abort();
}

// A memo file with one memo at block 1 and the next free block 2.
std::string memoImage()
{
    std::string m(1024, '\0');
    m[0] = 2;
    m[16] = 0x03;
    const std::string_view text = "\xB8\xDE\xB8\xF0 memo\x1A\x1A";
    m.replace(512, text.size(), text);
    return m;
}

template <typename F>
void tolerate(F&& f)
{
    try {
        f();
    } catch (const dbf::Error&) {
    }
}

// Calls every getter on every field; each may refuse a value it cannot read, and only that one.
void readEverything(dbf::Table& table, const dbf::RecordView& r)
{
    volatile std::size_t sink = 0;
    sink = sink + r.deleted() + r.bytes().size() + r.recno();
    const int fields = static_cast<int>(r.schema().fieldCount());
    for (int i = 0; i < fields; ++i) {
        sink = sink + r.raw(i).size() + r.isBlank(i);
        tolerate([&] { sink = sink + r.text(i).size(); });
        tolerate([&] { sink = sink + static_cast<std::size_t>(r.number(i) != 0.0); });
        tolerate([&] { sink = sink + static_cast<std::size_t>(r.date(i).day); });
        tolerate([&] { sink = sink + r.logical(i); });
        tolerate([&] { sink = sink + r.memoBlock(i); });
        if (r.schema().field(i).type == dbf::FieldType::Memo)
            tolerate([&] { sink = sink + table.readMemo(r, i).size(); });
    }
    // By name too: the names come from the file.
    tolerate([&] { sink = sink + r.text(r.schema().field(0).name).size(); });
}

void readTable(dbf::Table& table)
{
    std::uint32_t scanned = 0;
    tolerate([&] {
        table.scan([&](const dbf::RecordView& r) {
            readEverything(table, r);
            ++scanned;
            return true;
        });
    });
    const std::uint32_t count = table.knownCount();
    for (std::uint32_t n = 1; n <= count; ++n) {
        bool ok = true;
        tolerate([&] {
            ok = false;
            const dbf::Record r = table.read(n);
            readEverything(table, r.view());
            ok = true;
        });
        if (!ok)
            break;
    }
    tolerate([&] { table.read(count + 1); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* shm = "/dev/shm";
    std::string dir = (std::filesystem::is_directory(shm) ? std::filesystem::path(shm)
                                                          : std::filesystem::temp_directory_path()) /
                      "fuzz_table-XXXXXX";
    if (!::mkdtemp(dir.data()))
        std::abort();
    tableFile = std::filesystem::path(dir) / "FUZZ.DBF";
    memoFile = std::filesystem::path(dir) / "FUZZ.DBT";
    static const std::filesystem::path cleanup = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(cleanup, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dbf::Header header;
    try {
        header = dbf::parseHeader(bytes, tableFile.string());
    } catch (const dbf::Error&) {
        return 0;
    }
    writeFile(tableFile, bytes);
    writeFile(memoFile, memoImage());
    try {
        dbf::Table table = dbf::Table::open(tableFile);
        readTable(table);
        return 0;
    } catch (const dbf::Error&) {
    }
    tolerate([] {
        dbf::Table table = dbf::Table::open(tableFile, {.access = dbf::Access::Exclusive, .repair = true});
        readTable(table);
    });
    return 0;
}
