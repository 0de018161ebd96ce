/*
 * Gives each thread its own connector, together with the provider and the user interface it works
 * with, and answers the entry points of the DLL. DllMain must run first, as it stores the module
 * handle and allocates the thread-local slot. threadConnector fills that slot on a thread's first
 * request, and the thread's detach notice deletes the component. Unloading is refused while a
 * module reference or a dialog remains.
 */
#include "module.h"

#include "mpr_provider.h"
#include "recorder.h"
#include "registration.h"
#include "sharemount_object.h"
#include "windows_ui.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace sharemount::windows {
namespace {

HINSTANCE moduleInstance = nullptr;
DWORD threadSlot = TLS_OUT_OF_INDEXES;
std::atomic<long> moduleReferences{0};

std::once_flag recorderOnce;
std::unique_ptr<Recorder> processRecorder;

// Reads the environment once per process, even if several threads ask together. The result may be
// null, and the dialog is then modal.
Recorder* recorder() {
    std::call_once(recorderOnce, [] { processRecorder = recorderFromEnvironment(); });
    return processRecorder.get();
}

// The connector is declared last because it is built from the other two; bind then closes the
// circle.
struct ThreadComponent {
    MprProvider provider;
    WindowsUserInterface ui;
    Connector connector;

    ThreadComponent() : ui(moduleInstance, recorder()), connector(provider, ui) { ui.bind(connector); }
};

void dropThreadComponent() {
    if (threadSlot == TLS_OUT_OF_INDEXES) return;
    auto* component = static_cast<ThreadComponent*>(TlsGetValue(threadSlot));
    // A thread that never asked for a connector has an empty slot.
    if (component == nullptr) return;
    // The thread's windows go with the thread; destroying them from here is not safe.
    component->ui.releaseWindow();
    delete component;
    TlsSetValue(threadSlot, nullptr);
}

}  // namespace

HINSTANCE moduleHandle() { return moduleInstance; }

std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(moduleInstance, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A result equal to the buffer size means the path was cut, so the buffer doubles, from
        // 260 to 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

Connector& threadConnector() {
    auto* component = static_cast<ThreadComponent*>(TlsGetValue(threadSlot));
    if (component == nullptr) {
        component = new ThreadComponent;
        TlsSetValue(threadSlot, component);
    }
    return component->connector;
}

void addModuleReference() { ++moduleReferences; }
void releaseModuleReference() { --moduleReferences; }

}  // namespace sharemount::windows

using namespace sharemount::windows;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        moduleInstance = instance;
        threadSlot = TlsAlloc();
        // FALSE makes the load fail, so no thread runs without a slot.
        return threadSlot != TLS_OUT_OF_INDEXES;
    case DLL_THREAD_DETACH: dropThreadComponent(); break;
    case DLL_PROCESS_DETACH:
        if (reserved == nullptr) {  // unloaded by FreeLibrary, not by the process ending
            dropThreadComponent();
            TlsFree(threadSlot);
        }
        break;
    default: break;
    }
    return TRUE;
}

STDAPI DllCanUnloadNow() {
    // A dialog, even a hidden one, still calls into this module.
    return moduleReferences.load() == 0 && liveDialogCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID interfaceId, LPVOID* object) {
    return getClassObject(classId, interfaceId, object);
}

STDAPI DllRegisterServer() { return registerServer(); }

STDAPI DllUnregisterServer() { return unregisterServer(); }
