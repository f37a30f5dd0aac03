#pragma once
// The reference counting every recording Direct3D object of the back ends'
// tests shares: CRecCom<Interface> answers IUnknown (no other interface,
// deleted on the last Release) over any COM interface, Direct3D 8 or 9.

#include <unknwn.h>

template <class Interface>
class CRecCom : public Interface {
public:
    virtual ~CRecCom() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    ULONG Refs() const { return m_refs; }

protected:
    ULONG m_refs = 1;
};
