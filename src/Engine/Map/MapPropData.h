#pragma once
// The records of the props module, shared by its files (MapProp.cpp: life
// cycle, import and per-id changes; MapPropBloat.cpp: the expansion and the
// collision build; MapPropVis.cpp: visibility, animation, opacity and the
// intersection tests).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/rtl/Partition.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/PathBuild.h"

namespace IProps {

struct Model {
    std::u16string name;
    float radius = 0.0f, top = 0.0f, bottom = 0.0f;
    uint32_t flags = 0;  // bit 0: extents known; bit 1: model file flag 0x40
};

struct Prop {
    PartitionRecord part;  // first: the partition's record offset is 0
    uint16_t colorIndex = 0;
    uint16_t effectIndex = 0;
    uint32_t index = 0;
    Vector3 position{}, forward{}, up{};
    float scale = 1.0f;
    Model* model = nullptr;
    HModel instance = nullptr;
    uint32_t lastUpdateFrame = 0xFFFFFFFFu;
    uint32_t lastFullPass = 0;
    uint32_t firstGrModel = 0, grModelCount = 0;
    uint32_t animationId = 0, playFlags = 0;
    uint32_t flags = 0;
    float opacity = 1.0f;
    float fadeTimer = 1.5f;
    uint32_t outlineCount = 0, outlineFirst = 0;
    uint32_t id = PROPS_NO_ID;
    std::u16string texture;
    bool hasTexture = false;
};

struct ColorVariant {
    uint32_t checksum;
    float value[5];
};

struct TextureEffect {
    uint32_t parameter;
    PropsTextureEffectProc callback;
};

// Case-insensitive model name key (ASCII letters folded, as the archive
// names are).
struct NameHash {
    size_t operator()(const std::u16string& s) const;
};
struct NameEqual {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};

}  // namespace IProps

struct Props {
    Props() : partition(0) {}
    std::unordered_map<uint32_t, uint32_t> ids;  // prop id -> prop index
    std::unordered_map<std::u16string, std::unique_ptr<IProps::Model>, IProps::NameHash,
                       IProps::NameEqual>
        models;
    std::vector<IProps::ColorVariant> colors;
    std::vector<IProps::TextureEffect> effects;
    float viewDistance = 0.0f;
    Vector3 viewpoint{}, viewVector{}, viewDirection{};
    std::vector<Vector2> outline;
    uint32_t fadeDisabled = 0;
    uint32_t debugMode = 6;
    std::vector<IProps::Prop*> alwaysVisible;
    CPartition partition;
    uint32_t rangeCells = 14;
    uint32_t queryStamp = 0;
    Array<PartitionVisibleCell> visibleCells;
    std::vector<std::unique_ptr<IProps::Prop>> props;
    Array<HGrModel> frameModels{ArrayStep{256}};
    std::vector<IProps::Prop*> listB, listA;
    uint32_t frameCounter = 1;
    Array<PathingRecord> blockers;
    Array<uint16_t> pathIndices;
    Array<Vector2> linkPoints;
    HGrTexture postTexture = nullptr;
};

namespace IProps {

// Names of a model name list: each string's start; null list gives none.
void SplitNames(const char16_t* names, std::vector<const char16_t*>* out);
// The prop at a valid index (asserted), or null.
Prop* Get(Props* props, uint32_t index);
// Makes the prop's model instance (first sight).
void Instance(Props* props, Prop* prop);
// Applies the prop's effect or colour to its instance.
void ApplyLook(Props* props, Prop* prop, bool color, bool effect);
void UpdateOpacity(Props* props, Prop* prop, float elapsed);

}  // namespace IProps
