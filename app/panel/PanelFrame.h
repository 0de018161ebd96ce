#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace mixyard::panel {

// The frame sent to a batching panel: STX, the row texts of queue rows 1, a fixed row of zeros,
// rows 2 and 3, 24 blanks and ETX; 70 bytes, no checksum.
inline constexpr int frameSize = 70;
inline constexpr int rowTextSize = 11;
inline constexpr char stx = '\x02';
inline constexpr char etx = '\x03';
inline constexpr char emptyRowText[] = "00000000000";

// What a row text is made of: the fields of a queue row.
struct PanelRow {
    int code = 0;  // CODE; 0 is an empty row
    QString bcode; // BCODE, mix group and number "1-234"
    double lube = 0; // LUBE, m3
    QString cno;   // CNO, truck number
};

// Why a row cannot go into a frame.
enum class RowProblem {
    VolumeOutOfRange, // below 0, or 10 m3 and more: it does not fit three digits of hundredths
    NotAscii,         // the mix code or the truck number holds a character the panel can't take
};

// The eleven characters of a row: mix group (1), mix number (3), volume in hundredths (3),
// truck number (4), each left-padded with "0". An empty row gives eleven zeros.
std::variant<QByteArray, RowProblem> rowText(const PanelRow& row);

// The first queue row (1 to 3) that cannot go into a frame, and why.
struct FrameRefusal {
    int row = 0;
    RowProblem problem = RowProblem::VolumeOutOfRange;
};
// The frame around three row texts of eleven characters each.
QByteArray frameOf(const std::array<QByteArray, 3>& rowTexts);

// A row text read back (the simulator prints these).
struct DecodedRow {
    QByteArray text;
    bool empty = true; // eleven zeros
    QString mix;       // "1-234"
    int hundredths = 0;
    QString truck;     // four digits
};
// The three rows of a frame; nothing for bytes that are no frame.
std::optional<std::array<DecodedRow, 3>> decodeFrame(const QByteArray& frame);

// Finds whole frames in a byte stream that may deliver them in pieces; bytes between frames and
// a frame cut short by the next STX are dropped.
class FrameReader {
public:
    // Adds received bytes; returns the frames they completed, in order.
    std::vector<QByteArray> feed(const QByteArray& bytes);

private:
    QByteArray pending_;
};

} // namespace mixyard::panel
