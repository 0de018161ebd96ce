#pragma once

#include <QString>

#include <cstdio>
#include <filesystem>

namespace mixyard::print {

// mixyard --workdir DIR --print-pdf LAYOUT OUT.pdf: runs a ticket layout over record 1 of its
// print buffer (SONG1x over SONG_PRT, SONG2x over SONG2_PRT, SONG3x over SONG3_PRT), with the
// basic settings record, into a PDF file (see CommandOutput). No window. Returns the exit code
// (2: the output refused, nothing written); errors go to `err`.
int printPdfCommand(const std::filesystem::path& workdir, const QString& layout, const QString& out, std::FILE* err);

} // namespace mixyard::print
