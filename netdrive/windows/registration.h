// Self-registration: the ProgID, the class and the type library.
#pragma once

#include <windows.h>

namespace sharemount::windows {

inline constexpr wchar_t progId[] = L"Sharemount.CSharemount";

HRESULT registerServer();
// Removes every key registerServer wrote; keys that are already gone are no failure.
HRESULT unregisterServer();

}  // namespace sharemount::windows
