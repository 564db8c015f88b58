// The session uses its codec, from the repository root and beside it, and Qt.
#include "ui/session/codec/session_blob.h"
#include "codec/placement_fit.h"
#include <QString>
