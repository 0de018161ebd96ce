/*
 * Maps a share to a drive in stages: a first attempt without a password, a second one with the
 * caller's credentials, then attempts from the login dialog. A refusal code goes to react, which
 * looks it up in the refusal table and shows a message, starts the second attempt or opens the
 * dialog. ComponentState keeps the caller's four values for all of these attempts, while
 * LoginDialog keeps what was typed. connection has to come first, because a press of the dialog's
 * button takes its share and drive from that stored state.
 */
#include "connector.h"

#include "refusals.h"

#include <exception>
#include <utility>

namespace sharemount {

void wipe(std::string& text) noexcept {
    // Written through volatile so that the stores are not dropped as dead ones just before
    // clear().
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = '\0';
    text.clear();
}

ComponentState::~ComponentState() { wipe(password_); }

void ComponentState::replace(std::string path, std::string localName, std::string userName,
                             std::string password) {
    // Wiped before the new text arrives: a shorter password assigned into the same buffer would
    // leave the tail of the old one behind it.
    wipe(password_);
    path_ = std::move(path);
    localName_ = std::move(localName);
    userName_ = std::move(userName);
    password_.assign(password);  // a copy, so that the caller's bytes can be wiped
    wipe(password);
}

LoginDialog::~LoginDialog() { wipe(password_); }

const std::string& LoginDialog::text(LoginBox box) const {
    return box == LoginBox::password ? password_ : userName_;
}

void LoginDialog::setText(LoginBox box, std::string text) {
    std::string& target = box == LoginBox::password ? password_ : userName_;
    wipe(target);
    target.assign(text);
    wipe(text);
}

void LoginDialog::show(LoginBox box) {
    created_ = true;
    visible_ = true;
    focus_ = box;
}

void LoginDialog::hide() { visible_ = false; }

std::string driveWithColon(std::string_view localName) {
    std::string drive(localName);
    // A second colon would name no device at all, so only a missing one is added.
    if (drive.empty() || drive.back() != ':') drive.push_back(':');
    return drive;
}

Connector::Connector(NetworkProvider& provider, UserInterface& ui) : provider_(provider), ui_(ui) {}

std::int32_t Connector::connection(std::string path, std::string localName, std::string userName,
                                   std::string password) {
    state_.replace(std::move(path), std::move(localName), std::move(userName), std::move(password));
    return firstConnection() ? mappedAtFirstAttempt : notMappedAtFirstAttempt;
}

bool Connector::firstConnection() {
    // Only the share's own "yes" counts as mapped: a failure before it answered has mapped
    // nothing either.
    try {
        const std::uint32_t code = provider_.addConnection(state_.path(), std::string(), state_.localName());
        if (code == 0) return true;
        // Stays inside the try, so that an exception from the second attempt, which react may
        // start, is shown here once and the answer is still false.
        react(code, Attempt::first);
    } catch (const std::exception& error) {
        ui_.showMessage(error.what());
    } catch (...) {
        ui_.showMessage(std::string(unknownErrorText));
    }
    return false;
}

void Connector::secondConnection() {
    // Failures in here are reported by the first attempt.
    const std::uint32_t code =
        provider_.addConnection2(resource(), state_.password(), state_.userName(), connectUpdateProfile);
    if (code != 0) react(code, Attempt::later);
}

void Connector::connectPressed() { dialogConnection(); }

void Connector::cancelPressed() { hideDialog(); }

void Connector::dialogConnection() {
    // A failure here leaves the dialog open for another try, like a refusal does.
    try {
        const std::uint32_t code =
            provider_.addConnection2(resource(), dialog_.text(LoginBox::password),
                                     dialog_.text(LoginBox::userName), connectUpdateProfile);
        if (code == 0) {
            // Only an accepted attempt or the cancel button closes the dialog; react never hides
            // it.
            hideDialog();
            return;
        }
        react(code, Attempt::later);
    } catch (const std::exception& error) {
        ui_.showMessage(error.what());
    } catch (...) {
        ui_.showMessage(std::string(unknownErrorText));
    }
}

void Connector::react(std::uint32_t code, Attempt attempt) {
    const Refusal* refusal = findRefusal(code);
    if (refusal == nullptr) return;
    const Reaction& reaction = attempt == Attempt::first ? refusal->first : refusal->later;
    if (reaction.message) ui_.showMessage(refusalMessage(*refusal, state_.path()));
    // After a first refusal with 86 this calls secondConnection, which comes back into react with
    // Attempt::later. That column of the table asks for no second attempt, so the nesting ends
    // there; an entry that did would let refusals recurse.
    if (reaction.secondAttempt) secondConnection();
    if (reaction.dialog) showDialog(*reaction.dialog);
}

void Connector::showDialog(LoginBox box) {
    dialog_.show(box);
    ui_.showLoginDialog(box);
}

void Connector::hideDialog() {
    dialog_.hide();
    ui_.hideLoginDialog();
}

NetworkResource Connector::resource() const {
    NetworkResource record;
    record.localName = driveWithColon(state_.localName());
    record.remoteName = state_.path();
    return record;
}

}  // namespace sharemount
