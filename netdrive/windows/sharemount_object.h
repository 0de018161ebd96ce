// The public class CSharemount and its class factory.
#pragma once

#include <windows.h>

namespace sharemount::windows {

HRESULT getClassObject(REFCLSID classId, REFIID interfaceId, void** object);

}  // namespace sharemount::windows
