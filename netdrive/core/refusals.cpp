/*
 * Turns a Windows error code into the connector's next step and the text shown for it. findRefusal
 * looks the code up in one constant table, and refusalMessage joins the share path to the text of
 * the entry found.
 */
#include "refusals.h"

#include <algorithm>
#include <array>

namespace sharemount {
namespace {

constexpr Reaction nothing{};
constexpr Reaction message{.message = true, .secondAttempt = false, .dialog = {}};
constexpr Reaction secondAttempt{.message = false, .secondAttempt = true, .dialog = {}};

// No first reaction opens the dialog and no later reaction asks for a second attempt, so one call
// makes at most two attempts. 1202 is listed with two empty reactions and therefore passes as
// silently as an unknown code.
constexpr std::array table{
    Refusal{5, "ERROR_ACCESS_DENIED", "는", "접근이 불가능 합니다.", message, message},
    Refusal{66, "ERROR_BAD_DEV_TYPE", "는 ", "장치 유형과 자원 유형이 일치하지 않습니다.", message,
            message},
    Refusal{67, "ERROR_BAD_NET_NAME", "", "", secondAttempt, nothing},
    Refusal{85, "ERROR_ALREADY_ASSIGNED", "는 ", "이미 연결되어 있습니다.", message, message},
    Refusal{86, "ERROR_INVALID_PASSWORD", "는 ", "암호가 유효하지 않습니다.", secondAttempt,
            {.message = true, .dialog = LoginBox::password}},
    Refusal{1200, "ERROR_BAD_DEVICE", "", "", secondAttempt, nothing},
    Refusal{1202, "ERROR_DEVICE_ALREADY_REMEMBERED", "", "", nothing, nothing},
    Refusal{1203, "ERROR_NO_NET_OR_BAD_PATH", "",
            "네트워크 상의 컴퓨터가 작동주이지 않거나 사용할 수 없습니다.", message, message},
    Refusal{1205, "ERROR_CANNOT_OPEN_PROFILE", "", "", secondAttempt, {.dialog = LoginBox::userName}},
    Refusal{1206, "ERROR_BAD_PROFILE", "", "접속자 이름이 잘못되었습니다.", secondAttempt,
            {.message = true, .dialog = LoginBox::userName}},
    Refusal{1208, "ERROR_EXTENDED_ERROR", "", "네트워크 상에 오류가 발생되었습니다.", message, message},
    Refusal{1222, "ERROR_NO_NETWORK", "라는", "네트워크가 존재하지 않습니다.", message, message},
};

}  // namespace

std::span<const Refusal> refusals() { return table; }

const Refusal* findRefusal(std::uint32_t code) {
    const auto found = std::ranges::find(table, code, &Refusal::code);
    // Points into the static table, so the result stays valid for the whole run.
    return found == table.end() ? nullptr : &*found;
}

std::string refusalMessage(const Refusal& refusal, std::string_view path) {
    if (refusal.particle.empty()) return std::string(refusal.text);
    std::string text;
    // The 2 counts CR LF. A particle's own trailing space, as in "는 ", stays in front of the line
    // break.
    text.reserve(path.size() + refusal.particle.size() + 2 + refusal.text.size());
    text.append(path).append(refusal.particle).append("\r\n").append(refusal.text);
    return text;
}

}  // namespace sharemount
