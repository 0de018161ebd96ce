#include "PdfText.h"
#include "app/QtPrinting.h"
#include "app/ShippingDay.h"
#include "app/TestApplication.h"
#include "program/Clock.h"
#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "print/LayoutPrinter.h"
#include "day/Plant.h"
#include "tickets/TicketIssuer.h"
#include "day/TicketScreen.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPrinterInfo>
#include <QThread>

using namespace mixyard;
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

class StatusOnly : public TicketScreen {
public:
    void showStatus(const QString& text) override { statuses << text; }
    void holdStatus(std::chrono::milliseconds) override {}
    void recomputeTotals() override {}
    void rebuildTruckList(const QString&) override {}
    void redraw() override {}
    void focusInputButton(const Plant&) override {}

    QStringList statuses;
};

} // namespace

// The ticket of a queue row goes to the default printer exactly as the program issues and
// prints it, through the scheduler and the Generic PDF driver, and comes out of the queue's
// file device.
TEST(CupsPrint, TheIssuedTicketComesOutOfTheDefaultQueueWithCustomerNumberAndVolume)
{
    qputenv("CUPS_SERVER", QByteArray::fromStdString((cupsDir / "cups.sock").string()));
    testApplication();
    ASSERT_FALSE(QPrinterInfo::defaultPrinter().isNull()) << "no default queue on " << cupsDir.string();
    EXPECT_EQ(QPrinterInfo::defaultPrinter().printerName(), QStringLiteral("mixyard-test"));

    ShippingDay day;
    day.set(tables::area::CHUL_YEJUNG, 1, {{"SAHO", std::string("우리레미콘(관납)")}, {"YE", 30.0}, {"JAN", 30.0}});
    day.append(tables::area::CHUL_SONG, {{"CONO", 4710.0}, {"CODE", 1.0}});
    day.set(tables::area::CH_IP1, 1, {{"CODE", 1.0}, {"LUBE", 5.25}, {"MOLLUBE", 0.5}, {"CNO", std::string("1021")},
                                      {"TIME", std::string("0930")}, {"BNO", std::string("1")}});
    std::filesystem::remove(jobOutput);

    ProgramState state;
    state.openShippingScreen();
    ScriptedMessages answers(MessageService::Button::Yes);
    ErrorHandler errors(answers, [](int) {});
    SystemClock clock;
    QtLayoutPrinter printer(LayoutStore(day.dir.path() / tables::catalog::PRINT));
    StatusOnly screen;
    TicketIssuer issuer(day.workspace, state, clock, printer, errors, screen);
    state.ip_pos = 1;
    issuer.song_prt(plant(1));
    ASSERT_TRUE(answers.shown().empty()) << answers.last().text.toStdString();
    ASSERT_TRUE(screen.statuses.isEmpty()) << screen.statuses.join(QLatin1Char('\n')).toStdString();

    const QStringList parts = {QStringLiteral("우리레미콘(관납)"), QStringLiteral("4711"), QStringLiteral("5.75")};
    const QString page = waitForPage(parts, 120);
    for (const QString& part : parts)
        EXPECT_TRUE(page.contains(part)) << part.toStdString() << " not on the printed page:\n" << page.toStdString();
}
