#include "platform/OsPath.h"

uint32_t OsPathCreateResult(uint32_t error, bool isDirectory, uint32_t flags) {
    constexpr uint32_t kAccessDenied = 5;
    constexpr uint32_t kAlreadyExists = 183;
    const bool win32 = (flags & PATH_DIR_WIN32_ERROR) != 0;
    if (error == 0) return PATH_CREATE_OK;
    if (error == kAlreadyExists || error == 80 /* file exists */) {
        if (isDirectory) {
            if (!(flags & PATH_DIR_REPORT_EXISTS)) return PATH_CREATE_OK;
            return win32 ? kAlreadyExists : PATH_CREATE_EXISTS;
        }
        return win32 ? error : PATH_CREATE_FILE_IN_WAY;
    }
    if (win32) return error;
    return error == kAccessDenied ? PATH_CREATE_ACCESS_DENIED : PATH_CREATE_FAILED;
}
