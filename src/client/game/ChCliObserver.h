#pragma once
// The observer module of the character client: the agents featured while
// observing a match, published to the interface as event 0x1000010b
// {count, address of the agent ids}.

#include <cstdint>

enum : uint32_t { CH_EVENT_OBSERVER_FEATURED = 0x1000010b };
constexpr uint32_t CH_OBSERVER_FEATURED_MAX = 64;

// The agents the server features; more than the bound is logged and ignored.
void ChCliObserverSetFeatured(uint32_t count, const uint32_t* agentIds);
// Rebuilds the list (the featured agents still in the agent world, in the
// server's order) and broadcasts it.
void ChCliObserverUpdate();
void ChCliObserverShutdown();
