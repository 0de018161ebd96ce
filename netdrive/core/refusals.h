// How the connector reacts when the share refuses an attempt, code by code.
#pragma once

#include "connector.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sharemount {

struct Reaction {
    bool message = false;             // show the code's message
    bool secondAttempt = false;       // try again with the caller's user name and password
    std::optional<LoginBox> dialog;   // then show the login dialog for this box
};

struct Refusal {
    std::uint32_t code;
    std::string_view windowsName;
    // Put between the share path and the line break; empty when the message does not name
    // the path. Mind the two forms "는" and "는 ".
    std::string_view particle;
    std::string_view text;   // empty when no attempt shows a message for this code
    Reaction first;          // the first attempt was refused
    Reaction later;          // the second attempt or a dialog attempt was refused
};

// Every refusal the connector knows; any other code passes silently.
std::span<const Refusal> refusals();

// The entry for `code`, or nullptr.
const Refusal* findRefusal(std::uint32_t code);

// The message text of `refusal` for the share `path`, its line break being CR LF.
std::string refusalMessage(const Refusal& refusal, std::string_view path);

// Shown when an attempt fails with something that is not a standard exception.
inline constexpr std::string_view unknownErrorText = "알 수 없는 오류가 발생했습니다.";

}  // namespace sharemount
