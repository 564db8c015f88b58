// The tests' one way to a document's link objects, for a test that plays the gateway or the bus
// (sets the gateway's reported state, fires a device's or the bus model's events, fills the bus
// model or a store, drives the message-only window). Everything else goes through the document's
// own interface (ui/document/conn_doc.h).
#pragma once

#include "link/connection/connection.h"
#include "ui/document/conn_doc.h"

namespace ui_test {

struct DocLink {
    static CConnection& Of(CNMEAConnDoc& document) { return *document.m_connection; }
};

inline CConnection& Link(CNMEAConnDoc& document)
{
    return DocLink::Of(document);
}

}  // namespace ui_test
