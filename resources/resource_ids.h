/* Resource ids shared by the program's C++ code and its resource scripts. */
#ifndef QVX_RESOURCE_IDS_H
#define QVX_RESOURCE_IDS_H

/* The lowest icon id becomes the executable's icon in Explorer. */
#define IDI_APP     1
/* The tray control's stored picture (day 31) and its picture-box face. */
#define IDI_TRAY31  101
#define IDI_IMAGE1  102

#endif
