/*
 * Writes and removes the registry entries under HKEY_CLASSES_ROOT through which COM finds this
 * module's class by ProgID or CLSID. Registering writes the class keys first and the type library
 * second, and a failure in either part calls unregisterServer to take back what was written.
 * Unregistering treats missing keys as success, which lets it serve as that rollback at either
 * stage.
 */
#include "registration.h"

#include "module.h"
#include "sharemount_h.h"

#include <oleauto.h>
#include <olectl.h>

#include <string>

namespace sharemount::windows {
namespace {

// A GUID in braces takes 38 characters plus the terminator, so 40 is enough.
std::wstring guidText(REFGUID guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

std::wstring classKey() { return L"CLSID\\" + guidText(CLSID_CSharemount); }

// Creates the key if needed and writes one string; a null name sets the key's default value.
bool setValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    // REG_SZ data is counted in bytes with its terminator: "1.0" gives (3 + 1) * 2 = 8.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const LSTATUS status =
        RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

bool deleteTree(const std::wstring& key) {
    // Given a subkey, the key itself goes with its subkeys and values.
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace

HRESULT registerServer() {
    const std::wstring path = modulePath();
    if (path.empty()) return SELFREG_E_CLASS;
    const std::wstring clsid = guidText(CLSID_CSharemount);
    const std::wstring key = classKey();

    const bool written = setValue(progId, nullptr, L"CSharemount") &&
                         setValue(std::wstring(progId) + L"\\CLSID", nullptr, clsid) &&
                         setValue(key, nullptr, L"CSharemount") &&
                         setValue(key + L"\\InprocServer32", nullptr, path) &&
                         setValue(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
                         setValue(key + L"\\ProgID", nullptr, progId) &&
                         setValue(key + L"\\TypeLib", nullptr, guidText(LIBID_Sharemount)) &&
                         setValue(key + L"\\Version", nullptr, L"1.0");
    if (!written) {
        unregisterServer();
        return SELFREG_E_CLASS;
    }

    ITypeLib* library = nullptr;
    const HRESULT result = LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, &library);
    if (FAILED(result)) {
        unregisterServer();
        return SELFREG_E_TYPELIB;
    }
    library->Release();
    return S_OK;
}

HRESULT unregisterServer() {
    bool removed = deleteTree(progId) && deleteTree(classKey());

    // The type library's own registration also wrote the interface key. Take the version
    // and locale from the library itself, then make sure nothing of either key is left.
    ITypeLib* library = nullptr;
    // The library is read from the module file, not the registry, so this works after the class
    // keys are gone.
    if (SUCCEEDED(LoadTypeLibEx(modulePath().c_str(), REGKIND_NONE, &library))) {
        TLIBATTR* attributes = nullptr;
        if (SUCCEEDED(library->GetLibAttr(&attributes))) {
            // The result is not checked: the two deleteTree calls below decide whether the keys
            // are gone.
            UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                              attributes->lcid, attributes->syskind);
            library->ReleaseTLibAttr(attributes);
        }
        library->Release();
    }
    // deleteTree comes before && so that it runs even when an earlier removal failed.
    removed = deleteTree(L"TypeLib\\" + guidText(LIBID_Sharemount)) && removed;
    removed = deleteTree(L"Interface\\" + guidText(IID_ISharemount)) && removed;
    return removed ? S_OK : SELFREG_E_CLASS;
}

}  // namespace sharemount::windows
