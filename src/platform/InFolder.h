#pragma once
// The install folder: the default choice and the check that a folder can
// take the installation.

#include <cstdint>

// The folder of the registered installed program, made absolute, or the
// program's own folder when none is registered.
void InFolderGetDefault(uint32_t n, char16_t* path);
// Runs the install-folder dialog starting from path (n characters); 1 and
// the chosen, checked path when the user confirms, 0 when cancelled.
uint32_t InFolderBrowse(uint32_t n, char16_t* path);
// 1 when the folder can take the installation (path is then made absolute);
// else 0 after a message box over owner (a window handle, or null).
uint32_t InFolderCheck(void* owner, uint32_t n, char16_t* path);

// What InFolderCheck found: 0, or the system error of the first failing step
// with *message filled (n characters); too little space is error 0 with a
// message. minMegabytes: the free space needed in units of 1000000 bytes.
uint32_t InFolderCheckQuiet(uint32_t n, char16_t* path, uint64_t minMegabytes, char* message,
                            uint32_t messageSize);
