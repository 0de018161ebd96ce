/*
 * Implements the COM object behind CLSID_CSharemount and the factory that creates it. A client
 * reaches the factory through getClassObject, CreateInstance builds an object and loads its type
 * information, and calls then arrive either directly on ISharemount or by name through IDispatch.
 * The objects hold only a reference count and the type information; the work is passed to the
 * connector that threadConnector() returns. Objects, factory references and server locks all count
 * as module references, which keep the code loaded while it is in use.
 */
#include "sharemount_object.h"

#include "module.h"
#include "sharemount_h.h"
#include "text_codec.h"

#include <oleauto.h>

#include <atomic>
#include <new>
#include <string>

namespace sharemount::windows {
namespace {

// A null BSTR is an empty string. Taking the length from SysStringLen keeps an embedded NUL
// instead of cutting the text there.
std::string fromBstr(BSTR text) { return narrow(std::wstring_view(text, text ? SysStringLen(text) : 0)); }

class SharemountObject final : public ISharemount {
public:
    SharemountObject() { addModuleReference(); }

    // Must succeed before the object is handed out, because the IDispatch methods rely on
    // typeInfo_ being set.
    HRESULT loadTypeInfo() {
        ITypeLib* library = nullptr;
        HRESULT result = LoadTypeLibEx(modulePath().c_str(), REGKIND_NONE, &library);
        if (FAILED(result)) return result;
        result = library->GetTypeInfoOfGuid(IID_ISharemount, &typeInfo_);
        library->Release();
        return result;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) || IsEqualIID(id, IID_ISharemount)) {
            *object = static_cast<ISharemount*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the members are gone after delete.
        const long left = --references_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch, served from the type library
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (info == nullptr) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        // The caller gets its own reference and releases it.
        typeInfo_->AddRef();
        *info = typeInfo_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        return DispGetIDsOfNames(typeInfo_, names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override {
        // Converts the arguments as the type library describes and calls the method through the
        // ISharemount vtable, so a late-bound call ends up in Connection or FirstConnection below.
        return DispInvoke(static_cast<ISharemount*>(this), typeInfo_, member, flags, parameters, result,
                          exception, argumentError);
    }

    // ISharemount
    HRESULT STDMETHODCALLTYPE Connection(BSTR strPath, BSTR strLocal, BSTR strUser, BSTR strPass,
                                         LONG* result) override {
        if (result == nullptr) return E_POINTER;
        // No C++ exception may cross a COM call, so each one becomes an HRESULT.
        try {
            // The password gets a named variable so that it can be wiped after the call.
            std::string password = fromBstr(strPass);
            *result = threadConnector().connection(fromBstr(strPath), fromBstr(strLocal),
                                                   fromBstr(strUser), password);
            sharemount::wipe(password);
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }
    // VARIANT_TRUE is -1, not 1, so the bool is mapped by hand.
    HRESULT STDMETHODCALLTYPE FirstConnection(VARIANT_BOOL* result) override {
        if (result == nullptr) return E_POINTER;
        try {
            *result = threadConnector().firstConnection() ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    ~SharemountObject() {
        if (typeInfo_ != nullptr) typeInfo_->Release();
        releaseModuleReference();
    }

    // Starts at 1, the creator's reference, which CreateInstance gives up at its end.
    std::atomic<long> references_{1};
    ITypeInfo* typeInfo_ = nullptr;
};

class ClassFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is static; while anyone holds it the module stays loaded.
    ULONG STDMETHODCALLTYPE AddRef() override {
        addModuleReference();
        // Constant, since a static object is never deleted by its count.
        return 2;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        releaseModuleReference();
        return 1;
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        auto* created = new (std::nothrow) SharemountObject;
        if (created == nullptr) return E_OUTOFMEMORY;
        HRESULT result = created->loadTypeInfo();
        if (SUCCEEDED(result)) result = created->QueryInterface(id, object);
        // On success QueryInterface raised the count to 2 and this leaves 1 for the caller; on
        // failure it drops from 1 to 0 and deletes the object.
        created->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            addModuleReference();
        else
            releaseModuleReference();
        return S_OK;
    }
};

ClassFactory factory;

}  // namespace

HRESULT getClassObject(REFCLSID classId, REFIID interfaceId, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(classId, CLSID_CSharemount)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(interfaceId, object);
}

}  // namespace sharemount::windows
