#pragma once
// Door of the geometry layer: fixed-point numbers, points, rectangles, matrices, curves, colour
// types, morph interpolation, chunk pools, assertions and traces.
#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/STrace.h"
#include "MovieCtrl/geom/SFixed.h"
#include "MovieCtrl/geom/SPoint.h"
#include "MovieCtrl/geom/SRect.h"
#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/geom/SCurve.h"
#include "MovieCtrl/geom/SRGBA16.h"
#include "MovieCtrl/geom/SColorTransform.h"
#include "MovieCtrl/geom/SColorInfo.h"
#include "MovieCtrl/geom/SInterpolate.h"
#include "MovieCtrl/geom/SChunkAlloc.h"
