#pragma once
// Door of movie intake: the bit reader, the timeline that reads a movie's header and tags, the
// character dictionary and JPEG decoding.
#include "MovieCtrl/raster/Raster.h"
#include "MovieCtrl/swf/SBitReader.h"
#include "MovieCtrl/swf/STagCode.h"
#include "MovieCtrl/swf/SRecordReader.h"
#include "MovieCtrl/swf/STagListener.h"
#include "MovieCtrl/swf/CJpegDecoder.h"
#include "MovieCtrl/swf/SCharDef.h"
#include "MovieCtrl/swf/STimeline.h"
