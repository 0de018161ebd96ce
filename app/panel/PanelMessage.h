#pragma once

#include <QByteArray>

#include <vector>

namespace mixyard::panel {

// A panel's progress letters: a batch is being weighed (B), the load's batching is complete (E),
// the next truck may be loaded (N).
enum class PanelLetter { Batch, End, Next };

// What a received message says. Blanks around it are dropped; of the rest only the first ten
// characters count, and of those only B, E and N in either case, in their order.
struct PanelMessage {
    static constexpr int significantCharacters = 10;

    bool blank = true; // nothing but blanks, or nothing at all
    std::vector<PanelLetter> letters;

    static PanelMessage read(const QByteArray& received);
};

// The letter a character stands for, if it is one.
bool letterOf(char c, PanelLetter& letter);

} // namespace mixyard::panel
