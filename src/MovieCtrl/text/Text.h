#pragma once
// Door of text: the built-in device-font movie and the edit text fields.
#include "MovieCtrl/text/SEditText.h"
#include "MovieCtrl/text/SFontMovie.h"
#include "MovieCtrl/text/STextFields.h"
