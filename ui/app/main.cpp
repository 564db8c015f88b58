#include "link/comms/dll_load.h"
#include "link/comms/msg_only_wnd.h"
#include "link/events/timer.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/port_watch.h"
#include "platform/qt/qt_ui_thread.h"
#include "platform/settings_store.h"
#include "ui/app/keelsight_app.h"
#include "ui/common/prompts.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <thread>

int main(int argc, char* argv[])
{
    // The font system reads its configuration (some milliseconds) while the window system is set
    // up: the first text the main window measures would otherwise wait for it. Any thread may be
    // the first to use the font system; the set-up is done once.
    std::jthread fontSetUp([] { FcInit(); });
    CDllLoadZComms& library = LoadZCommsLibrary();
    QApplication application(argc, argv);
    platform::QtUiThread uiThread;
    platform::ScopedUiThread installedThread(uiThread);
    platform::QtSettingsStore settings;
    platform::ScopedSettingsStore installedSettings(settings);
    ui::QtPrompts prompts;
    int result = 0;
    {
        platform::PollingPortWatch portWatch;
        CKeelsightApp app({prompts, &library, {}, &portWatch});
        RegisteredCallbackMessages();
        TimerRegistry::Instance();
        if (!app.InitInstance())
            return 1;
        result = QApplication::exec();
        app.ExitInstance();
    }
    return result;
}
