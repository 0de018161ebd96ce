// mixyard: the dispatch office program of the ready-mixed concrete plant.
//
//   mixyard [--workdir DIR]            start in the working folder DIR (default: the current one)
//   mixyard --init DIR [--demo] [--force]
//                                      lay out a fresh working folder (with a sample data set;
//                                      writing over an existing installation)
//   mixyard --reload DIR | --check DIR | --repair DIR
//                                      the office's folder commands (FolderCommands.h)
//   mixyard [--workdir DIR] --print-pdf LAYOUT OUT.pdf
//                                      print a ticket layout over its print buffer into a PDF file
//   mixyard [--workdir DIR] --report KIND --date YYYY-MM-DD --pdf OUT.pdf
//                                      print the daily report of kind KIND for that day into a PDF file
//   mixyard --export-pg CONNINFO --plant NAME [--from DATE] [--to DATE] DIR
//                                      the plant's day files into the head office's database
//
// Two options exist for the tests only and are hidden from --help:
//   --test-quit-after-open             end through the normal exit path once the day is open
//   --test-answer yes|no               answer every question by itself (the error box included)
//                                      and write every box shown to stderr

#include "Clock.h"
#include "ExportCommand.h"
#include "FolderCommands.h"
#include "GuardedApplication.h"
#include "MessageService.h"
#include "Program.h"
#include "print/PdfCommand.h"
#include "reports/ReportCommand.h"
#include "tables/Installer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

void print(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fputc('\n', to);
    std::fflush(to);
}

std::filesystem::path toPath(const QString& path)
{
    return std::filesystem::path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toStdString());
}

