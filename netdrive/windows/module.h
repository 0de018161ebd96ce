// Sharemount.dll as a whole: its handle, its lock counts and the connector of each thread.
#pragma once

#include "connector.h"

#include <windows.h>

#include <string>

namespace sharemount::windows {

HINSTANCE moduleHandle();
std::wstring modulePath();

// The component state and the login dialog belong to the thread that uses them: every
// object created on one thread shares that thread's connector.
Connector& threadConnector();

// Objects alive and IClassFactory::LockServer locks, for DllCanUnloadNow.
void addModuleReference();
void releaseModuleReference();

}  // namespace sharemount::windows
