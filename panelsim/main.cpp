// panelsim: a batching panel on a serial line, so that loads can be followed without a plant.
//
//   panelsim --device /dev/pts/7 [--settings "9600,N,8,1"] [--batch-size 2 | --workdir DIR --plant 1]
//            [--first-batch MS] [--next-batch MS] [--end MS] [--next MS] [--manual]
//
// Typed lines: b, e, n send that letter; q ends.
#include "PanelSimulator.h"
#include "panel/SerialLink.h"
#include "tables/Catalog.h"
#include "tables/dbf/Table.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

// 배치수1 / 배치수2 of the basic settings record HOCHING in the working folder.
double batchSizeFromSettings(const QString& workdir, int plant)
{
    dbf::Table table = dbf::Table::open(tables::catalog::HOCHING.path(workdir.toStdString()));
    // Errors thrown here end in main's try block, which prints them and returns 2.
    if (table.refreshCount() == 0)
        throw std::runtime_error("HOCHING holds no record");
    // Reads record 1 only. Plant 2 takes 배치수2; every other number, including the 0 that toInt
    // makes of unusable text, takes 배치수1.
    return table.read(1).number(plant == 2 ? "배치수2" : "배치수1");
}

} // namespace

// Checks the arguments, opens the line, then lets the event loop drive the simulator and the
// keyboard. It returns 2 for unusable arguments and 1 when the line cannot be opened or fails
// later.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("A batching panel on a serial line.");
    parser.addHelpOption();
    const QCommandLineOption device("device", "The serial device (a pty or a real port).", "path");
    const QCommandLineOption settings("settings", "Line settings speed,parity,data,stop.", "text", "9600,N,8,1");
    const QCommandLineOption batchSize("batch-size", "m3 per batch.", "m3");
    const QCommandLineOption workdir("workdir", "Read the batch size from HOCHING of this working folder.", "dir");
    const QCommandLineOption plantOption("plant", "The plant whose batch size HOCHING gives (1 or 2).", "n", "1");
    const QCommandLineOption firstBatch("first-batch", "Delay before the first B.", "ms", "2000");
    const QCommandLineOption nextBatch("next-batch", "Delay before each further B.", "ms", "3000");
    const QCommandLineOption end("end", "Delay before E after the last B.", "ms", "1000");
    const QCommandLineOption next("next", "Delay before N after E.", "ms", "2000");
    const QCommandLineOption manual("manual", "Answer only with the letters typed.");
    parser.addOptions({device, settings, batchSize, workdir, plantOption, firstBatch, nextBatch, end, next, manual});
    // Ends the process itself for --help and for unknown options.
    parser.process(app);

    QTextStream out(stdout);
    if (!parser.isSet(device)) {
        std::cerr << "panelsim: --device is required\n";
        return 2;
    }
    const auto line = mixyard::panel::LineSettings::parse(parser.value(settings));
    if (!line) {
        std::cerr << "panelsim: --settings must be speed,parity,data,stop\n";
        return 2;
    }

    panelsim::PanelSimulator::Options options;
    try {
        // --batch-size wins over --workdir, and with neither the default of 2.0 stays. Text that
        // is no number becomes 0, which batchesFor answers with one batch per load.
        if (parser.isSet(batchSize))
            options.batchSize = parser.value(batchSize).toDouble();
        else if (parser.isSet(workdir))
            options.batchSize = batchSizeFromSettings(parser.value(workdir), parser.value(plantOption).toInt());
    } catch (const std::exception& e) {
        std::cerr << "panelsim: " << e.what() << "\n";
        return 2;
    }
    // A delay that is no number becomes 0, so its letter follows as soon as the event loop runs.
    options.firstBatch = std::chrono::milliseconds(parser.value(firstBatch).toInt());
    options.nextBatch = std::chrono::milliseconds(parser.value(nextBatch).toInt());
    options.end = std::chrono::milliseconds(parser.value(end).toInt());
    options.next = std::chrono::milliseconds(parser.value(next).toInt());
    options.automatic = !parser.isSet(manual);

    // Declared before the simulator, which keeps a reference to it and to out, so both outlive it.
    mixyard::panel::QtSerialLink link;
    if (!link.open(parser.value(device), *line)) {
        std::cerr << "panelsim: cannot open " << parser.value(device).toStdString() << ": "
                  << link.errorText().toStdString() << "\n";
        return 1;
    }
    // app.exit ends exec() below, and its 1 becomes the exit code.
    QObject::connect(&link, &mixyard::panel::SerialLink::failed, &app, [&](const QString& reason) {
        std::cerr << "panelsim: the line failed: " << reason.toStdString() << "\n";
        app.exit(1);
    });

    panelsim::PanelSimulator simulator(link, options, out);
    out << "panelsim on " << parser.value(device) << ", batch size " << options.batchSize << " m3"
        << (options.automatic ? "" : ", manual") << Qt::endl;

    // Input is taken with read() on the raw descriptor: a buffered stream could keep letters that
    // the notifier no longer reports.
    QSocketNotifier keys(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&keys, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A descriptor at end of file stays readable, so the notifier would otherwise fire without
        // end.
        if (n <= 0) {
            keys.setEnabled(false); // stdin closed: go on answering by itself
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            // toupper is defined only for unsigned char values and EOF, hence the cast.
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(buffer[i])));
            // Letters count anywhere in the input, so "be" sends B and E, while newlines and other
            // characters are skipped. They go out at once and leave a running load's schedule as
            // it is.
            if (c == 'B' || c == 'E' || c == 'N')
                simulator.sendLetter(c);
            else if (c == 'Q')
                app.quit();
        }
    });
    return app.exec();
}
