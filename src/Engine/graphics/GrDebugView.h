#pragma once
// Debug views: in debug modes 2 to 5 every drawn model part is drawn with one
// of a few flat-coloured replacement materials, chosen from the part's
// material flags (and, in mode 5, its description's translucency), so that
// classes of parts show in distinct colours. Modes 2 and 3 also clear the
// colour target to a fixed colour on every device clear.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"

class GrMaterial;

class GrDebugView : public CRefObject {
public:
    struct Entry {
        GrMaterial* material = nullptr;  // referenced
        uint32_t texSetId = 0xFFFFFFFFu;
        uint32_t descId = 0xFFFFFFFFu;
        uint32_t descFlags = 0;
        uint32_t materialFlags = 0;
    };
    ~GrDebugView() override;
    // Replaces a part's description id, description flags and texture set id
    // and its material flags (in and out) by those of the chosen entry, and
    // returns that entry's material.
    virtual GrMaterial* Substitute(uint32_t* descId, uint32_t* descFlags, uint32_t* texSetId,
                                   uint32_t* materialFlags) = 0;
    void SetEntry(uint32_t index, GrMaterial* material);
    const Entry& GetEntry(uint32_t index) const;

    uint32_t clearOverride = 0;
    Array<Entry> entries;

protected:
    // Writes entry e's key over the part's and returns its material.
    GrMaterial* Apply(uint32_t e, uint32_t* descId, uint32_t* descFlags, uint32_t* texSetId,
                      uint32_t* materialFlags) const;
};

// The view of modes 2-5 with one reference, null for other modes. Every call
// queues record 14 on the default device: the performance overlay on for
// mode 1, off otherwise.
GrDebugView* GrDebugViewCreate(uint32_t mode);
// A device clear while a view is active: modes 2 and 3 always clear the
// colour target (flag bit 0) with colour 0x00000080.
void GrDebugClearOverride(GrDebugView* view, uint32_t* clearFlags, uint32_t* clearColor);
