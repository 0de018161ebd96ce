// A scripted network provider and a recording user interface for the connector's tests.
#pragma once

#include "connector.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sharemount::testing {

// The defaulted comparison goes member by member, so a test can check a whole recorded call at
// once.
struct FirstCall {
    std::string remoteName, password, localName;
    bool operator==(const FirstCall&) const = default;
};

// Comparing two of these also compares the resource, so a wrong scope, type or name in it shows up
// as well as a wrong flag.
struct SecondCall {
    NetworkResource resource;
    std::string password, userName;
    std::uint32_t flags;
    bool operator==(const SecondCall&) const = default;
};

// Answers each call with the next scripted code (0 once the script is used up); an answer
// may also be a failure to throw.
class FakeProvider : public NetworkProvider {
public:
    using Answer = std::function<std::uint32_t()>;

    static Answer code(std::uint32_t value) {
        return [value] { return value; };
    }
    // The exception is raised when the answer is run, inside the provider call, not when the
    // script is written.
    static Answer failure(std::string what) {
        return [what]() -> std::uint32_t { throw std::runtime_error(what); };
    }

    // Each function has its own script, so a code meant for one is not used up by the other.
    // Assigning a new deque drops whatever answers were left.
    std::deque<Answer> firstAnswers;
    std::deque<Answer> secondAnswers;
    std::vector<FirstCall> firstCalls;
    std::vector<SecondCall> secondCalls;

    std::uint32_t addConnection(const std::string& remoteName, const std::string& password,
                                const std::string& localName) override {
        // Recorded before the answer runs, so a call that ends in an exception is still in the
        // list.
        firstCalls.push_back({remoteName, password, localName});
        return next(firstAnswers);
    }
    std::uint32_t addConnection2(const NetworkResource& resource, const std::string& password,
                                 const std::string& userName, std::uint32_t flags) override {
        secondCalls.push_back({resource, password, userName, flags});
        return next(secondAnswers);
    }

private:
    // Takes the answer off the queue before running it, so one that throws is used up too. With a
    // script of {86} the first call returns 86 and the second returns 0.
    static std::uint32_t next(std::deque<Answer>& answers) {
        if (answers.empty()) return 0;
        Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer();
    }
};

// What the user interface was asked to do, in order.
struct UiEvent {
    enum class Kind { message, showDialog, hideDialog } kind;
    std::string text;          // message text
    // Value-initialised in the other kinds of event, so that comparing two messages or two hides
    // never depends on a leftover box.
    LoginBox box{};            // showDialog: the box to select
    bool operator==(const UiEvent&) const = default;
};

inline UiEvent message(std::string text) { return {UiEvent::Kind::message, std::move(text), {}}; }
inline UiEvent dialogFor(LoginBox box) { return {UiEvent::Kind::showDialog, {}, box}; }
inline UiEvent hidden() { return {UiEvent::Kind::hideDialog, {}, {}}; }

// GoogleTest finds this by its name and prints failed comparisons with it instead of raw bytes.
inline void PrintTo(const UiEvent& event, std::ostream* out) {
    switch (event.kind) {
    case UiEvent::Kind::message: *out << "message \"" << event.text << '"'; break;
    case UiEvent::Kind::showDialog:
        *out << "dialog for " << (event.box == LoginBox::password ? "password" : "user name");
        break;
    case UiEvent::Kind::hideDialog: *out << "dialog hidden"; break;
    }
}

// showLoginDialog returns as soon as the event is stored, so a connector under test does not wait
// for anyone to answer the dialog.
class RecordingUi : public UserInterface {
public:
    std::vector<UiEvent> events;

    void showMessage(const std::string& text) override { events.push_back(message(text)); }
    void showLoginDialog(LoginBox box) override { events.push_back(dialogFor(box)); }
    void hideLoginDialog() override { events.push_back(hidden()); }
};

}  // namespace sharemount::testing
