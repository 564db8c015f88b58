// A header of the view's own folder.
#include "ui/common/text.h"
