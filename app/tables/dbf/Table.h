#pragma once

#include "Error.h"
#include "Field.h"
#include "Record.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dbf {

class File;
class Index;

enum class Access { Shared, Exclusive };

// How appendFrom takes text between tables whose headers name different code pages.
enum class TextBytes {
    Converted, // read in the source's code page and written in the target's
    AsStored,  // the bytes as they are (cut at a character boundary of the target's code page)
};

// How a refused lock is retried before it becomes a LockError.
struct LockPolicy {
    int attempts = 1000;
    std::chrono::microseconds pause{1000};
};

// What an exclusive open with `repair` is about to change in a table file.
struct Mending {
    std::uint32_t countBefore = 0; // the header's record count
    std::uint32_t countAfter = 0;  // the counted records that are all there, and those counted again
    std::uint32_t countedAgain = 0; // whole records behind a count that lagged, counted again (Shape.h)
    std::uint64_t cutAt = 0;       // the file ends here after the end-of-file mark that follows
    std::string cut;               // the bytes cut off at cutAt; empty for none
    std::filesystem::path keptIn;  // the side file that receives `cut` before the cut; empty for none
};

struct OpenOptions {
    Access access = Access::Shared;
    // With exclusive access: set a record count that runs past the end of the file back to the
    // whole records present, count again the whole records behind a count that lagged, restore
    // a missing end-of-file mark, and cut whatever else follows the counted records (a torn
    // record, an append stopped before its count: see Shape.h) after copying it to
    // "<table>.tail" (.tail2, ... when that exists).
    bool repair = false;
    // Called before a repair changes anything (the side file included); an exception from it
    // fails the open with the files unchanged.
    std::function<void(const Mending&)> beforeMending{};
    LockPolicy locks{};
};

struct CreateOptions {
    std::uint8_t languageDriver = 0x4E; // code page 949
};

// One dBASE III table (.DBF, with a .DBT beside it when it has memo fields).
//
// Several processes, on this and other workstations, may have the same table open. The record
// count is re-read from the header before every append and whenever a record beyond the known
// count is asked for; an append holds the header lock while it writes the record, the end-of-file
// mark and the new count; every write is handed to the operating system before the call returns.
// A change that fails part-way (a full disk, a refused write) is taken back before the error is
// thrown: the files are as they were before the call.
//
// Locks. Every lock is a one-byte range far past the end of any table (offset 1,000,000,000 and
// up), in the .DBF and in the .DBT file alike, and taken the same way on every system, so that a
// Linux desk and a Windows desk on one folder exclude each other:
//   999,999,999          the open mode: a shared opener holds a read (shared) lock on it for as
//                        long as the table is open, an exclusive opener a write lock
//   1,000,000,000        the header: held (write) while appending, overwriting, zapping and
//                        packing, and while index files are checked, rebuilt or replaced; in
//                        the .DBT file, while its next free block moves
//   1,000,000,000 + n    record n: held (write) for the moment it is overwritten or its
//                        deletion mark changes
// Linux: fcntl open-file-description locks (F_OFD_SETLK), advisory. Windows: LockFileEx, which
// is mandatory: no other handle may read or write the bytes a lock covers. No lock ever covers a
// byte of data, so no desk's read is refused because another desk holds a lock. Wine keeps a
// Windows lock as a POSIX lock on the same bytes, and on a Samba share both kinds of client
// reach the server's one lock table: the two kinds meet only because the offsets are the same.
class Table {
public:
    static void create(const std::filesystem::path& file, std::span<const FieldDef> fields,
                       const CreateOptions& options = {});
    static Table open(const std::filesystem::path& file, const OpenOptions& options = {});
    // Copies the table file and its memo file (templates are copied this way).
    static void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    ~Table();

    const std::filesystem::path& path() const;
    Access access() const;
    const Schema& schema() const;
    const std::shared_ptr<const Schema>& schemaPtr() const;
    std::uint8_t languageDriver() const;

    // The count as last read from the header.
    std::uint32_t knownCount() const;
    // Re-reads the count from the header (another workstation may have appended).
    std::uint32_t refreshCount();

    // 1-based record numbers. Reading past the known count re-reads the header first.
    Record read(std::uint32_t recno);
    // Calls `visit` for every record in record order, deleted ones included, reading the file in
    // large blocks. Stops early when `visit` returns false.
    void scan(const std::function<bool(const RecordView&)>& visit);

