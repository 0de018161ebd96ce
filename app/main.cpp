// mixyard: the dispatch office program of the ready-mixed concrete plant.
//
//   mixyard [--workdir DIR]            start in the working folder DIR (default: the current one)
//   mixyard --version                  print the program's version
//   mixyard --init DIR [--demo] [--force]
//                                      lay out a fresh working folder (with a sample data set;
//                                      writing over an existing installation)
//   mixyard --demo-day DIR             a few sample orders into today's schedule of DIR, unless
//                                      the day has orders already
//   mixyard --reload DIR | --check DIR | --repair DIR
//                                      the office's folder commands (FolderCommands.h)
//   mixyard [--workdir DIR] --print-pdf LAYOUT OUT.pdf
//                                      print a ticket layout over its print buffer into a PDF file
//   mixyard [--workdir DIR] --report KIND --date YYYY-MM-DD [--pdf OUT.pdf] [--xlsx OUT.xlsx]
//                                      print the daily report of kind KIND for that day into a PDF file
//                                      and/or an Excel workbook
//   mixyard --export-pg CONNINFO --plant NAME [--from DATE] [--to DATE] DIR
//                                      the plant's day files into the head office's database
//
// Two options exist for the tests only and are hidden from --help:
//   --test-quit-after-open             end through the normal exit path once the day is open
//   --test-answer yes|no               answer every question by itself (the error box included)
//                                      and write every box shown to stderr

#include "program/Clock.h"
#include "program/CommandLineTexts.h"
#include "program/ExportCommand.h"
#include "program/FolderCommands.h"
#include "program/GuardedApplication.h"
#include "program/MessageService.h"
#include "Program.h"
#include "print/FontConfiguration.h"
#include "print/PdfCommand.h"
#include "reports/ReportCommand.h"
#include "tables/Installer.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

namespace t = mixyard::texts::commandLine;

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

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
        print(stderr, QStringLiteral("mixyard: ") + text(t::installRefusedForce));
        return 1;
    } catch (const std::filesystem::filesystem_error& e) {
        // The library's text is English; the reason from the system is enough beside our own.
        print(stderr, QStringLiteral("mixyard: ") + text(t::installFailed)
                                                        .arg(QString::fromStdString(target.string()),
                                                             QString::fromStdString(e.code().message())));
        return 1;
    } catch (const std::exception& e) {
        print(stderr,
              QStringLiteral("mixyard: ") +
                  text(t::installFailed).arg(QString::fromStdString(target.string()), QString::fromUtf8(e.what())));
        return 1;
    }
    print(stdout, text(t::installed).arg(QString::fromStdString(target.string())) +
                      (demo ? text(t::installedDemo) : QString()) + (force ? text(t::installedForced) : QString()));
    return 0;
}

// The parser's error in Korean, naming the option as it was typed.
QString parserError(const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        QStringList typed;
        for (const QString& name : unknown)
            typed << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        return text(t::unknownOption).arg(typed.join(QStringLiteral(", ")));
    }
    const QString error = parser.errorText();
    const QRegularExpressionMatch quoted = QRegularExpression(QStringLiteral("'([^']*)'")).match(error);
    if (quoted.hasMatch() && error.startsWith(QLatin1String("Missing value")))
        return text(t::missingValue).arg(quoted.captured(1));
    if (quoted.hasMatch() && error.startsWith(QLatin1String("Unexpected value")))
        return text(t::unexpectedValue).arg(quoted.captured(1));
    return text(t::unreadable).arg(error);
}

int layDemoDay(const QString& dir)
{
    const std::filesystem::path target = toPath(dir);
    try {
        const QDate today = QDate::currentDate();
        const int laid = tables::layDemoDay(
            target, std::chrono::year_month_day{std::chrono::year(today.year()), std::chrono::month(today.month()),
                                                std::chrono::day(today.day())});
        print(stdout, laid > 0 ? text(t::demoDayLaid).arg(laid).arg(QString::fromStdString(target.string()))
                               : text(t::demoDayHasOrders).arg(QString::fromStdString(target.string())));
    } catch (const std::exception& e) {
        print(stderr, QStringLiteral("mixyard: ") +
                          text(t::demoDayFailed).arg(QString::fromStdString(target.string()), QString::fromUtf8(e.what())));
        return 1;
    }
    return 0;
}

