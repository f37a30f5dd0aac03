#pragma once
// The pregame frame: child 5 of the game root, holding the screens before the
// game world (the login screen, character selection and the choice of a new
// character's kind) in front of one 3D scene, with the pregame music. One
// exists at a time. Children by id: 0 login, 1 character selection, 2 kind
// choice, 3 "DnStat" (the download progress window). Until those screens
// exist they are empty frames.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Products/Zv/Pregame/UiPregameCamera.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "client/net/GcAccount.h"

enum : uint32_t {
    UI_PREGAME_CHILD_LOGIN = 0,
    UI_PREGAME_CHILD_SELECTION = 1,
    UI_PREGAME_CHILD_KIND = 2,
    UI_PREGAME_CHILD_DOWNLOAD = 3,
};

// Class messages of the pregame frame.
enum : uint32_t {
    UI_PREGAME_MSG_SELECTION_AGAIN = 64,
    UI_PREGAME_MSG_CREATION = 65,
    UI_PREGAME_MSG_GET_SIZE = 66,        // {out float}: the selected model's height, 0 without
    UI_PREGAME_MSG_SCREEN_RANGE = 67,    // {out float[2]}
    UI_PREGAME_MSG_PREVIEW_LOOK = 68,    // {appearance word}
    UI_PREGAME_MSG_PREVIEW_ITEM = 69,    // {item or 0, equipment slot}
    UI_PREGAME_MSG_HOVER_SELECTED = 70,  // {flag}
    UI_PREGAME_MSG_GET_SELECTED = 71,    // {out u32}
    UI_PREGAME_MSG_GET_STATE = 72,       // {out u32}: 3 kind choice, 2 selection, 1 login, else 5
    UI_PREGAME_MSG_AUTO_LOGIN = 73,      // {e-mail, password, character name}
    UI_PREGAME_MSG_CAMERA_MODE = 75,     // {mode}
    UI_PREGAME_MSG_SHOW = 77,            // {show}
};

// Files of the pregame frame.
constexpr uint32_t UI_PREGAME_FILE_MUSIC = 134812;
constexpr uint32_t UI_PREGAME_FILE_SOUND = 96693;

// The scene's models, by index.
enum : uint32_t {
    UI_SCENE_BASE = 0,
    UI_SCENE_MARKER = 1,
    UI_SCENE_VARIANT_A = 2,
    UI_SCENE_VARIANT_B = 3,
    UI_SCENE_GLOW = 4,
    UI_SCENE_STAND = 5,
    UI_SCENE_SKY = 6,
    UI_SCENE_EXTRA_A = 7,
    UI_SCENE_EXTRA_B = 8,
    UI_SCENE_MODELS = 9,
};
extern const uint32_t kUiSceneModelFiles[UI_SCENE_MODELS];

// One character of the account's list (no model: an empty slot).
struct UiPregameCharacter {
    CUiChModel* model;
    char16_t name[20];
};
// A character whose item files were not all in the archive yet.
struct UiPregamePending {
    uint32_t entry;
    uint32_t count;
    UiChSummaryComponent items[UI_CH_SUMMARY_MAX_COMPONENTS];
};
// The link location of a character model where the hover marker goes.
constexpr uint32_t UI_PREGAME_MARKER_LINK = 39456;
// The priority of the character item files' requests.
constexpr uint32_t UI_PREGAME_ITEM_REQUEST = 16;

struct UiPregameState {
    FrameId frame = 0;
    // The scene.
    HHandle models[UI_SCENE_MODELS] = {};
    HHandle light = nullptr;
    HHandle zone = nullptr;
    HHandle zoneLights[2] = {};
    Vector3 anchor{0, 0, 0};
    Vector3 stand{0, 0, 0};
    Array<HHandle> mainList{ArrayStep{64}};
    Array<HHandle> glowList{ArrayStep{64}};
    Array<HHandle> extraList{ArrayStep{21}};
    uint32_t glowOn = 0;
    float windTime = 0;
    float size[3] = {70, 70, 70};
    UiPregameCamera camera{};
    // The account's characters.
    Array<UiPregameCharacter> characters;
    Array<UiPregamePending> pending;
    // The screens.
    uint32_t hovered = 0xFFFFFFFFu;
    uint32_t selected = 0xFFFFFFFFu;
    uint32_t rememberedHovered = 0xFFFFFFFFu;
    uint32_t newCharacter = 0xFFFFFFFFu;
};

uint32_t UiPregameProc(FrameMsg* msg, FrWord w, FrWord l);
// The live pregame frame's state (null when none).
UiPregameState* UiPregameGet();

// The character list. A record (the character list's entry) with a model
// object adds that character; without either an empty slot is added.
void UiPregameAddCharacter(UiPregameState* s, const GcCharInfo* record, CUiChModel* model);
// Equips the summary's items when their files are in the archive; else the
// chapter's default look until they arrive (tested once a second).
void UiPregameLoadEquipment(UiPregameState* s, uint32_t index, const UiChSummary* summary);
// Hovers index (or 0xFFFFFFFF); tell: class message 66 with the name to
// character selection.
void UiPregameSetHovered(UiPregameState* s, uint32_t index, uint32_t tell);
void UiPregameBeginNewCharacter(UiPregameState* s, uint32_t index);
// Empties the list, releasing every model and pending record.
void UiPregameClearCharacters(UiPregameState* s);
// The character the camera frames: the hovered one, else the selected one (null when none).
CUiChModel* UiPregameCountedModel(const UiPregameState* s);

// The scene (UiPregameScene.cpp).
// Stands a character model at the anchor, facing the stand point.
void UiPregamePlaceCharacter(UiPregameState* s, CUiChModel* model);
// Moves the hover marker to the character model's marker link location.
void UiPregamePlaceCharacterMarker(UiPregameState* s, CUiChModel* model);
void UiPregameSceneCreate(UiPregameState* s);
void UiPregameSceneDestroy(UiPregameState* s);
void UiPregameSceneUpdate(UiPregameState* s, float dt);
void UiPregameSceneRender(UiPregameState* s, float dt);
// Sets the scene's fog on the device.
void UiPregameSceneFog();
// The character model's size record {current height, height at the
// shortest and at the tallest body}; {70, 70, 70} while it has no size.
void UiPregameReadSize(CUiChModel* model, float size[3]);
// The screen heights (-1 to 1) of the selected character's shortest and
// tallest body, the smaller first; {0, 0} without one or without a size.
void UiPregameCharacterScreenRange(UiPregameState* s, float out[2]);
void UiPregameSetCameraMode(UiPregameState* s, uint32_t mode);
void UiPregameRetarget(UiPregameState* s, uint32_t snap);
// Camera input (mouse down, delta and wheel records).
void UiPregameSceneMouse(UiPregameState* s, uint32_t msgId, const FrameMouseMsg* m);
// The scene's fog colour (0xAARRGGBB) and link location of the anchor.
constexpr uint32_t UI_PREGAME_FOG_COLOUR = 0xFF231511u;
constexpr uint32_t UI_PREGAME_ANCHOR_LINK = 36543;
