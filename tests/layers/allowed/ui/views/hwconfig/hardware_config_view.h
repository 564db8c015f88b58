// A view that uses the views' base, the PGN lists, the document and the shared helpers.
#include "ui/common/text.h"
#include "ui/document/conn_doc.h"
#include "ui/views/conn_view.h"
#include "ui/views/hwconfig/port_settings.h"
#include "ui/views/pgnlists/pgn_pools.h"
