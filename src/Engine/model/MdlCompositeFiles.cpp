// Composite geometry by file ids, the file's scale and keyed values down the link tree.
#include "Engine/model/MdlCompositeFiles.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/model/MdlAnimFx.h"
#include "Engine/model/Model.h"

namespace {

// Sets the value on this instance first, then recurses into the children of its link slots; a slot
// without a child list is skipped. inst and handle must name the same model.
void pSetKeyed(ModelInstance* inst, HModel handle, uint32_t key, uint32_t value) {
    ModelSetSoundParam(handle, key, value);
    for (const ModelLinkSlot& slot : inst->linkSlots) {
        if (!slot.children) continue;
        for (ModelInstance* child : *slot.children) {
            // ModelSetSoundParam takes a handle, so each child gets a temporary one that is closed
            // once its whole subtree is done.
            HModel h = pModelHandleCreate(child);
            pSetKeyed(child, h, key, value);
            HandleClose(h);
        }
    }
}

}  // namespace

void ModelSetCompositeFiles(HModel model, uint32_t count, const uint32_t* fileIds, uint32_t* out) {
    ASSERTMSG(count != 0 && fileIds != nullptr, "ModelSetCompositeFiles: no files");
    ModelSetCompositionIds(model, count, fileIds, out);
}

float ModelGetFileScale(HModel model) { return ModelGetDataScale(model); }

void ModelSetKeyedFlag(HModel model, uint32_t key, uint32_t value) {
    pSetKeyed(MDL_RESOLVE(model), model, key, value);
}
