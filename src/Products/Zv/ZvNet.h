#pragma once
// The server client and the download front end in the program: the start-up
// steps that start and stop the server client, the front end's services, and
// their per-frame work.

#include "Products/Zv/ZvStartup.h"
#include "client/net/DnServices.h"

// Joins the game state in the current event context and starts the server
// client on the file servers' port, with the game services' messages
// registered on the game protocol before any game connection.
void ZvNetGcApiInit(uint32_t port);
// The download front end's services from the modules this program has.
DnServices ZvNetDnServices();
// Installs the front end's services and the server client's connection sink.
void ZvNetInstall();
// Per-frame work: the front end's batch, the server client's flushes.
void ZvNetDownloadTick();
void ZvNetServerTick();
