#pragma once
// What the model tests on the real platform add to the shared Direct3D 9
// set-up: the writer's test models stored in the default archive.

#include <string>

#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "MdlTestFixture.h"

// The writer's test model written as stream 2 of the id.
inline void MdlDx9StoreModel(FileId id, const std::string& fixture) {
    GrDx9TestFileStore(id, 2, MdlFixtureBytes(fixture));
}
