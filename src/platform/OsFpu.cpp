/*
 * Reads the calling thread's x87 control word and rewrites just its precision field, and only when
 * that field has changed.
 */
#include "platform/OsFpu.h"

namespace {

uint16_t pControlWord() {
    uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void pSetControlWord(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

}  // namespace

uint32_t OsFpuGetPrecision() { return pControlWord() & OS_FPU_PRECISION_MASK; }

uint32_t OsFpuRestorePrecision(uint32_t bits) {
    bits &= OS_FPU_PRECISION_MASK;
    const uint16_t word = pControlWord();
    const uint32_t previous = word & OS_FPU_PRECISION_MASK;
    if (previous == bits) return bits;
    // With word 0x027F and bits 0x300, 0x037F is loaded and 0x200 is returned.
    pSetControlWord(static_cast<uint16_t>((word & ~OS_FPU_PRECISION_MASK) | bits));
    return previous;
}
