#pragma once
// The graphics engine's shutdown at the end of a test that ran the program's
// start-up or its frame drawing: every engine table emptied, then the back
// ends let go, so the next test starts from a bare engine.

#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"

inline void ZvTestShutdownGraphics() {
    GrModelShutdown();
    GrMatInternShutdown();
    GrTransShutdown();
    GrDevShutdown();
    GrTex2dShutdown();
    GrPerfShutdown();
    GrIdShutdown();
    GrSetBackEnds(nullptr);
}
