#pragma once

namespace dbf {
class Record;
}

namespace mixyard {

// Fills every field of `to` from the field of the same name in `from`; a field that `from`
// lacks, or a blank number, becomes blank. The deletion mark of `to` is cleared.
void copyByName(dbf::Record& to, const dbf::Record& from);

} // namespace mixyard
