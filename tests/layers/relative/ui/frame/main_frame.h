// The main frame.
#include "ui/views/conn_view.h"
