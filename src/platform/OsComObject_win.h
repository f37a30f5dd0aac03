#pragma once
// IUnknown for the program's own COM objects (the text services client's
// store and sinks, the tests' stand-ins for system objects): one reference
// count that starts at 1, deletion at the last Release, and QueryInterface
// answering IUnknown (as the first interface) and whatever Interface gives.
//
//   class CSink final : public COsComObject<ITfTextEditSink> {
//       void* Interface(REFIID riid) override { return OsComAnswer<ITfTextEditSink>(this, riid); }
//       ...
//   };

#include <unknwn.h>

template <class First, class... Others>
class COsComObject : public First, public Others... {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) return E_INVALIDARG;
        *out = IsEqualIID(riid, IID_IUnknown) ? static_cast<First*>(this) : Interface(riid);
        if (*out == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    ULONG RefCount() const { return m_refs; }

protected:
    virtual ~COsComObject() = default;
    // The object as the interface of riid (other than IUnknown), or null.
    virtual void* Interface(REFIID) { return nullptr; }

private:
    ULONG m_refs = 1;
};

// object as the interface I when riid names I, else null.
template <class I, class T>
void* OsComAnswer(T* object, REFIID riid) {
    return IsEqualIID(riid, __uuidof(I)) ? static_cast<I*>(object) : nullptr;
}
