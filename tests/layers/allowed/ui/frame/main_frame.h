// The frame uses the views and, through them, the shared helpers.
#include "ui/common/prompts.h"
#include "ui/views/conn_view.h"
