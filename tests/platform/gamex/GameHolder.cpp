// A small library that carries a game definition resource, for registering
// with the Game Explorer in the tests.

extern "C" __declspec(dllexport) int GameHolderVersion() { return 1; }
