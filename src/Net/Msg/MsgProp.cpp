// The per-context table of message connections (service slot 9).

#include "Net/Msg/MsgUtil.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Prop.h"

namespace IMsgProp {

using Table = Array<MsgConn*>;

void* pCreate() {
    return new Table(ArrayStep{64});
}

void pDestroy(void* value) {
    delete static_cast<Table*>(value);
}

struct Registrar {
    Registrar() {
        PropRegisterCreate(PROP_SLOT_MSG, pCreate);
        PropRegisterDestroy(PROP_SLOT_MSG, pDestroy);
    }
};
const Registrar s_registrar;

}  // namespace IMsgProp

void MsgPropClear(MsgConn* conn, uint32_t index) {
    auto* table = static_cast<IMsgProp::Table*>(PropGet(PROP_SLOT_MSG));
    if (!table) EdAssertFailed("table", "MsgProp", 58);
    MsgConn*& entry = (*table)[index];
    if (entry != conn) EdAssertFailed("entry == conn", "MsgProp", 60);
    entry = nullptr;
}
