// Printing one delivery ticket to a PDF file.
//
//   TicketToPdf/print      the whole print of SONG10 over the plant 1 print buffer: the layout
//                          file read and checked, the page drawn, the PDF written
//   TicketToPdf/render     the same with the layout already loaded: the drawing and the PDF
//
// Each is repeated 15 times; the median is the figure to read. The working folder is laid out
// once per run in a temporary folder.

#include "print/LayoutPrinter.h"
#include "print/PrintData.h"
#include "tables/Catalog.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace mixyard::print;

const fs::path& workdir()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("mixyard-bench-print-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        tables::installWorkingFolder(d, {.demo = true, .overwrite = true});
        tables::Workspace ws(d);
        tables::WorkArea& buffer = ws.open(tables::catalog::SONG_PRT);
        buffer.goTo(1);
        dbf::Record r = buffer.current();
        r.setNumber("CONO", 1234);
        r.setText("SAHO", "대한건설(주)");
        r.setText("HYUN", "송도 아파트 신축현장");
        r.setText("BHAP", "25-240-150");
        r.setDate("DATE", {2024, 6, 11});
        r.setText("TIME", "0930");
        r.setText("CNO", "1021");
        r.setText("NAME", "김철수");
        r.setNumber("LUBE", 6);
        r.setNumber("NUGE1", 3);
        r.setNumber("NUGE2", 18);
        buffer.write(r);
        return d;
    }();
    return dir;
}

PrintData ticketData()
{
    tables::Workspace ws(workdir());
    PrintData data;
    data.records.push_back(firstRecord(ws.open(tables::catalog::SONG_PRT)));
    data.settings = firstRecord(ws.open(tables::catalog::HOCHING));
    return data;
}

void TicketToPdf_print(benchmark::State& state)
{
    const PrintData data = ticketData();
    QtLayoutPrinter printer(LayoutStore(workdir() / tables::catalog::PRINT));
    const Output out = Output::pdfFile(workdir() / "ticket.pdf");
    for (auto _ : state)
        printer.print(QStringLiteral("SONG10"), data, out);
}
BENCHMARK(TicketToPdf_print)
    ->Name("TicketToPdf/print")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void TicketToPdf_render(benchmark::State& state)
{
    const PrintData data = ticketData();
    const Layout layout = LayoutStore(workdir() / tables::catalog::PRINT).load(QStringLiteral("SONG10"));
    const fs::path out = workdir() / "ticket.pdf";
    for (auto _ : state)
        writePdf(layout, QStringLiteral("SONG10"), data, out);
}
BENCHMARK(TicketToPdf_render)
    ->Name("TicketToPdf/render")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(workdir());
    return 0;
}
