#pragma once

#include <cstdint>

namespace dbf {

// Code page 949's double-byte codes: lead bytes 0x81-0xFE, trail bytes 0x41-0xFE.
constexpr unsigned cp949FirstLead = 0x81;
constexpr unsigned cp949FirstTrail = 0x41;
constexpr unsigned cp949Leads = 0xFE - cp949FirstLead + 1;
constexpr unsigned cp949Trails = 0xFE - cp949FirstTrail + 1;

// The code point of every double-byte code, lead by lead (0: no character), generated once
// from iconv by tools/make-cp949-table.py so that no process pays for building it.
extern const std::uint16_t cp949CodePoints[cp949Leads * cp949Trails];

} // namespace dbf
