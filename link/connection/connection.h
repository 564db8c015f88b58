// The link objects of one connection, wired as the connection document wires them: the
// message-only window, the device, the bus model, the wrapper, the NMEA 2000 and NMEA 0183 stores
// and the controller. The document owns one and keeps references to its members under the same
// names; the tests and benchmarks build the very same object.
//
// Construction, in this order: the members as listed below (the controller last, then its three
// pointers to the device, the bus model and the wrapper); both stores emptied and the posted
// records discarded; the device's command delegates bound to the wrapper (BindDeviceCommands);
// the NMEA 2000 store connected to DecodeEvents::N2KRx and the NMEA 0183 store to
// DecodeEvents::N183Rx, after the device object; the wrapper's port set to 0. The library's
// callbacks are registered separately (RegisterCallbacks), as a new document does.
//
// Destruction: first the library's callbacks cleared (a barrier: none runs afterwards), so that no
// callback reaches a member, the wrapper included, that is going; then both stores emptied and the
// posted records discarded, the stores disconnected from the raw events, then the members in
// reverse order. The wrapper ends the library's handle before the window goes. A failure of the
// library's connection log that the wrapper's close or the handle's end meets here is told to no
// one: an owner that must hear it closes the port and stops the log first, and takes what they
// met (TakeLogFailure), as the connection document does when it closes.
//
// User-interface thread only, except the callbacks' use of CallbackWrapper and CallbackWindow.
#pragma once

#include "link/commands/controller.h"
#include "link/comms/decode_events.h"
#include "link/comms/msg_only_wnd.h"
#include "link/comms/zcomms_wrapper.h"
#include "link/events/events.h"
#include "link/model/bus.h"
#include "link/model/device.h"
#include "link/model/stock.h"
#include "platform/ui_thread.h"

#include <memory>

class CConnection final : public CMsgOnlyWndOwner {
public:
    // thread: the user-interface thread the window receives on; it must also be the current
    // user-interface thread, on which the controller's timers tick. loader: the loaded
    // communications library the wrapper's handle is created in.
    CConnection(platform::UiThread& thread, const CDllLoadZComms* loader);
    // The same connection over a wrapper of the caller's making, which it takes over: a stand-in
    // for the library in tests. The wrapper is built before the window here, which nothing notices
    // as long as no callback is registered with it.
    CConnection(platform::UiThread& thread, std::unique_ptr<CZCommsWrapper> wrapper);
    ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    // What creating the wrapper's handle gave: 0, or the negative code of a connection that cannot
    // use the library (ERR_DLL_NOT_LOADED when it is not loaded).
    int CreateResult() const { return m_createResult; }

    // Registers the library's two receive callbacks and its 21 reply callbacks with this connection
    // as their context. Every registration is tried; 0 exactly when all of them succeeded. Then the
    // connection log's failure callback, whose code reaches ErrorPosted; a library without it
    // leaves the connection as usable.
    int RegisterCallbacks();

    // Empties the NMEA 2000 store, then the NMEA 0183 store, then discards the posted records.
    void ClearContents();

    // Closes the port through the wrapper, then discards the posted records, the rest of a batch
    // being handled included (errors stay queued). The wrapper's close is a barrier: once it has
    // returned no callback runs, so nothing the closed port received reaches the device afterwards.
    // Returns the close's result.
    int ClosePort();

    // Any thread. Messages received from the gateway that were lost before they reached the device
    // because the user-interface thread had fallen too far behind.
    uint64_t LostMessages() const { return m_msgWnd.LostMessages(); }

    // Fired with an error code the library's callbacks could not read past (posted to the window),
    // and with ERR_COMMS_LOG_FILE_ERROR when a write of the library's connection log failed and
    // nothing took that failure before (TakeLogFailure).
    TEvent1<int, CError> ErrorPosted;
    // True once for the connection-log failures the library told of since the last take, or
    // since ErrorPosted told them: a caller that closed the port or stopped the log takes here
    // what that call met, at once, as the window that hears the post may be about to go.
    bool TakeLogFailure() { return m_msgWnd.TakeLogFailure(); }

    CZCommsWrapper& CallbackWrapper() override { return m_wrapper; }
    CMsgOnlyWnd& CallbackWindow() override { return m_msgWnd; }
    DecodeEvents& DecodeTargets() override { return m_device.m_decodeEvents; }
    void OnError(CError error) override { ErrorPosted.Fire(std::move(error)); }

    CMsgOnlyWnd m_msgWnd;
    CDevice m_device;
    CBus m_bus;

private:
    CConnection(platform::UiThread& thread, const CDllLoadZComms* loader, std::unique_ptr<CZCommsWrapper> wrapper);

    // Here so that the wrapper is built and destroyed in its place among the members.
    std::unique_ptr<CZCommsWrapper> m_ownedWrapper;

public:
    CZCommsWrapper& m_wrapper;
    N2KStock m_n2kStock;
    N183Stock m_n183Stock;
    CController m_controller;

private:
    int m_createResult = 0;
    ScopedConnections m_storeConnections;
};
