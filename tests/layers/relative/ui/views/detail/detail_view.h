// A view that reaches the main frame above it by a path from its own folder.
#include "detail_tree.h"
#include "../../frame/main_frame.h"
