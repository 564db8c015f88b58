// What a connection's views show in step: the message in Details and the node in Properties. The
// data view and the network view set it; the Details and Properties views follow its events, so no
// view knows another. Owned by the document. User-interface thread only.
#pragma once

#include "link/events/events.h"
#include "zcomms_messages.h"

#include <cstdint>
#include <functional>

class CConnSelection {
public:
    // What the following views answer when asked: each fills in its own part, and a part left
    // empty means that view is not there.
    struct Followers {
        // The Details view.
        std::function<void()> raiseDetails;
        // Brings the first tab of the Details view's column to the front.
        std::function<void()> showDetailsColumnFirst;
        bool detailsInFront = false;
        // The N2K store's entry Details shows, or -1.
        int detailsN2KEntry = -1;
        // The Properties view.
        std::function<void()> raiseNode;
        bool nodeShown = false;
        uint8_t nodeAddress = 0;
    };

    void ShowN2KMessage(const N2KMsg_s& message, int entry) { N2KMessageShown.Fire(message, entry); }
    void ShowN183Message(const N183Msg_s& message, int entry) { N183MessageShown.Fire(message, entry); }
    // No message shown.
    void ClearMessage() { MessageCleared.Fire(); }
    void ShowNode(uint8_t address) { NodeShown.Fire(address); }
    Followers Ask()
    {
        Followers answer;
        Asked.Fire(answer);
        return answer;
    }

    TEvent2<int, const N2KMsg_s&, int> N2KMessageShown;
    TEvent2<int, const N183Msg_s&, int> N183MessageShown;
    TEvent0<int> MessageCleared;
    TEvent1<int, uint8_t> NodeShown;
    TEvent1<int, Followers&> Asked;
};
