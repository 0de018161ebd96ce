#include "PdfText.h"
#include "app/PrintTestSupport.h"
#include "app/QtPrinting.h"
#include "app/TestApplication.h"
#include "print/LayoutPrinter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPrinterInfo>
#include <QThread>

using namespace mixyard::print;

// libcups 2.4 keeps a few strings of the queue's PPD cache that it never frees; they are not
// ours. The leak checker of the sanitizer build reads this list when the program starts.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:_ppdCacheCreateWithPPD\n";
}

namespace {

const std::filesystem::path cupsDir = MIXYARD_CUPS_DIR;
const std::filesystem::path jobOutput = cupsDir / "out" / "job.pdf";

// The page of the last job, once the queue has written it whole and it holds every part;
// empty after `seconds` without that.
QString waitForPage(const QStringList& parts, int seconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    QString text;
    while (!deadline.hasExpired()) {
        text = pdfText(jobOutput, false);
        if (std::all_of(parts.begin(), parts.end(), [&](const QString& p) { return text.contains(p); }))
            return text;
        QCoreApplication::processEvents();
        QThread::msleep(200);
    }
    return text;
}

} // namespace

// The ticket goes to the default printer exactly as the program prints it, through the
// scheduler and the Generic PDF driver, and comes out of the queue's file device.
TEST(CupsPrint, TheTicketComesOutOfTheDefaultQueueWithCustomerNumberAndVolume)
{
    qputenv("CUPS_SERVER", QByteArray::fromStdString((cupsDir / "cups.sock").string()));
    testApplication();
    ASSERT_FALSE(QPrinterInfo::defaultPrinter().isNull()) << "no default queue on " << cupsDir.string();
    EXPECT_EQ(QPrinterInfo::defaultPrinter().printerName(), QStringLiteral("mixyard-test"));

    PrintFolder folder;
    folder.fillBuffer(tables::catalog::SONG_PRT, {.customer = "우리레미콘(관납)", .number = 4711, .volume = 5.75});
    std::filesystem::remove(jobOutput);

    QtLayoutPrinter printer(LayoutStore(folder.printDir()));
    printer.print(QStringLiteral("SONG10"), folder.ticketData(tables::catalog::SONG_PRT), Output::printer());

    const QStringList parts = {QStringLiteral("우리레미콘(관납)"), QStringLiteral("4711"), QStringLiteral("5.75")};
    const QString page = waitForPage(parts, 120);
    for (const QString& part : parts)
        EXPECT_TRUE(page.contains(part)) << part.toStdString() << " not on the printed page:\n" << page.toStdString();
}
