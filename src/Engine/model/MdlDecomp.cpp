#include "Engine/model/MdlDecomp.h"

uint32_t MdlBloat(FileId id, uint32_t size, const void* data, MdlBloatState** state) {
    // Nothing is expanded yet: no stream is written.
    if (state) *state = nullptr;
    return 0;
}
