// The views' base uses the layers below the user interface, written from the repository root.
#include "link/model/device.h"
#include "zcomms_api.h"
#include <QtWidgets/QWidget>
