/*
 * Defines the shared plug-in state word and its plain, unlocked read.
 */
#include "Engine/sound/MusicPlugin.h"

uint32_t MusicPluginState = MUSIC_PLUGIN_NONE;

uint32_t MusicPluginGetState() { return MusicPluginState; }
