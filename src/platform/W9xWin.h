#pragma once
// What the Windows binding's files share among themselves.

#include <cstdint>

#include "platform/ExeApi.h"

class ExeTaskObject;
class ExeTaskQueue;

// Worker pool (W9xThread).
uint32_t W9xPostTask(ExeTaskObject* object, void* request);
ExeTaskQueue& W9xTasks();
void W9xFillThreadSlots(ExeApi* api);
// Files (W9xFile).
void W9xFillFileSlots(ExeApi* api);
// Sockets (W9xSocket).
void W9xFillSocketSlots(ExeApi* api);
void W9xSocketStopThread();
