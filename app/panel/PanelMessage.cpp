/*
 * Reduces a received panel message to its progress letters, using letterOf() to sort out each
 * character.
 */
#include "PanelMessage.h"

namespace mixyard::panel {

bool letterOf(char c, PanelLetter& letter)
{
    switch (c) {
    case 'B':
    case 'b':
        letter = PanelLetter::Batch;
        return true;
    case 'E':
    case 'e':
        letter = PanelLetter::End;
        return true;
    case 'N':
    case 'n':
        letter = PanelLetter::Next;
        return true;
    default:
        return false;
    }
}

PanelMessage PanelMessage::read(const QByteArray& received)
{
    qsizetype first = 0;
    qsizetype end = received.size();
    while (first < end && received[first] == ' ')
        ++first;
    while (end > first && received[end - 1] == ' ')
        --end;

    // A message that is not blank but has no letters held only unknown characters. The ten are
    // counted after the leading blanks: "  B1e" gives Batch, then End.
    PanelMessage message;
    message.blank = first == end;
    const qsizetype last = std::min(end, first + significantCharacters);
    for (qsizetype i = first; i < last; ++i) {
        PanelLetter letter;
        if (letterOf(received[i], letter))
            message.letters.push_back(letter);
    }
    return message;
}

} // namespace mixyard::panel
