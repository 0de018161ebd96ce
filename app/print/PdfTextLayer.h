#pragma once

#include <QByteArray>

namespace mixyard::print {

// Qt's PDF writer maps each glyph of an embedded font back to the lowest code point that the
// font draws with it. Fonts such as NanumGothic draw the control codes U+0001 to U+001F with the
// blank glyph of the space, so every blank of the page would read back as U+0001 and a search
// for "시청 건설과" would fail. The program never draws control codes: a glyph that maps back to
// one is that blank, and it is made a space again. The change keeps every byte count, so the
// file's cross-reference offsets stay true.
void mendBlanks(QByteArray& pdf);

} // namespace mixyard::print
