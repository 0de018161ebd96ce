/*
 * Builds the fixed-width frame for a batching panel and takes such frames apart again. On the way
 * out rowText() checks and pads one queue row, and frameOf() sets three of these texts between STX
 * and ETX. On the way back FrameReader cuts a byte stream into frames and decodeFrame() picks the
 * rows out by offset, so its offsets must follow the order in frameOf().
 */
#include "PanelFrame.h"

#include <cmath>

namespace mixyard::panel {
namespace {

bool isPlainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

QByteArray padded(const QString& text, int width)
{
    return text.rightJustified(width, QLatin1Char('0'), true).toLatin1();
}

} // namespace

std::variant<QByteArray, RowProblem> rowText(const PanelRow& row)
{
    if (row.code == 0)
        return QByteArray(emptyRowText);

    // LUBE has two decimals; the rounding only takes away a binary fraction's noise.
    const long hundredths = std::lround(row.lube * 100.0);
    if (!std::isfinite(row.lube) || hundredths < 0 || hundredths > 999)
        return RowProblem::VolumeOutOfRange;
    const QString truck = row.cno.trimmed();
    // The whole truck number is checked, though only its last four characters are sent. Plain
    // ASCII also keeps one byte per character, on which the width of eleven rests.
    if (!isPlainAscii(row.bcode) || !isPlainAscii(truck))
        return RowProblem::NotAscii;

    // Position 1 of the mix code, the dash, is skipped: "1-23", 6.5 m3 and truck "57" give "1" +
    // "023" + "650" + "0057".
    const QString group = row.bcode.isEmpty() || row.bcode[0] == QLatin1Char(' ') ? QStringLiteral("0") : row.bcode.left(1);
    QByteArray text = group.toLatin1();
    text += padded(row.bcode.mid(2, 3).trimmed(), 3);
    text += padded(QString::number(hundredths), 3);
    text += padded(truck.right(4), 4);
    return text;
}

QByteArray frameOf(const std::array<QByteArray, 3>& rowTexts)
{
    QByteArray frame;
    frame.reserve(frameSize);
    frame += stx;
    frame += rowTexts[0];
    frame += emptyRowText;
    frame += rowTexts[1];
    frame += rowTexts[2];
    frame += QByteArray(24, ' ');
    frame += etx;
    return frame;
}

std::optional<std::array<DecodedRow, 3>> decodeFrame(const QByteArray& frame)
{
    if (frame.size() != frameSize || frame[0] != stx || frame[frameSize - 1] != etx)
        return std::nullopt;
    std::array<DecodedRow, 3> rows;
    // STX takes byte 0, row 1 starts at 1, the fixed zeros at 12, row 2 at 23 and row 3 at 34.
    const int offsets[3] = {1, 23, 34};
    for (int i = 0; i < 3; ++i) {
        DecodedRow& row = rows[static_cast<std::size_t>(i)];
        row.text = frame.mid(offsets[i], rowTextSize);
        row.empty = row.text == emptyRowText;
        row.mix = QString::fromLatin1(row.text.left(1)) + QLatin1Char('-') + QString::fromLatin1(row.text.mid(1, 3));
        row.hundredths = row.text.mid(4, 3).toInt();
        row.truck = QString::fromLatin1(row.text.mid(7, 4));
    }
    return rows;
}

std::vector<QByteArray> FrameReader::feed(const QByteArray& bytes)
{
    std::vector<QByteArray> frames;
    pending_ += bytes;
    for (;;) {
        const qsizetype start = pending_.indexOf(stx);
        if (start < 0) {
            pending_.clear();
            break;
        }
        pending_.remove(0, start);
        const qsizetype restart = pending_.indexOf(stx, 1);
        // An STX at 1 to 69 means the frame before it was cut short; one at exactly 70 belongs to
        // the next frame.
        if (restart > 0 && restart < frameSize) {
            pending_.remove(0, restart); // cut short by the next frame
            continue;
        }
        if (pending_.size() < frameSize)
            break;
        frames.push_back(pending_.left(frameSize));
        pending_.remove(0, frameSize);
    }
    return frames;
}

} // namespace mixyard::panel
