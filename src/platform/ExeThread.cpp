// Thread records, the thread list, and the application settings.

#include "platform/ExeThread.h"

#include <new>

#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "platform/ExeApi.h"

namespace {

struct IThreadState {
    CCritSect lock;
    List<ExeThreadRec> list{LIST_OFFSET(ExeThreadRec, link)};
};

IThreadState& pState() {
    static IThreadState* state = new IThreadState;  // threads may outlive static destruction
    return *state;
}

char s_appName[256] = "The application";
uint32_t s_appFlag;
ExeDeadlockReportProc s_deadlockReport;

}  // namespace

List<ExeThreadRec>& ExeThreadList() { return pState().list; }

CCritSect& ExeThreadListLock() { return pState().lock; }

ExeThreadRec* ExeThreadRecCreate(ExeThreadProc proc, uint32_t arg, const char16_t* name) {
    auto* record =
        static_cast<ExeThreadRec*>(MemAlloc(sizeof(ExeThreadRec), MEM_FLAG_ZERO, "ExeThread", 342));
    new (&record->link) ListLink<ExeThreadRec>();
    record->proc = proc;
    record->arg = arg;
    StrCopyW(record->name, name ? name : u"", 16);
    return record;
}

void ExeThreadRecLink(ExeThreadRec* record) {
    IThreadState& st = pState();
    CCritSectLock lock(st.lock);
    st.list.InsertTail(record);
}

uint32_t ExeThreadRun(ExeThreadRec* record) {
    ExeCounterIncrement(EXE_COUNTER_THREADS_STARTED);
    ExeCounterIncrement(EXE_COUNTER_THREADS_RUNNING);
    uint32_t result = record->proc(record);
    IThreadState& st = pState();
    CCritSectLock lock(st.lock);
    st.list.Unlink(record);
    record->link.~ListLink<ExeThreadRec>();
    MemFree(record);
    ExeCounterDecrement(EXE_COUNTER_THREADS_RUNNING);
    return result;
}

void ExeSetDeadlockReportProc(ExeDeadlockReportProc proc) { s_deadlockReport = proc; }

ExeDeadlockReportProc ExeGetDeadlockReportProc() { return s_deadlockReport; }

void ExeSetAppInfo(const char* name, uint32_t flag) {
    StrCopyA(s_appName, name ? name : "", sizeof(s_appName));
    s_appFlag = flag;
}

uint32_t ExeGetAppFlag() { return s_appFlag; }

const char* ExeGetAppName() { return s_appName; }
