// The crash reporter of the host build: the report needs the Windows
// binding (exception filter, context, minidump, dialog), so the least form
// of the assertion entry stays in charge.

#include "client/core/EdError.h"

void EdErrorInstall() {}
