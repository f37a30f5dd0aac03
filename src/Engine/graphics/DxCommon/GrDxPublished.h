#pragma once
// Checks the published Direct3D values that the shared layer declares
// (adapter scan, present, render target, texture surfaces and draw states) against the Direct3D
// header of the back end that includes this one after its d3d8.h or d3d9.h: the values are the same
// in both versions.

#include "Engine/graphics/DxCommon/GrDxBind.h"
#include "Engine/graphics/DxCommon/GrDxDraw.h"
#include "Engine/graphics/DxCommon/GrDxPresent.h"
#include "Engine/graphics/DxCommon/GrDxTex.h"

static_assert(IGrDxBind::kDevTypeHal == D3DDEVTYPE_HAL && IGrDxBind::kDevTypeRef == D3DDEVTYPE_REF);
static_assert(IGrDxBind::kDevCapsHwTnl == D3DDEVCAPS_HWTRANSFORMANDLIGHT &&
              IGrDxBind::kDevCapsHwRaster == D3DDEVCAPS_HWRASTERIZATION);
static_assert(IGrDxBind::kCaps2FullscreenGamma == D3DCAPS2_FULLSCREENGAMMA);
static_assert(IGrDxBind::kFilterMinAnisotropic == D3DPTFILTERCAPS_MINFANISOTROPIC &&
              IGrDxBind::kFilterMipPoint == D3DPTFILTERCAPS_MIPFPOINT &&
              IGrDxBind::kFilterMipLinear == D3DPTFILTERCAPS_MIPFLINEAR);
static_assert(IGrDxBind::kTexPow2 == D3DPTEXTURECAPS_POW2 &&
              IGrDxBind::kTexNonPow2Conditional == D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
static_assert(IGrDxBind::kPs11 == D3DPS_VERSION(1, 1) && IGrDxBind::kVs11 == D3DVS_VERSION(1, 1));
static_assert(IGrDxPresent::kErrDeviceLost == D3DERR_DEVICELOST &&
              IGrDxPresent::kErrDriverInternal == D3DERR_DRIVERINTERNALERROR &&
              IGrDxPresent::kErrOutOfVideoMemory == D3DERR_OUTOFVIDEOMEMORY);
static_assert(IGrDxTex::kErrDeviceLost == D3DERR_DEVICELOST &&
              IGrDxTex::kErrDriverInternal == D3DERR_DRIVERINTERNALERROR &&
              IGrDxTex::kErrNotAvailable == D3DERR_NOTAVAILABLE);
static_assert(IGrDxDraw::kRsFogEnable == D3DRS_FOGENABLE &&
              IGrDxDraw::kRsMultisampleAntialias == D3DRS_MULTISAMPLEANTIALIAS);
