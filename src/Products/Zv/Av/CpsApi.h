#pragma once
// The composite API: what the rest of the client asks of composite models.
// Today: loading the composite data at start-up and the queries of the composite data (lists,
// kinds, manifests of files).
//
//   CpsLoadData();                      // start-up, after the start file set
//   uint32_t n = 0;
//   CpsGetCompositeList(11, race, profession, &n);   // faces of sex 0
//   Array<uint32_t> files;
//   CpsAddAllToManifest(&files);        // half-resolution forms
//
// Game thread only.

#include <cstdint>

#include "Base/rtl/Array.h"

// Loads the composite data file 13290; a missing or corrupt file stops the client.
void CpsLoadData();
// Empties the composite texture cache (shutdown).
void CpsCloseAll();

const uint16_t* CpsGetCompositeList(uint32_t list, uint32_t race, uint32_t profession,
                                    uint32_t* count);
// The composite's kind; 20 for id 0 or an id beyond the table.
uint32_t CpsGetKind(uint32_t id);
// 1 for an item composite (kind 14 or more); 0 for id 0 or beyond the table.
uint32_t CpsIsItem(uint32_t id);
// 1 when the composite's kind and profession equal the arguments.
uint32_t CpsMatches(uint32_t id, uint32_t profession, uint32_t kind);
// Appends the file ids of every composite, textures as their half-resolution files.
void CpsAddAllToManifest(Array<uint32_t>* manifest);
// Appends the file ids of each listed composite in full form; ids beyond the
// table are skipped (logged).
void CpsAddItemsToManifest(uint32_t count, const uint32_t* ids, Array<uint32_t>* manifest);
