#pragma once

#include <string>

namespace headoffice {

// The statements that make (or bring up to date) the head-office schema `mixyard`: one table per
// exported dBASE table, the bookkeeping of what was exported, and the views that give the shipped
// volumes and the daily reports' rows and totals by the same rules as the plant's own reports.
std::string schemaStatements();

// The temporary tables one export session copies a day's rows into before it merges them.
std::string sessionStatements();

} // namespace headoffice
