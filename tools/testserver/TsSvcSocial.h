#pragma once
// The game protocol as the loopback game peer sees it, with the chat,
// cinematic and guild requests added: the peer decodes them with this table
// of its own (see tools/README.md).

#include "TsMsgTable.h"

const TsProtocol& TsSvcSocialProtocol();
