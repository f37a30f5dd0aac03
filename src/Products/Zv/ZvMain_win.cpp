// Process entry of Zv.exe.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    OutputDebugStringA("Zv: started\n");
    std::fputs("Zv: started\n", stdout);
    std::fflush(stdout);
    return 0;
}
