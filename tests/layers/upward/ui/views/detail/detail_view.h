// A view that reaches the main frame above it.
#include "ui/document/conn_doc.h"
#include "ui/frame/main_frame.h"
