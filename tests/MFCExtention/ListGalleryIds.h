// Resource ids of the skinned-list gallery.
#pragma once

#define IDD_LIST_GALLERY 320
#define IDC_FILES 2101
#define IDC_LICENSE 2102
#define IDC_SHORT 2103
#define IDC_FILES_TITLE 2104
#define IDC_LICENSE_TITLE 2105
