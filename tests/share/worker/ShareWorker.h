#pragma once

// The table that share_worker and the share tests write from both workstations: who wrote a
// record and its number in that writer's run, so that a lost or doubled append shows.

#include "dbf/Table.h"

#include <chrono>
#include <vector>

namespace shareworker {

inline const std::vector<dbf::FieldDef> fields = {
    {"WHO", dbf::FieldType::Numeric, 2, 0},
    {"SEQ", dbf::FieldType::Numeric, 6, 0},
};

// Long lock waits: on a share every lock is a round trip to the server, and a test counts
// wrong records, not waits.
inline const dbf::OpenOptions shared{.locks = {.attempts = 200000, .pause = std::chrono::microseconds(500)}};

} // namespace shareworker
