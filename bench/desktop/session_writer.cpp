// Writes the session with which Keelsight starts with one connection on a port, as a user who saved
// it at the last close would have it: the settings file of the program (its [Session] section, the
// version of this build and the blob), so that measure.py can start the program with its port open.
//   keelsight-bench-session SETTINGS_FILE PORT [BAUD]
#include "platform/qt/qt_settings_store.h"
#include "protocol/file_version.h"
#include "ui/session/codec/session_blob.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE PORT [BAUD]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    VexLib::FileVersion version;
    version.LoadFromModule(nullptr);

    ui::session::ConnFrameSession frame;
    frame.placement.showCmd = ui::session::WindowPlacement::kShowMaximized;
    frame.placement.right = 800;
    frame.placement.bottom = 500;
    frame.port = std::atoi(argv[2]);
    frame.baud = argc > 3 ? std::atoi(argv[3]) : 115200;
    frame.portBaud = frame.baud;
    frame.n2kColumns = true;
    // The split a new connection's window takes (three fifths of its width to the message list), so
    // that the list and the Details both show, as they do for a user who saved the window unchanged.
    frame.splitLeft = 600;
    ui::session::Session session;
    session.mainPlacement.right = 1024;
    session.mainPlacement.bottom = 700;
    session.frames.push_back(frame);

    platform::QtSettingsStore store(QString::fromLocal8Bit(argv[1]));
    const std::vector<uint8_t> blob = ui::session::EncodeSession(session);
    if (!store.WriteString("Session", "Version", version.GetFileVersion()) ||
        !store.WriteBinary("Session", "Data", blob)) {
        std::fprintf(stderr, "the session could not be written: %s\n", store.LastFailure().c_str());
        return 1;
    }
    return 0;
}
