#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace mixyard {

class MessageService;

// Error numbers shown in the error box.
enum ErrorNumber : int {
    programFailure = 1,    // a ProgramError thrown without a number of its own
    tableStoreFailure = 2, // the table store refused (dbf::Error): a missing or damaged table
    tableLockRefused = 3,  // a lock stayed refused after every retry (dbf::LockError)
    systemFailure = 4,     // any other std::exception
    unknownFailure = 9,    // something that is not even a std::exception
};

// An unexpected run-time failure: its number, its message, a short text naming the failing
// operation, and where it was thrown.
class ProgramError : public std::runtime_error {
public:
    ProgramError(const std::string& message, std::string statement,
                 std::source_location where = std::source_location::current())
        : ProgramError(programFailure, message, std::move(statement), where)
    {
    }
    ProgramError(int number, const std::string& message, std::string statement,
                 std::source_location where = std::source_location::current())
        : std::runtime_error(message), number_(number), statement_(std::move(statement)), where_(where)
    {
    }

    int number() const { return number_; }
    const std::string& statement() const { return statement_; }
    const std::source_location& where() const { return where_; }

private:
    int number_;
    std::string statement_;
    std::source_location where_;
};

// The five values handed to Err_chk, in the order it receives them.
struct ErrorReport {
    QString number;
    QString message;
    QString statement; // the failing operation
    QString procedure;
    QString line;
};

// "void ns::Class::f(int)" -> "ns::Class::f": the procedure's name without return type and arguments.
QString procedureName(const char* functionName);

// The one handler for every unexpected run-time error of the program.
//
// It shows the error box (Err_chk). Yes: the handler returns and the caller goes on with the next
// step of what it was doing. No: `terminate` ends the program at once with `terminateExitCode`
// (in production it closes the tables, restores the menu bar and exits; the marker file stays).
class ErrorHandler {
public:
    using Terminate = std::function<void(int exitCode)>;
    static constexpr int terminateExitCode = 2;

    ErrorHandler(MessageService& messages, Terminate terminate);

    // The text of the error box.
    static QString boxText(const ErrorReport& report);
    // The report of an exception caught while running `statement` in the procedure at `where`.
    // A ProgramError carries its own statement (when it has one), procedure and line.
    static ErrorReport reportOf(std::exception_ptr error, const QString& statement, const std::source_location& where);

    // Err_chk: shows the box; true when the operator chose to go on. On No, `terminate` is
    // called and false is returned should it come back.
    bool Err_chk(const ErrorReport& report);

    // Runs one step; any exception goes to Err_chk. True when the step ended normally or the
    // operator chose to go on, false when the program is ending.
    bool runStep(const QString& statement, const std::function<void()>& step,
                 std::source_location where = std::source_location::current());

    // Runs the steps in order, each through runStep, and stops only when the operator chooses
    // to end. Each step has a `name` (std::string, UTF-8), shown as the failing operation, and a
    // callable `run`; `before` (when given) is called with each step before it runs.
    template <class Steps, class Before = std::nullptr_t>
    bool runSteps(const Steps& steps, Before before = nullptr,
                  std::source_location where = std::source_location::current())
    {
        for (const auto& step : steps) {
            if constexpr (!std::is_null_pointer_v<Before>)
                before(step);
            if (!runStep(QString::fromStdString(step.name), step.run, where))
                return false;
        }
        return true;
    }

    // Hands the exception now being handled (inside a catch block) to Err_chk.
    bool handleCurrentException(const QString& statement, std::source_location where = std::source_location::current());

private:
    MessageService& messages_;
    Terminate terminate_;
};

} // namespace mixyard
