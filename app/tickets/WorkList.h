#pragma once

#include <QString>

#include <vector>

namespace tables {
class Workspace;
}

namespace mixyard {

// The ticket screen's working copy IM_SONG (work area 13): emptied and filled with the day's
// ticket file in stored order, so that record n of the list is record n of the file, with its
// twelve sort indexes written anew into SODBF and opened together, ticket-number order first.
class WorkList {
public:
    struct SortIndex {
        const char* file;       // in SODBF, without the extension
        const char* expression;
        const char* field;      // the column that sorts by it
    };
    static const std::vector<SortIndex>& sortIndexes();
    // The index that the column of `field` sorts by; empty for a column that doesn't sort.
    static QString sortIndexOf(const QString& field);

    // Opens and builds the list; the tables opened afterwards are shared again. Throws when the
    // list cannot be opened exclusively (another workstation holds it) or an index not written.
    static void build(tables::Workspace& workspace);
};

} // namespace mixyard
