// The per-context table of message connections (service slot 9).

#include "Net/Msg/MsgUtil.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Prop.h"

namespace {

using Table = Array<MsgConn*>;

void* pCreate() { return new Table(ArrayStep{64}); }

void pDestroy(void* value) { delete static_cast<Table*>(value); }

// The constructor of the static object below registers both callbacks during static
// initialisation, so the slot's table can be created and destroyed without an explicit set-up call
// here.
struct Registrar {
    Registrar() {
        PropRegisterCreate(PROP_SLOT_MSG, pCreate);
        PropRegisterDestroy(PROP_SLOT_MSG, pDestroy);
    }
};
const Registrar s_registrar;

}  // namespace

// Only the entry is nulled: the table keeps its length, so the indices of other connections stay
// valid, and the connection itself is not deleted.
void MsgPropClear(MsgConn* conn, uint32_t index) {
    auto* table = static_cast<Table*>(PropGet(PROP_SLOT_MSG));
    ASSERTMSG(table, "MsgProp: no connection table");
    MsgConn*& entry = (*table)[index];
    ASSERTMSG(entry == conn, "MsgProp: entry holds another connection");
    entry = nullptr;
}
