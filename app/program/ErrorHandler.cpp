/*
 * Turns an exception into a report, shows it as a yes/no box and ends the program when the
 * operator declines to go on. An exception caught in runStep, or in a caller's own catch block,
 * passes through handleCurrentException and reportOf to Err_chk, where terminate_ is called. The
 * bool that comes back tells the caller whether to go on.
 */
#include "ErrorHandler.h"

#include "MessageService.h"
#include "StartupTexts.h"
#include "tables/dbf/Error.h"

#include <QStringList>

namespace mixyard {

QString procedureName(const char* functionName)
{
    const QString full = QString::fromUtf8(functionName);
    const qsizetype open = full.indexOf(QLatin1Char('('));
    if (open <= 0)
        return full;
    // The return type ends at the last blank before the argument list (outside template brackets).
    int depth = 0;
    // For "std::map<int, int> ns::f(int)" the blank inside the template brackets is at depth 1 and
    // skipped; the one after ">" moves start to the "n" of "ns", so the result is "ns::f".
    qsizetype start = 0;
    for (qsizetype i = 0; i < open; ++i) {
        const QChar c = full[i];
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            --depth;
        else if (c == QLatin1Char(' ') && depth == 0)
            start = i + 1;
    }
    const QString name = full.mid(start, open - start);
    return name.isEmpty() ? full : name;
}

ErrorHandler::ErrorHandler(MessageService& messages, Terminate terminate)
    : messages_(messages), terminate_(std::move(terminate))
{
}

QString ErrorHandler::boxText(const ErrorReport& r)
{
    const auto line = [](const char* caption, const QString& value) {
        return QString::fromUtf8(caption) + value.trimmed();
    };
    return QStringList{line(texts::errorNumber, r.number),       line(texts::errorMessage, r.message),
                       line(texts::errorStatement, r.statement), line(texts::errorLine, r.line),
                       line(texts::errorProcedure, r.procedure), QString(),
                       QString::fromUtf8(texts::errorContinue)}
        .join(QLatin1Char('\n'));
}

ErrorReport ErrorHandler::reportOf(std::exception_ptr error, const QString& statement,
                                   const std::source_location& where)
{
    ErrorReport report;
    report.statement = statement;
    report.procedure = procedureName(where.function_name());
    report.line = QString::number(where.line());
    int number = unknownFailure;
    try {
        // Rethrowing lets the catch clauses sort the error by type. ProgramError must stand before
        // std::exception, its base, or its own number, statement and place would be lost.
        std::rethrow_exception(error);
    } catch (const ProgramError& e) {
        number = e.number();
        report.message = QString::fromUtf8(e.what());
        // An exception without a statement keeps the caller's, so the box can still name an
        // operation.
        if (!e.statement().empty())
            report.statement = QString::fromStdString(e.statement());
        report.procedure = procedureName(e.where().function_name());
        report.line = QString::number(e.where().line());
    } catch (const dbf::LockError& e) {
        number = tableLockRefused;
        report.message = QString::fromUtf8(e.what());
    } catch (const dbf::Error& e) {
        number = tableStoreFailure;
        report.message = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        number = systemFailure;
        report.message = QString::fromUtf8(texts::systemError) + QString::fromUtf8(e.what());
    } catch (...) {
        report.message = QString::fromUtf8(texts::unknownError);
    }
    report.number = QString::number(number);
    return report;
}

bool ErrorHandler::Err_chk(const ErrorReport& report)
{
    const auto answer = messages_.askYesNo(QString::fromUtf8(texts::errorTitle), boxText(report),
                                           MessageService::Icon::Exclamation, MessageService::Button::Yes);
    if (answer == MessageService::Button::Yes)
        return true;
    // terminate_ may come back; the false then keeps runSteps from starting another step.
    terminate_(terminateExitCode);
    return false;
}

bool ErrorHandler::runStep(const QString& statement, const std::function<void()>& step, std::source_location where)
{
    try {
        step();
        return true;
    } catch (...) {
        return handleCurrentException(statement, where);
    }
}

bool ErrorHandler::handleCurrentException(const QString& statement, std::source_location where)
{
    // Must run while an exception is being handled: elsewhere std::current_exception is null, and
    // reportOf may not rethrow a null pointer.
    return Err_chk(reportOf(std::current_exception(), statement, where));
}

} // namespace mixyard
