/*
 * Returns the product's fixed names and build number from constants.
 */
#include "Base/rtl/Product.h"

const char16_t* ProductGetShortName() { return u"Zv"; }

const char16_t* AppGetProductName() { return u"Zarvane"; }

uint32_t ProductGetBuild() { return 36652; }
