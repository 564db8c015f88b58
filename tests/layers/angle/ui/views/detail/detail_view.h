// A view that reaches the main frame above it through the include path.
#include <ui/document/conn_doc.h>
#include <ui/frame/main_frame.h>
