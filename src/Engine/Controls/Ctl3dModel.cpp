/*
 * Runs two frame classes that show 3D models inside the interface. The first keeps a model, a
 * light and a camera per frame; the sender functions pack their arguments into records and send
 * them as class messages, which the instance applies at once. Drawing waits for the render message
 * and happens between a save and a restore of the transform stacks and the fog. The second class
 * owns one duplicated model handle and adds it to its content layer on paint. Both close their
 * handles on replacement and on destruction.
 */
#include "Engine/Controls/Ctl3dModel.h"

#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlModelRows.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/Model.h"

namespace {

// Sets the default device's fog; the height band is on when low < high.
void pSetFog(const GrFogState& fog) {
    const GrColor colour = fog.color;
    GrDevSetFog(nullptr, &colour, fog.start, fog.end);
    // Equal or reversed bounds count as no band, e.g. low 5 and high 5; 0, 0 is then written so
    // that a band set earlier does not stay on.
    if (fog.heightLow < fog.heightHigh)
        GrDevSetFogHeight(nullptr, fog.heightLow, fog.heightHigh);
    else
        GrDevSetFogHeight(nullptr, 0, 0);
}

struct C3dModel {
    FrameId frame;
    float eye[3];
    float target[3];
    HHandle light;
    HHandle zone;
    HHandle model;
    Array<HGrModel> drawList{ArrayStep{64}};

    ~C3dModel() {
        HandleCloseSafe(light);
        HandleCloseSafe(zone);
        HandleCloseSafe(model);
    }

    void OnCreate(FrWord) { FrSubscribe(frame, FR_MSG_RENDER); }

    // Replaces the light as a whole, so each call must carry all the values. With both intensities
    // 0 it leaves no light, and Render asserts one once a model is loaded; a non-zero ambient
    // intensity alone is enough to create it.
    void SetLight(const Ctl3dModelLight* rec) {
        // The zone belongs to the light: both go when it is replaced.
        HandleCloseSafe(light);
        HandleCloseSafe(zone);
        light = zone = nullptr;
        if (rec->intensity == 0 && rec->ambientIntensity == 0) return;
        zone = GrLightZoneCreate(0);
        light = GrLightCreateInZone(zone, GR_LIGHT_DIRECTIONAL, rec->colour, rec->intensity);
        GrLightSetDirection(light, rec->direction, 0);
        GrLightSetAmbient(light, rec->ambientColour, rec->ambientIntensity);
        // Kept off between draws; Render switches it on only around its own draw call.
        GrLightDisable(light);
    }

    void SetModel(const char16_t* name) {
        HandleCloseSafe(model);
        model = nullptr;
        drawList.Clear();
        const Vector3 origin{0, 0, 0};
        model = ModelCreate(name, &origin, 50, nullptr);
        // A time step of 0 fills the draw list now, so that a model with nothing to draw is found
        // here and not at the first render.
        if (model) ModelUpdate(model, &drawList, 0, 0);
        if (!model || drawList.Empty()) {
            // A model file that cannot be shown leaves the view empty.
            LogPrintfW(2, u"Ctl3dModel: no model to show from %s", name);
            HandleCloseSafe(model);
            model = nullptr;
            drawList.Clear();
            return;
        }
        float rows[12];
        CtlRowsTranslation(rows, 0, 0, 0);
        CtlModelSetWorld(drawList[0], rows);
    }

    void Render(const FrameRenderMsg* r) {
        if (!model) return;
        ASSERTMSG(light != nullptr, "Ctl3dModel: rendered without a light");
        // The list is gathered afresh for each render, so entries of the last frame are not drawn
        // again.
        drawList.Clear();
        ModelUpdate(model, &drawList, r->dt, 0);
        // The depths are read before the two pushes, so that FrRectPopProjections at the end can
        // take both stacks back to them.
        const uint32_t marks0 = GrTransGetMarkCount(GR_STACK_PROJECTION);
        const uint32_t marks1 = GrTransGetMarkCount(GR_STACK_VIEW);
        GrTransPush(GR_STACK_PROJECTION);
        GrTransPush(GR_STACK_VIEW);
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransIdentity(GR_STACK_VIEW);
        const Vector3 e{eye[0], eye[1], eye[2]}, t{target[0], target[1], target[2]};
        const Vector3 up{0, 0, -1};
        GrTransLookAt(GR_STACK_VIEW, &e, &t, &up);
        FrSetPerspective(frame, 0.5235988f, 1000);
        GrModelListSetCamera(drawList.Count(), drawList.Data());
        GrModelListSetLightZone(drawList.Count(), drawList.Data(), zone);
        const GrColor black = 0xFF000000u;
        GrDevClear(nullptr, 2, &black);
        GrLightEnable(light);
        // The fog in force, switched off around the draw and restored after it.
        const GrFogState saved = GrDevResolve(nullptr)->fogStack.Last();
        pSetFog(GrFogState{});
        GrDevDrawModels(nullptr, drawList.Count(), drawList.Data(), 0);
        GrLightDisable(light);
        pSetFog(saved);
        FrRectPopProjections(marks0, marks1);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_RENDER) Render(reinterpret_cast<const FrameRenderMsg*>(w));
    }

