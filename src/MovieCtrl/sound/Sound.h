#pragma once
// The movie engine's sound: decompressors, the mixer and its channels, and the offline mixer for
// native tools and tests. The door of this folder.
#include "MovieCtrl/sound/SMovieSound.h"
#include "MovieCtrl/sound/SOfflineSound.h"
#include "MovieCtrl/sound/SSound.h"
#include "MovieCtrl/sound/SSoundChannel.h"
#include "MovieCtrl/sound/SSoundDecoder.h"
#include "MovieCtrl/sound/SSoundMixer.h"
