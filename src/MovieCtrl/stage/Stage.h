#pragma once
// Door of the stage: the display list of placed objects, buttons, damage and drawing.
#include "MovieCtrl/shape/Shape.h"
#include "MovieCtrl/stage/SPlacedObject.h"
#include "MovieCtrl/stage/SStage.h"
