// The skinned control classes: one door for the dialogs that use them.
#pragma once

#include "MFCExtention/BitmapDialog.h"
#include "MFCExtention/BitmapProgress.h"
#include "MFCExtention/DibImage.h"
#include "MFCExtention/EditTrans.h"
#include "MFCExtention/IconMenu.h"
#include "MFCExtention/ImageButton.h"
#include "MFCExtention/Label.h"
#include "MFCExtention/MemDC.h"
#include "MFCExtention/RegionData.h"
#include "MFCExtention/ShadeButton.h"
#include "MFCExtention/TextProgressCtrl.h"
#include "MFCExtention/browsefolder.h"
#include "MFCExtention/imagelistctrl.h"
