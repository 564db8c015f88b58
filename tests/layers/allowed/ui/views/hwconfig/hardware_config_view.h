// A view that uses the views' base, the PGN lists (also by a path from its own folder), the document,
// the controls, the shared helpers and Qt.
#include "ui/common/text.h"
#include "ui/document/conn_doc.h"
#include "ui/views/conn_view.h"
#include "ui/views/hwconfig/port_settings.h"
#include "ui/views/pgnlists/pgn_pools.h"
#include "../pgnlists/pgn_pools.h"
#include <ui/controls/led.h>
#include <QWidget>
