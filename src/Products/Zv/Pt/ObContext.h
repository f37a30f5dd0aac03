#pragma once
// The observer-mode context: an empty slot among the per-game contexts,
// created, reset and destroyed with them.

struct ObContext {};

// Fatal when a context exists already.
ObContext* ObContextCreate();
void ObContextDestroy();
// Fatal without a context.
void ObContextReset();
ObContext* ObContextGet();
