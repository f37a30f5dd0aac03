#pragma once
// Lets files by id open ordinary paths and archive files through ExeFile.

// Installs the disk provider of the File module (once, at process start).
void FileProviderInstall();
