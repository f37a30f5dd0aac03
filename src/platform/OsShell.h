#pragma once
// File permissions and the media-centre shell. Windows builds only.

#include <cstdint>

// Opens a file written for the whole machine (the patch copy, installed and
// downloaded files) to every signed-in user of the machine: read, write,
// run and delete, which another user's update needs. Changing the file's
// permissions or owner stays with the administrators and the system. Does
// nothing on Windows 95, 98 and Me. False when the permissions were not set.
bool OsFileGrantAll(const char16_t* path);

// Starts the media-centre shell when the system is a media-centre edition
// and the shell is installed.
void OsRunMediaCenter();
