// The game clients' one broadcast route into the program.
#include "client/game/GameBroadcast.h"

namespace {

GameBroadcastProc& pProc() {
    static GameBroadcastProc proc = nullptr;
    return proc;
}

}  // namespace

void GameSetBroadcast(GameBroadcastProc proc) { pProc() = proc; }

GameBroadcastProc GameGetBroadcast() { return pProc(); }

void GameBroadcast(uint32_t code, uintptr_t word0, uintptr_t word1) {
    if (GameBroadcastProc proc = pProc()) proc(code, word0, word1);
}
