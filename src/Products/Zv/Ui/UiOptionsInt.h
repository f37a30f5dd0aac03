#pragma once
// What the options window's files share inside the library.

#include "Products/Zv/Ui/UiOptions.h"

