#pragma once
// The animated 3D preview of one character outside the game world: a player
// composite built from a packed appearance word, dressed with items, placed,
// playing idle animations picked at random from seven lists of animation ids,
// and collecting each update the graphics models to draw. Reference counted:
// the creator adds the first reference and every holder adds its own; the
// last release destroys it.
//
//   CUiChModel* m = UiChModelCreate();
//   m->AddRef();
//   UiChModelSetAppearance(m, word);
//   UiChModelSetPosition(m, &at, &forward);
//   ...each frame: UiChModelUpdate(m, dt, &drawList);
//   m->Release();

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"

constexpr uint32_t UI_CH_MODEL_LISTS = 7;

class CUiChModel : public CRefObject {
public:
    ~CUiChModel() override;

    uint32_t appearance = 0;
    HHandle composite = nullptr;
    uint32_t flags = 0;  // bit 0: start the next update at a random point
    Vector3 forward{0, 1, 0};
    Array<HHandle> collected{ArrayStep{64}};
    uint32_t items[9] = {};
    HHandle linkedModel = nullptr;
    HHandle model = nullptr;
    Vector3 position{0, 0, 0};
    Array<uint32_t> animLists[UI_CH_MODEL_LISTS];
    float animTime = 0;
    float animLength = 0;
    uint32_t sequence = 0;
};

// A new object (reference count 0) with the default animation lists.
CUiChModel* UiChModelCreate();
void UiChModelReset(CUiChModel* m);
void UiChModelSetAppearance(CUiChModel* m, uint32_t appearance);
void UiChModelSetPosition(CUiChModel* m, const Vector3* position, const Vector3* forward);
void UiChModelSetAnimations(CUiChModel* m, uint32_t list, uint32_t count, const uint32_t* ids);
void UiChModelPlayAnimation(CUiChModel* m, uint32_t list, uint32_t playFlags);
void UiChModelRandomizeStart(CUiChModel* m);
void UiChModelUpdate(CUiChModel* m, float dt, Array<HHandle>* out);
void UiChModelCollect(CUiChModel* m, Array<HHandle>* out);
void UiChModelClearHighlight(CUiChModel* m);
void UiChModelGetLinkLocations(CUiChModel* m, uint32_t linkId, Array<Vector3>* positions,
                               Array<Vector3>* directions);
// The character's height at the shortest and the tallest body scale, from
// the first drawn model of the last update; {0, 0} until the model is ready
// and drawn. current (when given) receives the height as it stands.
Vector2 UiChModelGetHeightRange(CUiChModel* m, float* current);
float UiChModelGetScale(CUiChModel* m);
void UiChModelEquip(CUiChModel* m, uint32_t item, uint32_t colour, uint32_t dyeCount);
void UiChModelClearItems(CUiChModel* m);
// The chapter's default outfit (chapter 1-5) in one dye colour (a random
// one of the eight item dye colours when the colour is none of them).
void UiChModelEquipDefaults(CUiChModel* m, uint32_t chapter, uint32_t colour);
void UiChModelEquipSlot(CUiChModel* m, uint32_t item, uint32_t slot);
void UiChModelLinkModel(CUiChModel* m, uint32_t fileId);
void UiChModelMakeLocalPlayer(CUiChModel* m);
// The object shown as the local player (null when none).
CUiChModel* UiChModelGetLocalPlayer();
