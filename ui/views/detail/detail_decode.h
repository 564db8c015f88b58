// What the detailed view shows, apart from its widget: one message-store entry, named by its
// store and index (so an NMEA 0183 entry never refreshes the decode of the NMEA 2000 entry with the
// same index), decoded into a tree sink and re-decoded in place for every newer message of it.
#pragma once

#include "protocol/decode_tree_writer.h"
#include "zcomms_messages.h"

#include <memory>

enum class DetailStore_e { None, N2K, N183 };

class CDetailDecode {
public:
    enum class Shown_e {
        Unchanged,  // a negative index, or the entry already shown
        Shown,      // decoded; the entry is now the one shown
        Failed,     // the decode failed: nothing is shown, its lines so far stay in the sink
    };

    explicit CDetailDecode(IDecodeTreeSink& sink) : m_sink(sink) {}

    Shown_e ShowN2K(const N2KMsg_s& msg, int index);
    Shown_e ShowN183(const N183Msg_s& msg, int index);
    // Re-decodes in place when the message is the shown entry's; true when it did.
    bool RefreshN2K(const N2KMsg_s& msg, int index);
    bool RefreshN183(const N183Msg_s& msg, int index);
    // Nothing shown, every item deleted.
    void Clear();

    DetailStore_e ShownStore() const { return m_store; }
    int ShownIndex() const { return m_index; }

private:
    template <class Decode>
    Shown_e Show(DetailStore_e store, int index, Decode decode);
    template <class Decode>
    bool Refresh(DetailStore_e store, int index, Decode decode);

    IDecodeTreeSink& m_sink;
    std::unique_ptr<CDecodeTreeWriter> m_writer;
    DetailStore_e m_store = DetailStore_e::None;
    int m_index = -1;
};
