/*
 * Creates handles for shared material programs and keeps a registry that maps shader constant
 * names to ids and register counts. A program is interned together with its list of constant
 * names, and both are read back later through the program's id. The registry is a function-local
 * static searched linearly; names enter it on first use and leave it only at shutdown.
 */
#include "Engine/graphics/GrMatConst.h"

#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"

namespace {

struct ConstRec {
    char* name;
    uint32_t id;
    uint32_t registers;
};

// Records in insertion order; the id counter never goes back.
struct State {
    Array<ConstRec> records;
    uint32_t nextId = 0;
};

State& pState() {
    static State s;
    return s;
}

void ProgramGet(uint32_t type, uint32_t id, uint32_t* byteCount, const uint8_t** tokens,
                uint32_t* constantCount, const char* const** names) {
    auto* p = static_cast<GrProgram*>(GrIdLookup(type, id));
    GrMatProgramGetCode(p, byteCount, tokens, constantCount, names);
}

}  // namespace

HGrMaterialProgram GrMatProgramCreate(uint32_t kind, uint32_t byteSize, const uint32_t* tokens,
                                      uint32_t constantCount, const char** constantNames) {
    ASSERTMSG(byteSize != 0 && tokens != nullptr, "material program without tokens");
    ASSERTMSG(constantCount == 0 || constantNames != nullptr, "constant names missing");
    GrConstList* list =
        constantCount ? GrMatConstNamesCreate(constantCount, constantNames) : nullptr;
    // The list is held across the intern call and let go afterwards, so no lasting reference is
    // taken here. Without constants a null list is passed on.
    if (list) list->AddRef();
    GrProgram* program = GrMatProgramIntern(kind, byteSize, tokens, list);
    if (list) list->Release();
    ASSERT(PropIsInteractive());
    return HandleCreate(program, "HGrMaterialProgram", HANDLE_KEY_GRMATERIALPROGRAM, nullptr,
                        nullptr);
}

uint32_t GrMatConstRegister(const char* name, uint32_t registers) {
    ASSERT(name != nullptr);
    State& s = pState();
    for (ConstRec& r : s.records) {
        if (std::strcmp(r.name, name) != 0) continue;
        if (r.registers != registers) {
            LogPrintfA(kLogError, "Constant %s already specified as %u registers not %u.", name,
                       r.registers, registers);
            // The id is the same whichever count wins: 4 registers first and 2 later leaves 2, and
            // so does the reverse order.
            if (registers < r.registers) r.registers = registers;
        }
        return r.id;
    }
    // The registry keeps its own copy, so the caller's string need not outlive the call.
    const size_t n = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(ALLOC(n));
    std::memcpy(copy, name, n);
    s.records.Append(ConstRec{copy, s.nextId, registers});
    return s.nextId++;
}

// A name not seen before is registered here, with one register.
uint32_t GrMatConstGetId(const char* name) { return GrMatConstRegister(name, 1); }

// The result points at the registry's copy and is valid until GrMatConstShutdown.
const char* GrMatConstGetName(uint32_t id) {
    for (const ConstRec& r : pState().records)
        if (r.id == id) return r.name;
    return "";
}

uint32_t GrMatConstGetRegisters(uint32_t id) {
    for (const ConstRec& r : pState().records)
        if (r.id == id) return r.registers;
    return 0;
}

template <uint32_t IdType>
void DdiProgramGetData(uint32_t id, uint32_t* byteCount, const uint8_t** tokens,
                       uint32_t* constantCount, const char* const** names) {
    ProgramGet(IdType, id, byteCount, tokens, constantCount, names);
}

// The template body is in this source file, so each id type used elsewhere must be instantiated
// here to link.
template void DdiProgramGetData<GR_ID_PIXEL_PROGRAM>(uint32_t, uint32_t*, const uint8_t**,
                                                     uint32_t*, const char* const**);
template void DdiProgramGetData<GR_ID_VERTEX_PROGRAM>(uint32_t, uint32_t*, const uint8_t**,
                                                      uint32_t*, const char* const**);

void GrMatConstShutdown() {
    State& s = pState();
    // The records hold the registry's only pointers to the name copies, so the names are freed
    // before the array.
    for (ConstRec& r : s.records) MemFree(r.name);
    s.records.Free();
    s.nextId = 0;
}
