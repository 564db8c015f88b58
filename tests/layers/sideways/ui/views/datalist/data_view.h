// A view that reaches into another view's folder.
#include "ui/views/conn_view.h"
#include "ui/views/detail/detail_view.h"