    // Overwrites the record at its record number.
    void write(const Record& record);
    // Reads record `recno`, lets `change` alter it and writes it back, holding the header lock
    // from before the read until after the write: no other workstation's write of this table
    // falls in between (a booking that adds to what is stored, one field typed into a record).
    // When `change` returns false nothing is written. Returns the record as it now stands.
    Record update(std::uint32_t recno, const std::function<bool(Record&)>& change);
    Record blank() const;
    // Appends a copy of `record` (its record number is ignored) and returns the new number.
    std::uint32_t append(const Record& record);
    // Appends the record that `make` returns, holding the header lock from before `make` is
    // called until the record and the new count are written: `make` may read the table (the
    // last record's number, say) and no other workstation appends in between. `then`, when
    // given, runs with the new record's number once the record and its count are written, the
    // lock still held (what must follow the record and stand or fall with it); when it throws,
    // the append is taken back and its exception goes on.
    std::uint32_t appendWith(const std::function<Record(Table&)>& make,
                             const std::function<void(std::uint32_t recno)>& then = {});
    std::uint32_t appendBlank();
    void setDeleted(std::uint32_t recno, bool deleted);

    // Exclusive access only.
    void zap();
    void pack();

    // Appends every record of `source` (deleted ones excluded), field by field by name; fields
    // the two tables do not share stay blank. Returns the number of records appended.
    std::uint32_t appendFrom(Table& source, TextBytes text = TextBytes::Converted);

    // Memo fields (.DBT). Reading an empty memo gives an empty string.
    std::string readMemo(const RecordView& record, int field);
    std::string readMemoBytes(const RecordView& record, int field);
    // Stores `text` (UTF-8, converted to the table's code page) in a new memo block and points
    // the record's field at it; the record itself still has to be written.
    void writeMemo(Record& record, int field, std::string_view text);
    // As writeMemo, but the bytes are stored as they are.
    void writeMemoBytes(Record& record, int field, std::string_view bytes);

    // Indexes kept current on every write of this table (see Index.h).
    void attach(std::shared_ptr<Index> index);
    const std::vector<std::shared_ptr<Index>>& indexes() const;
    std::shared_ptr<Index> index(std::string_view name) const;
    // Attaches every tag that the production index beside the table names and this table can
    // take, so that each write keeps them current as other dBASE programs expect of a table
    // whose production index they open. Nothing when there is no such file or it cannot be read
    // (the folder check names it, the repair rebuilds it).
    void attachProductionIndex();
    // Brings the attached indexes up to date when another workstation changed the table, under
    // the header lock. When the lock stays refused this call orders by the table itself and
    // leaves the index files alone.
    void syncIndexes();

    // The side files in which repairs kept what they cut from this table (<table>.tail, .tail2,
    // ...), in the order they were made.
    std::vector<std::filesystem::path> keptTails() const;
    // Every piece of the side files that starts where a record would and with a deletion flag,
    // read as a record of this table; a piece cut short is filled up with blanks, and `present`
    // says how many of its bytes were there (a field wholly inside them is as it was written).
    void scanKept(const std::function<void(const RecordView& record, std::size_t present)>& visit) const;

    // Modification time of the table file (indexes never go by it).
    std::filesystem::file_time_type modified() const;

    // The production index file (.MDX) beside the table.
    std::filesystem::path productionIndexPath() const;
    // The header's flag that the table has a production index (other dBASE programs open it).
    bool hasProductionIndex() const;

private:
    struct State;
    explicit Table(std::unique_ptr<State> state);
    std::uint32_t appendLocked(std::string_view bytes);
    void appendRecords(std::string& records, std::uint32_t n);
    void writeLocked(const Record& record);
    // `ownChange`: the error is this table's write (a WriteError gets the note of what became
    // of the file); otherwise it is what followed an append, which was taken back or not.
    [[noreturn]] void undone(bool restored, bool ownChange = true);
    void rewriteKeeping(const std::function<bool(const RecordView&)>& keep);
    void syncLocked();
    void loadIndexes(const std::vector<std::shared_ptr<Index>>& which);
    void rebuildIndexes();
    void saveIndexes();
    void writeProductionIndex();
    void noteIndexed();

    std::unique_ptr<State> s_;
};

} // namespace dbf
