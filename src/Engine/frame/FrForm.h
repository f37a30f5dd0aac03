#pragma once
// Forms: named layout descriptions. A form has a default size and, for each
// named child (or child id), a position, a size, anchors and a minimum size.
// A window creates its children by name and applies a form by name; the
// rectangle part then asks here where each child goes and how large it is.
//
// Form coordinates are whole units from the container's top-left corner with
// y growing downward; FrRect turns them into frame coordinates (y upward)
// where the form meets the frame.
//
// Form file: a profile whose sections are forms; "DefSize" = width, height;
// every other key names a control: x, y, width, height, anchor letters (B, L,
// R, S, T in either case), minimum width, minimum height. The file is outside
// input: values that do not fit are logged and the control is skipped.

#include <cstdint>

#include "Base/rtl/Profile.h"
#include "Engine/frame/FrFrame.h"

// Anchor flags of a form control.
enum : uint32_t {
    FR_FORM_BOTTOM = 1,
    FR_FORM_LEFT = 2,
    FR_FORM_RIGHT = 4,
    FR_FORM_TOP = 8,
    FR_FORM_SCREEN = 16,
    FR_FORM_BY_CHILD_ID = 0x80000000u,
};

// One control of a form defined by code.
struct FrFormDefinition {
    uint32_t childId;
    uint32_t x;  // taken as signed 16-bit
    uint32_t y;  // taken as signed 16-bit
    uint32_t width;
    uint32_t height;
    uint32_t anchors;
    uint32_t minWidth;
    uint32_t minHeight;
};

// Archive file id of the client's form file.
constexpr uint32_t FR_FORM_FILE_ID = 0x17851;

void FrLoadFormFile(const char16_t* fileName);
// Defines the form unless one of that name exists, then applies it to frame (0 = root).
void FrDefineForm(FrameId frame, const char16_t* formName, uint32_t defWidth, uint32_t defHeight,
                  uint32_t count, const FrFormDefinition* defs);
// Applies a form to frame (0 = root); a name without a form does nothing.
void FrSetForm(FrameId frame, const char16_t* formName);

// ---- For the other modules of the frame system ----------------------------------

// Loads every form of a parsed profile.
void FrFormLoadProfile(HProfile profile);
// Default size of the form applied to the frame ({0, 0} without one).
void FrFormGetDesignSize(FrameId frame, uint32_t* width, uint32_t* height);
// Minimum size of the frame's control ({0, 0} without one).
void FrFormGetMinSize(FrameId frame, uint32_t* width, uint32_t* height);
// Size of the frame's control in a container ({0, 0} without one); the
// screen size replaces the container for controls with S.
void FrFormGetSize(FrameId frame, uint32_t containerW, uint32_t containerH, uint32_t screenW,
                   uint32_t screenH, uint32_t* width, uint32_t* height);
// Position of the frame's top-left corner relative to the container's
// top-left, y downward; parentLeft and parentTop give the container's
// top-left on the screen (y downward) for controls with S. Returns 0 and
// (0, 0) when the frame has no control.
uint32_t FrFormGetPosition(FrameId frame, int32_t containerW, int32_t containerH, int32_t screenW,
                           int32_t screenH, int32_t parentLeft, int32_t parentTop, int32_t ownW,
                           int32_t ownH, int32_t* x, int32_t* y);
// Drops every form and control (frame system stop).
void FrFormShutdown();
