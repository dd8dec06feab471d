#pragma once
// Door of shape building: shape records parsed into edges and fills, morphs, object walks and the
// line stroker.
#include "MovieCtrl/swf/Swf.h"
#include "MovieCtrl/shape/SEdgeSink.h"
#include "MovieCtrl/shape/SStroker.h"
#include "MovieCtrl/shape/SShapeParser.h"
