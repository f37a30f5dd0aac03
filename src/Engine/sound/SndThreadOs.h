#pragma once
// The operating-system side of the decode thread: a wake event (auto-reset),
// the thread itself, and what the thread does on entry and exit (COM and its
// priority on Windows). SndThreadOs_win.cpp binds Win32; the host stand-in
// uses the standard library.

#include <cstdint>

constexpr uint32_t SND_WAIT_INFINITE = 0xFFFFFFFFu;

bool SndOsEventCreate();
void SndOsEventSet();
void SndOsEventWait(uint32_t timeoutMs);
void SndOsEventClose();
bool SndOsThreadStart(void (*body)());
void SndOsThreadJoin();
bool SndOsThreadExists();
// On the decode thread: COM initialised, priority one step above normal.
void SndOsThreadEnter();
void SndOsThreadLeave();
// The decode thread's priority relative to normal, and whether COM is ready
// on it (read on the decode thread; for tests).
int32_t SndOsThreadPriority();
bool SndOsThreadComReady();

// Total physical memory in MB (the cache budget's input).
uint32_t SndOsPhysicalMemoryMb();
