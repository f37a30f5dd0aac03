#pragma once
// The checking wrappers of the platform function table are declared in
// ExeApi.h; their checks are ASSERTMSG with the expression as the message.

#include "platform/ExeApi.h"
