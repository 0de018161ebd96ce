/*
 * Plays the panel's side of the serial line. Received bytes go through the frame reader to
 * printFrame, which prints each frame and may hand its first row to startLoad. startLoad queues
 * the letters of the whole load, and one single-shot timer sends them in turn. A non-empty queue
 * is also the mark that a load is running.
 */
#include "PanelSimulator.h"

#include "panel/SerialLink.h"

#include <QTimer>

#include <cmath>

namespace panelsim {

using namespace mixyard::panel;

PanelSimulator::PanelSimulator(SerialLink& link, Options options, QTextStream& out, QObject* parent)
    : QObject(parent), link_(link), options_(options), out_(out), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &PanelSimulator::sendNextScheduled);
    connect(&link_, &SerialLink::readyRead, this, &PanelSimulator::onReadyRead);
}

// 600 hundredths at 2.0 m3 give 3 batches and 650 give 4. The 1e-9 keeps a quotient that rounding
// put just above a whole number from costing an extra batch. A batch size of zero or less, like a
// load of 0, gives 1.
int PanelSimulator::batchesFor(int hundredths, double batchSize)
{
    if (batchSize <= 0)
        return 1;
    return std::max(1, static_cast<int>(std::ceil(hundredths / 100.0 / batchSize - 1e-9)));
}

void PanelSimulator::sendLetter(char letter)
{
    if (!link_.write(QByteArray(1, letter))) {
        out_ << "cannot send " << letter << ": " << link_.errorText() << Qt::endl;
        return;
    }
    out_ << "sent " << letter << Qt::endl;
}

void PanelSimulator::onReadyRead()
{
    for (const QByteArray& frame : reader_.feed(link_.readAll()))
        printFrame(frame);
}

void PanelSimulator::printFrame(const QByteArray& frame)
{
    ++framesReceived_;
    const auto rows = decodeFrame(frame);
    if (!rows) {
        out_ << "frame " << framesReceived_ << ": not a frame (" << frame.toHex(' ') << ")" << Qt::endl;
        return;
    }
    out_ << "frame " << framesReceived_ << ":";
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const DecodedRow& row = (*rows)[i];
        out_ << " | row " << i + 1 << ": ";
        if (row.empty)
            out_ << "empty";
        else
            out_ << "mix " << row.mix << ", " << QString::number(row.hundredths / 100.0, 'f', 2) << " m3, truck "
                 << row.truck;
    }
    out_ << Qt::endl;
    if (options_.automatic && scheduled_.empty() && !rows->front().empty)
        startLoad(rows->front());
}

void PanelSimulator::startLoad(const DecodedRow& row)
{
    const int batches = batchesFor(row.hundredths, options_.batchSize);
    out_ << "load of truck " << row.truck << ": " << batches << " batch(es)" << Qt::endl;
    // Each delay counts from the letter before it: 3 batches with the default delays send B at 2,
    // 5 and 8 s, E at 9 s and N at 11 s.
    scheduled_.emplace_back(options_.firstBatch, 'B');
    for (int i = 1; i < batches; ++i)
        scheduled_.emplace_back(options_.nextBatch, 'B');
    scheduled_.emplace_back(options_.end, 'E');
    scheduled_.emplace_back(options_.next, 'N');
    timer_->start(scheduled_.front().first);
}

void PanelSimulator::sendNextScheduled()
{
    if (scheduled_.empty())
        return;
    const char letter = scheduled_.front().second;
    scheduled_.pop_front();
    sendLetter(letter);
    // After N the queue is empty, and the next frame with a load can start one.
    if (!scheduled_.empty())
        timer_->start(scheduled_.front().first);
}

} // namespace panelsim