int install(const QString& dir, bool demo, bool force)
{
    const std::filesystem::path target = toPath(dir);
    try {
        tables::installWorkingFolder(target, tables::InstallOptions{demo, force});
    } catch (const tables::InstallRefused& e) {
        print(stderr, QStringLiteral("mixyard: %1").arg(QString::fromUtf8(e.what())));
        print(stderr, QStringLiteral("mixyard: add --force to write over it"));
        return 1;
    } catch (const std::exception& e) {
        print(stderr, QStringLiteral("mixyard: laying out %1 failed: %2")
                          .arg(QString::fromStdString(target.string()), QString::fromUtf8(e.what())));
        return 1;
    }
    print(stdout, QStringLiteral("Laid out a working folder in %1%2%3")
                      .arg(QString::fromStdString(target.string()),
                           demo ? QStringLiteral(" with the sample data set") : QString(),
                           force ? QStringLiteral(" (over the existing installation)") : QString()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dispatch office of a ready-mixed concrete plant."));
    // Our own help option: the parser's would also offer Qt's options, which do not apply here.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption workdirOption(QStringLiteral("workdir"),
                                           QStringLiteral("Working folder (default: the current folder)."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption initOption(
        QStringLiteral("init"), QStringLiteral("Lay out a fresh working folder in DIR."), QStringLiteral("DIR"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("With --init: add a small sample data set."));
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("With --init: write over an existing installation."));
    const QCommandLineOption printPdfOption(
        QStringLiteral("print-pdf"),
        QStringLiteral("Print the ticket layout LAYOUT over its print buffer into the PDF file given after it."),
        QStringLiteral("LAYOUT"));
    const QCommandLineOption reportOption(QStringLiteral("report"),
                                          QStringLiteral("Print the daily report of kind KIND (1, 3, 4, 5, 6, 7)."),
                                          QStringLiteral("KIND"));
    const QCommandLineOption dateOption(QStringLiteral("date"), QStringLiteral("With --report: the day, YYYY-MM-DD."),
                                        QStringLiteral("DATE"));
    const QCommandLineOption pdfOption(QStringLiteral("pdf"), QStringLiteral("With --report: the PDF file to write."),
                                       QStringLiteral("OUT"));
    const QCommandLineOption exportOption(
        QStringLiteral("export-pg"),
        QStringLiteral("Copy the day files of the working folder given after it into the PostgreSQL database CONNINFO."),
        QStringLiteral("CONNINFO"));
    const QCommandLineOption plantOption(QStringLiteral("plant"),
                                         QStringLiteral("With --export-pg: the name head office knows the plant by."),
                                         QStringLiteral("NAME"));
    const QCommandLineOption fromOption(QStringLiteral("from"),
                                        QStringLiteral("With --export-pg: the first day, YYYY-MM-DD."), QStringLiteral("DATE"));
    const QCommandLineOption toOption(QStringLiteral("to"), QStringLiteral("With --export-pg: the last day, YYYY-MM-DD."),
                                      QStringLiteral("DATE"));
    QCommandLineOption quitOption(QStringLiteral("test-quit-after-open"));
    quitOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption answerOption(QStringLiteral("test-answer"), QString(), QStringLiteral("yes|no"));
    answerOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({helpOption, workdirOption, initOption, demoOption, forceOption, printPdfOption, reportOption,
                       dateOption, pdfOption, exportOption, plantOption, fromOption, toOption, quitOption,
                       answerOption});
    const std::pair<QCommandLineOption, mixyard::FolderCommand> folderCommands[] = {
        {{QStringLiteral("reload"), QStringLiteral("Reload DIR from its transfer folders, without a question."),
          QStringLiteral("DIR")},
         mixyard::FolderCommand::Reload},
        {{QStringLiteral("check"), QStringLiteral("Check every table of the working folder DIR."), QStringLiteral("DIR")},
         mixyard::FolderCommand::Check},
        {{QStringLiteral("repair"), QStringLiteral("Mend what is safe to mend in the working folder DIR."),
          QStringLiteral("DIR")},
         mixyard::FolderCommand::Repair},
    };
    for (const auto& [option, command] : folderCommands)
        parser.addOption(option);

    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("mixyard: %1").arg(parser.errorText()));
        return 1;
    }
    if (parser.isSet(helpOption)) {
        // The options are parsed before the application object exists, so the parser does not
        // know the program's name yet.
        print(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("mixyard")));
        return 0;
    }
    if (parser.isSet(exportOption)) {
        if (parser.positionalArguments().size() != 1) {
            print(stderr, QStringLiteral("mixyard: --export-pg CONNINFO --plant NAME [--from DATE] [--to DATE] 다음에 "
                                         "작업 폴더 하나를 주십시오"));
            return 2;
        }
        return mixyard::runExportCommand(parser.value(exportOption), parser.value(plantOption),
                                         parser.isSet(fromOption) ? parser.value(fromOption) : QString(),
                                         parser.isSet(toOption) ? parser.value(toOption) : QString(),
                                         parser.positionalArguments().first(), stdout, stderr);
    }
    const bool printPdf = parser.isSet(printPdfOption);
    if (printPdf && parser.positionalArguments().size() != 1) {
        print(stderr, QStringLiteral("mixyard: --print-pdf LAYOUT takes the PDF file to write after it"));
        return 1;
    }
    if (!printPdf && !parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("mixyard: unexpected argument %1").arg(parser.positionalArguments().first()));
        return 1;
    }
    for (const auto& [option, command] : folderCommands) {
        if (parser.isSet(option))
            return mixyard::runFolderCommand(command, toPath(parser.value(option)), stdout, stderr);
    }
    if (parser.isSet(initOption))
        return install(parser.value(initOption), parser.isSet(demoOption), parser.isSet(forceOption));
    if (parser.isSet(demoOption) || parser.isSet(forceOption)) {
        print(stderr, QStringLiteral("mixyard: --demo and --force go with --init"));
        return 1;
    }

    const QString workdir = parser.isSet(workdirOption) ? parser.value(workdirOption) : QDir::currentPath();
    if (!QFileInfo(workdir).isDir()) {
        print(stderr, QStringLiteral("mixyard: the working folder %1 does not exist").arg(workdir));
        return 1;
    }

    if (parser.isSet(reportOption)) {
        if (!parser.isSet(dateOption) || !parser.isSet(pdfOption)) {
            print(stderr, QStringLiteral("mixyard: --report KIND takes --date YYYY-MM-DD and --pdf OUT.pdf"));
            return 1;
        }
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return mixyard::reports::printReportCommand(toPath(workdir), parser.value(reportOption),
                                                    parser.value(dateOption), parser.value(pdfOption), stderr);
    }
    if (printPdf) {
        // No window: the PDF needs the fonts of a GUI application, not a screen.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return mixyard::print::printPdfCommand(toPath(workdir), parser.value(printPdfOption),
                                               parser.positionalArguments().first(), stderr);
    }

    std::unique_ptr<mixyard::MessageService> messages;
    if (parser.isSet(answerOption)) {
        const QString answer = parser.value(answerOption).toLower();
        if (answer != QLatin1String("yes") && answer != QLatin1String("no")) {
            print(stderr, QStringLiteral("mixyard: --test-answer takes yes or no"));
            return 1;
        }
        auto scripted = std::make_unique<mixyard::ScriptedMessages>(answer == QLatin1String("yes")
                                                                        ? mixyard::MessageService::Button::Yes
                                                                        : mixyard::MessageService::Button::No);
        scripted->setObserver([](const mixyard::ScriptedMessages::Shown& box) {
            print(stderr, QStringLiteral("[box] %1\n%2\n[/box]").arg(box.title, box.text));
        });
        messages = std::move(scripted);
    } else {
        messages = std::make_unique<mixyard::MessageBoxService>();
    }

    mixyard::GuardedApplication app(argc, argv);
    mixyard::SystemClock clock;
    mixyard::Program program(mixyard::ProgramOptions{toPath(workdir), parser.isSet(quitOption)}, *messages, clock);
    return program.run();
}
