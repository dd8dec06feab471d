#pragma once
// Door of the raster layer: pixmaps, output bits, pixel writers, the scan-line rasterizer with its
// edges, fills, gradients, bitmap fills and colour caches.
#include "MovieCtrl/geom/Geom.h"
#include "MovieCtrl/raster/SPixmap.h"
#include "MovieCtrl/raster/CBitBuffer.h"
#include "MovieCtrl/raster/SPixelWriter.h"
#include "MovieCtrl/raster/SGradient.h"
#include "MovieCtrl/raster/SRasterColor.h"
#include "MovieCtrl/raster/SRasterEdge.h"
#include "MovieCtrl/raster/SRunSpan.h"
#include "MovieCtrl/raster/SRaster.h"
#include "MovieCtrl/raster/SBitmapFill.h"
#include "MovieCtrl/raster/SColorCache.h"
