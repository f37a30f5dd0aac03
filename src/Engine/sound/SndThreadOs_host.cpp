// Host stand-in of the decode thread's OS side: the standard library.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Engine/sound/SndThreadOs.h"

namespace {

struct OsState {
    std::mutex lock;
    std::condition_variable cv;
    bool signalled = false;
    bool exists = false;
    std::thread thread;
};

// Lives past static destruction: a thread still running at exit is not
// joined there.
OsState& State() {
    static OsState* s = new OsState;
    return *s;
}

}  // namespace

bool SndOsEventCreate() {
    std::lock_guard<std::mutex> g(State().lock);
    State().signalled = false;
    State().exists = true;
    return true;
}

void SndOsEventSet() {
    OsState& s = State();
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.signalled = true;
    }
    s.cv.notify_one();
}

void SndOsEventWait(uint32_t timeoutMs) {
    OsState& s = State();
    std::unique_lock<std::mutex> g(s.lock);
    if (timeoutMs == SND_WAIT_INFINITE)
        s.cv.wait(g, [&] { return s.signalled; });
    else
        s.cv.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return s.signalled; });
    s.signalled = false;
}

void SndOsEventClose() {
    std::lock_guard<std::mutex> g(State().lock);
    State().exists = false;
}

bool SndOsThreadStart(void (*body)()) {
    State().thread = std::thread(body);
    return true;
}

void SndOsThreadJoin() {
    if (State().thread.joinable()) State().thread.join();
}

bool SndOsThreadExists() { return State().thread.joinable(); }

void SndOsThreadEnter() {}
void SndOsThreadLeave() {}
int32_t SndOsThreadPriority() { return 1; }
bool SndOsThreadComReady() { return true; }

// Host builds count as a machine with plenty of memory.
uint32_t SndOsPhysicalMemoryMb() { return 1024; }