// Before the application object of a command that only prints: no window (the PDF needs the
// fonts of a GUI application, not a screen), and the font configuration loaded up front.
void prepareWindowlessPrinting()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mixyard::print::loadFontConfiguration();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(text(t::description));
    // Our own help option: the parser's would also offer Qt's options, which do not apply here.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, text(t::helpHelp));
    const QCommandLineOption versionOption(QStringLiteral("version"), text(t::helpVersion));
    const QCommandLineOption workdirOption(QStringLiteral("workdir"), text(t::helpWorkdir), QStringLiteral("DIR"));
    const QCommandLineOption initOption(QStringLiteral("init"), text(t::helpInit), QStringLiteral("DIR"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), text(t::helpDemo));
    const QCommandLineOption demoDayOption(QStringLiteral("demo-day"), text(t::helpDemoDay), QStringLiteral("DIR"));
    const QCommandLineOption forceOption(QStringLiteral("force"), text(t::helpForce));
    const QCommandLineOption printPdfOption(QStringLiteral("print-pdf"), text(t::helpPrintPdf),
                                            QStringLiteral("LAYOUT"));
    const QCommandLineOption reportOption(QStringLiteral("report"), text(t::helpReport), QStringLiteral("KIND"));
    const QCommandLineOption dateOption(QStringLiteral("date"), text(t::helpDate), QStringLiteral("DATE"));
    const QCommandLineOption pdfOption(QStringLiteral("pdf"), text(t::helpPdf), QStringLiteral("OUT"));
    const QCommandLineOption xlsxOption(QStringLiteral("xlsx"), text(t::helpXlsx), QStringLiteral("OUT"));
    const QCommandLineOption exportOption(QStringLiteral("export-pg"), text(t::helpExport), QStringLiteral("CONNINFO"));
    const QCommandLineOption plantOption(QStringLiteral("plant"), text(t::helpPlant), QStringLiteral("NAME"));
    const QCommandLineOption fromOption(QStringLiteral("from"), text(t::helpFrom), QStringLiteral("DATE"));
    const QCommandLineOption toOption(QStringLiteral("to"), text(t::helpTo), QStringLiteral("DATE"));
    QCommandLineOption quitOption(QStringLiteral("test-quit-after-open"));
    quitOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption answerOption(QStringLiteral("test-answer"), QString(), QStringLiteral("yes|no"));
    answerOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({helpOption, versionOption, workdirOption, initOption, demoOption, demoDayOption, forceOption,
                       printPdfOption, reportOption, dateOption, pdfOption, xlsxOption, exportOption, plantOption,
                       fromOption, toOption, quitOption, answerOption});
    const std::pair<QCommandLineOption, mixyard::FolderCommand> folderCommands[] = {
        {{QStringLiteral("reload"), text(t::helpReload), QStringLiteral("DIR")}, mixyard::FolderCommand::Reload},
        {{QStringLiteral("check"), text(t::helpCheck), QStringLiteral("DIR")}, mixyard::FolderCommand::Check},
        {{QStringLiteral("repair"), text(t::helpRepair), QStringLiteral("DIR")}, mixyard::FolderCommand::Repair},
    };
    for (const auto& [option, command] : folderCommands)
        parser.addOption(option);

    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("mixyard: ") + parserError(parser));
        return 1;
    }
    if (parser.isSet(helpOption)) {
        // The options are parsed before the application object exists, so the parser does not
        // know the program's name yet. Its headings are the library's English ones.
        print(stdout, parser.helpText()
                          .replace(QStringLiteral("<executable_name>"), QStringLiteral("mixyard"))
                          .replace(QStringLiteral("Usage:"), text(t::helpUsage))
                          .replace(QStringLiteral("[options]"), text(t::helpOptionsWord))
                          .replace(QStringLiteral("Options:"), text(t::helpOptions))
                          .replace(QStringLiteral("Arguments:"), text(t::helpArguments)));
        return 0;
    }
    if (parser.isSet(versionOption)) {
        print(stdout, QStringLiteral("mixyard " MIXYARD_VERSION));
        return 0;
    }
    // An empty value is never meant: --init "" or --check "" would work on the current folder.
    for (const QString& name : parser.optionNames()) {
        if (parser.value(name).isEmpty() && parser.values(name).size() > 0) {
            print(stderr, QStringLiteral("mixyard: ") + text(t::emptyValue).arg(QStringLiteral("--") + name));
            return 1;
        }
    }
    if (parser.isSet(exportOption)) {
        if (parser.positionalArguments().size() != 1) {
            print(stderr, QStringLiteral("mixyard: ") + text(t::exportTakesFolder));
            return 2;
        }
        return mixyard::runExportCommand(parser.value(exportOption), parser.value(plantOption),
                                         parser.isSet(fromOption) ? parser.value(fromOption) : QString(),
                                         parser.isSet(toOption) ? parser.value(toOption) : QString(),
                                         parser.positionalArguments().first(), stdout, stderr);
    }
    const bool printPdf = parser.isSet(printPdfOption);
    if (printPdf && parser.positionalArguments().size() != 1) {
        print(stderr, QStringLiteral("mixyard: ") + text(t::printPdfTakesOut));
        return 1;
    }
    if (!printPdf && !parser.positionalArguments().isEmpty()) {
        print(stderr,
              QStringLiteral("mixyard: ") + text(t::unexpectedArgument).arg(parser.positionalArguments().first()));
        return 1;
    }
    for (const auto& [option, command] : folderCommands) {
        if (parser.isSet(option))
            return mixyard::runFolderCommand(command, toPath(parser.value(option)), stdout, stderr);
    }
    if (parser.isSet(initOption))
        return install(parser.value(initOption), parser.isSet(demoOption), parser.isSet(forceOption));
    if (parser.isSet(demoDayOption))
        return layDemoDay(parser.value(demoDayOption));
    if (parser.isSet(demoOption) || parser.isSet(forceOption)) {
        print(stderr, QStringLiteral("mixyard: ") + text(t::initOptionsAlone));
        return 1;
    }

    const QString workdir = parser.isSet(workdirOption) ? parser.value(workdirOption) : QDir::currentPath();
    if (!QFileInfo(workdir).isDir()) {
        print(stderr, QStringLiteral("mixyard: ") + text(t::noWorkdir).arg(workdir));
        return 1;
    }

    if (parser.isSet(reportOption)) {
        if (!parser.isSet(dateOption) || (!parser.isSet(pdfOption) && !parser.isSet(xlsxOption))) {
            print(stderr, QStringLiteral("mixyard: ") + text(t::reportTakes));
            return 1;
        }
        prepareWindowlessPrinting();
        QGuiApplication app(argc, argv);
        return mixyard::reports::printReportCommand(toPath(workdir), parser.value(reportOption),
                                                    parser.value(dateOption), parser.value(pdfOption), stderr,
                                                    parser.value(xlsxOption));
    }
    if (printPdf) {
        prepareWindowlessPrinting();
        QGuiApplication app(argc, argv);
        return mixyard::print::printPdfCommand(toPath(workdir), parser.value(printPdfOption),
                                               parser.positionalArguments().first(), stderr);
    }

    std::unique_ptr<mixyard::MessageService> messages;
    if (parser.isSet(answerOption)) {
        const QString answer = parser.value(answerOption).toLower();
        if (answer != QLatin1String("yes") && answer != QLatin1String("no")) {
            print(stderr, QStringLiteral("mixyard: ") + text(t::testAnswerTakes).arg(parser.value(answerOption)));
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
