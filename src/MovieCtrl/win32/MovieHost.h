#pragma once
// Door of the movie engine's Windows host: the player-control interface the movie control uses,
// the id of the movie to load, and the host's private window messages.
#include <windows.h>

#include "MovieCtrl/win32/IPlayerControl.h"

// Low 16 bits: the id of the MOVIERESOURCE resource that the next open loads.
extern int MovieResourceId;

// Posted by the host to the control window for work that must not run inside a player call.
// wParam kMovieDeferQuit: a movie asked to quit (the control destroys its window);
// wParam kMovieDeferLoad: loads were put off (the control calls RunDeferred).
const UINT WM_MOVIE_DEFERRED = WM_APP + 0x3D1;
const WPARAM kMovieDeferQuit = 1;
const WPARAM kMovieDeferLoad = 2;

// The palette the control realizes on palette messages: the system's reserved colours at both
// ends, a 6 x 6 x 6 colour cube and greys between. The caller deletes it; null when none can be made.
HPALETTE CreateIdentityPalette();
