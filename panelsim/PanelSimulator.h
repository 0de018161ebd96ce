#pragma once

#include "panel/PanelFrame.h"

#include <QObject>
#include <QTextStream>

#include <chrono>
#include <deque>

class QTimer;

namespace mixyard::panel {
class SerialLink;
}

namespace panelsim {

// A batching panel on a serial line: it prints every frame it receives, row by row, and
// answers either by itself or with the letters typed at it.
//
// By itself: a frame whose first row holds a load starts that load when the panel is idle.
// The panel sends B after `firstBatch`, one more B every `nextBatch` until the load's batches
// (its volume over the batch size, rounded up) are done, E after `end`, and N after `next`.
// Frames that arrive while a load runs are only printed.
class PanelSimulator : public QObject {
    Q_OBJECT

public:
    struct Options {
        double batchSize = 2.0; // m3 per batch
        std::chrono::milliseconds firstBatch{2000};
        std::chrono::milliseconds nextBatch{3000};
        std::chrono::milliseconds end{1000};
        std::chrono::milliseconds next{2000};
        bool automatic = true;
    };

    PanelSimulator(mixyard::panel::SerialLink& link, Options options, QTextStream& out, QObject* parent = nullptr);

    // Sends a letter (B, E or N) at once.
    void sendLetter(char letter);
    // The batches of a load of `hundredths` of a cubic metre.
    static int batchesFor(int hundredths, double batchSize);

private:
    void onReadyRead();
    void printFrame(const QByteArray& frame);
    void startLoad(const mixyard::panel::DecodedRow& row);
    void sendNextScheduled();

    mixyard::panel::SerialLink& link_;
    Options options_;
    QTextStream& out_;
    mixyard::panel::FrameReader reader_;
    int framesReceived_ = 0;
    std::deque<std::pair<std::chrono::milliseconds, char>> scheduled_;
    QTimer* timer_;
};

} // namespace panelsim
