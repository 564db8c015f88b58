/*
 * Turns one stored NMEA 2000 or NMEA 0183 message into tree lines through a CDecodeTreeWriter over
 * the sink the owner supplies, and remembers which store and index those lines belong to. Show
 * starts a fresh writer for a different entry and forgets the entry when the decode fails. Refresh
 * reuses the existing writer, bracketing a decode with StartRefresh and EndRefresh, and acts only
 * on the store and index last shown. Clear drops the writer before emptying the sink.
 */
#include "ui/views/detail/detail_decode.h"

#include "protocol/n183_decode.h"
#include "protocol/n2k_decode.h"
#include "protocol/n183_sentence.h"

namespace {

bool DecodeN2K(CDecodeTreeWriter& writer, const N2KMsg_s& msg)
{
    // The view pairs the message's own length with the buffer's full capacity rather than copying
    // the data.
    const N2KMsgView_s view{msg.timeStamp, msg.pgn, msg.priority, msg.source, msg.destination,
                            msg.length,    ZCOMMS_N2K_DATA_CAPACITY, msg.data};
    return DecodeN2KToTree(writer, view);
}

// Decodes a copy cut to the longest sentence and always terminated, whatever length the
// stored record claims.
bool DecodeN183(CDecodeTreeWriter& writer, const N183Msg_s& msg)
{
    N183Msg_s stored = msg;
    N183MsgView_s storedView;
    MakeSentenceView(stored, storedView);
    N183Msg_s copy;
    CopySentence(storedView, copy);
    N183MsgView_s view;
    MakeSentenceView(copy, view);
    return DecodeN183ToTree(writer, view);
}

}  // namespace

template <class Decode>
CDetailDecode::Shown_e CDetailDecode::Show(DetailStore_e store, int index, Decode decode)
{
    // Both store and index must match. With N2K entry 3 shown, ShowN183(msg, 3) still decodes,
    // because the stores differ.
    if (index < 0 || (store == m_store && index == m_index))
        return Shown_e::Unchanged;
    // The new writer replaces the old one, so a later Refresh works on this decode's lines.
    m_writer = std::make_unique<CDecodeTreeWriter>(&m_sink);
    if (!decode(*m_writer)) {
        m_writer.reset();
        m_store = DetailStore_e::None;
        m_index = -1;
        return Shown_e::Failed;
    }
    m_store = store;
    m_index = index;
    return Shown_e::Shown;
}

template <class Decode>
bool CDetailDecode::Refresh(DetailStore_e store, int index, Decode decode)
{
    if (index < 0 || !m_writer || store != m_store || index != m_index)
        return false;
    m_writer->StartRefresh();
    decode(*m_writer);
    m_writer->EndRefresh();
    return true;
}

CDetailDecode::Shown_e CDetailDecode::ShowN2K(const N2KMsg_s& msg, int index)
{
    return Show(DetailStore_e::N2K, index, [&msg](CDecodeTreeWriter& w) { return DecodeN2K(w, msg); });
}

CDetailDecode::Shown_e CDetailDecode::ShowN183(const N183Msg_s& msg, int index)
{
    return Show(DetailStore_e::N183, index, [&msg](CDecodeTreeWriter& w) { return DecodeN183(w, msg); });
}

bool CDetailDecode::RefreshN2K(const N2KMsg_s& msg, int index)
{
    return Refresh(DetailStore_e::N2K, index, [&msg](CDecodeTreeWriter& w) { return DecodeN2K(w, msg); });
}

bool CDetailDecode::RefreshN183(const N183Msg_s& msg, int index)
{
    return Refresh(DetailStore_e::N183, index, [&msg](CDecodeTreeWriter& w) { return DecodeN183(w, msg); });
}

void CDetailDecode::Clear()
{
    // The writer goes before the items are deleted, so no writer is left tied to lines that no
    // longer exist.
    m_writer.reset();
    m_store = DetailStore_e::None;
    m_index = -1;
    m_sink.DeleteAllItems();
}
