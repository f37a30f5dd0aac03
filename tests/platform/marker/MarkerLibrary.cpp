// A library named like a system one (version.dll, dbghelp.dll) or like an
// optional one that is usually absent (fmodex.dll), and that is neither: the
// library search test plants it where it must not be loaded from.
extern "C" __declspec(dllexport) int ZvMarkerLibrary() { return 1; }
