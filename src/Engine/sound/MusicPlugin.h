#pragma once
// The music plug-in's state, as the sound layer's plug-in loader last set
// it: 0 no plug-in, 1 its folder was found but it is not loaded, 2 loaded
// and initialised, 3 playing a stream.

#include <cstdint>

enum : uint32_t {
    MUSIC_PLUGIN_NONE = 0,
    MUSIC_PLUGIN_FOUND = 1,
    MUSIC_PLUGIN_LOADED = 2,
    MUSIC_PLUGIN_PLAYING = 3,
};

// The state word; the plug-in loader writes it.
extern uint32_t MusicPluginState;

// Reads the state word; changes nothing.
uint32_t MusicPluginGetState();
