#pragma once
// The movie engine's door: the player (levels, streams, frame loop, control commands, view and
// paint) and the records it exchanges with its host. Hosts, tools and benchmarks include this only.
#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/STrace.h"
#include "MovieCtrl/player/SPlayerHost.h"
#include "MovieCtrl/player/SPlayerTime.h"
#include "MovieCtrl/player/SPlayer.h"
