#pragma once
// Single precision of the x87 unit for a command buffer or a window message,
// as the Direct3D back ends run them; nothing on other processors.
// Windows only.

#include <float.h>

class CGrDxPrecision {
public:
    CGrDxPrecision() {
#if defined(__i386__)
        m_saved = _controlfp(0, 0) & _MCW_PC;
        _controlfp(_PC_24, _MCW_PC);
#endif
    }
    ~CGrDxPrecision() {
#if defined(__i386__)
        _controlfp(m_saved, _MCW_PC);
#endif
    }
    CGrDxPrecision(const CGrDxPrecision&) = delete;
    CGrDxPrecision& operator=(const CGrDxPrecision&) = delete;

private:
    unsigned int m_saved = 0;
};
