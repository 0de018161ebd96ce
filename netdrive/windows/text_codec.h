// Text between the connector (UTF-8), the window system (UTF-16) and the network calls
// (the system's ANSI code page).
#pragma once

#include <string>
#include <string_view>

namespace sharemount::windows {

// UTF-8 to UTF-16; a broken sequence becomes U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view utf16);

// UTF-8 to UTF-16 to the ANSI code page. A text that holds a NUL, or a character the code
// page has no byte for, throws std::runtime_error naming `what` (never the text itself, it
// may be a password): handing the system a "?" or a best-fit look-alike instead would try a
// different share, user or password than the one given.
std::string toAnsi(std::string_view utf8, std::string_view what);

// Overwrites a wide buffer, for passwords read from the dialog.
void wipe(std::wstring& text) noexcept;

}  // namespace sharemount::windows
