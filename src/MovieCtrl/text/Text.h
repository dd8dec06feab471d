#pragma once
// Door of text: the built-in device-font movie.
#include "MovieCtrl/text/SFontMovie.h"