    // w points to the sender's data, which may be a record on its stack, so whatever must outlast
    // the call has to be copied here, as the loop does for eye and target.
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case CTL3DMODEL_SETEYE:
            case CTL3DMODEL_SETTARGET: {
                const auto* v = reinterpret_cast<const float*>(w);
                float* dst = msg->msgId == CTL3DMODEL_SETEYE ? eye : target;
                for (int i = 0; i < 3; ++i) dst[i] = v[i];
                break;
            }
            case CTL3DMODEL_SETLIGHT:
                SetLight(reinterpret_cast<const Ctl3dModelLight*>(w));
                break;
            case CTL3DMODEL_SETMODEL:
                SetModel(reinterpret_cast<const Ctl3dModelFile*>(w)->name);
                break;
            case CTL3DMODEL_SETSEQUENCE: {
                const auto* s = reinterpret_cast<const Ctl3dModelSequence*>(w);
                // Without a model the request is dropped, not kept for later, and SetModel creates
                // a new instance; so the sequence has to be sent after the model.
                if (model) ModelSetSequenceById(model, s->animationId, s->playFlags);
                break;
            }
        }
    }
};

}  // namespace

uint32_t Ctl3dModelProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<C3dModel>::Proc(msg, w, l);
}

void Ctl3dModelSetEye(FrameId frame, const float eye[3]) {
    FrSendMsg(frame, CTL3DMODEL_SETEYE, reinterpret_cast<FrWord>(eye), 0);
}

void Ctl3dModelSetTarget(FrameId frame, const float target[3]) {
    FrSendMsg(frame, CTL3DMODEL_SETTARGET, reinterpret_cast<FrWord>(target), 0);
}

void Ctl3dModelSetLight(FrameId frame, const float direction[3], const uint8_t colour[3],
                        float intensity, const uint8_t ambientColour[3], float ambientIntensity) {
    // Unlike the parameter list, the record starts with the ambient pair; the fourth byte of each
    // colour is set to 0.
    Ctl3dModelLight rec{{ambientColour[0], ambientColour[1], ambientColour[2], 0},
                        ambientIntensity,
                        {direction[0], direction[1], direction[2]},
                        {colour[0], colour[1], colour[2], 0},
                        intensity};
    FrSendMsg(frame, CTL3DMODEL_SETLIGHT, reinterpret_cast<FrWord>(&rec), 0);
}

void Ctl3dModelSetModel(FrameId frame, const char16_t* name) {
    Ctl3dModelFile rec{name};
    FrSendMsg(frame, CTL3DMODEL_SETMODEL, reinterpret_cast<FrWord>(&rec), 0);
}

void Ctl3dModelSetSequence(FrameId frame, uint32_t animationId, uint32_t playFlags) {
    // The flags come first in the record but last in the parameters; both are uint32_t, so a swap
    // would compile unnoticed.
    Ctl3dModelSequence rec{playFlags, animationId};
    FrSendMsg(frame, CTL3DMODEL_SETSEQUENCE, reinterpret_cast<FrWord>(&rec), 0);
}

// ---- Drag model ------------------------------------------------------------------------

uint32_t CtlDragModelProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0,
                      "CtlDragModel: instance already present");
            // The instance word holds the address of a heap cell with the handle in it; painting
            // passes that address on as a list of one item.
            auto* held = static_cast<HFrModel*>(MemAlloc(sizeof(HFrModel), 0, __FILE__, __LINE__));
            *held = nullptr;
            *msg->instance = reinterpret_cast<uintptr_t>(held);
            FrSetMouseFlags(frame, 0, ~0u);
            // One level deeper than CTLDRAGMODEL_SETMODEL: w points to the creation parameter,
            // which itself points to the handle. A null at any level leaves the cell empty.
            FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* given = reinterpret_cast<const HFrModel*>(param);
            if (given && *given) *held = HandleDuplicate(*given);
            break;
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                auto* held = reinterpret_cast<HFrModel*>(*msg->instance);
                HandleCloseSafe(*held);
                MemFree(held);
                *msg->instance = 0;
            }
            break;
        case FR_MSG_PAINT: {
            auto* held = reinterpret_cast<HFrModel*>(*msg->instance);
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            if (*held && (info->layerMask & (1u << CTLDRAGMODEL_LAYER)))
                FrContentAddItems(frame, 1, held, CTLDRAGMODEL_LAYER);
            break;
        }
        case CTLDRAGMODEL_SETMODEL: {
            auto* held = reinterpret_cast<HFrModel*>(*msg->instance);
            const auto* given = reinterpret_cast<const HFrModel*>(w);
            // The new handle is duplicated before the old one is closed, so passing the model
            // already held does not release it in between. The caller keeps its own handle; a null
            // pointer or a null handle empties the cell.
            HFrModel next = given && *given ? HandleDuplicate(*given) : nullptr;
            HandleCloseSafe(*held);
            *held = next;
            FrInvalidate(frame);
            break;
        }
    }
    return 0;
}
