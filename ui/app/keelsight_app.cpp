#include "ui/app/keelsight_app.h"

#include "platform/documents_folder.h"
#include "ui/app/about_dlg.h"
#include "ui/common/app_icons.h"
#include "ui/common/caption.h"
#include "ui/common/prompts.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/session/session.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

CKeelsightApp::CKeelsightApp(Services services)
    : m_portList(m_logDirectory, services.serialRoots), m_libN2K(VexLib::GetLibN2K()), m_services(services)
{
}

CKeelsightApp::~CKeelsightApp()
{
    ExitInstance();
}

bool CKeelsightApp::InitInstance()
{
    m_fileVersion.LoadFromModule(nullptr);
    m_desiredOperatingMode = OPERATING_MODE_TRANSFER_RECEIVE_ALL;
    m_mainFrame = std::make_unique<CMainFrame>(*this);
    // The main window carries the program's icon, as its dialogs and message boxes do. The window
    // system's window is made first, so that the icon, every picture up to 256 pixels, goes to it
    // once: a window made with the icon already set is given it twice.
    m_mainFrame->winId();
    QApplication::setWindowIcon(ui::MainWindowIcon());
    if (m_mainFrame->OnCreate() != 0) {
        m_mainFrame.reset();
        return false;
    }
    if (!LoadSession()) {
        OnFileNewConnection();
        if (!m_connFrames.empty())
            m_connFrames.front()->showMaximized();
    }
    m_mainFrame->show();
    return true;
}

bool CKeelsightApp::SaveSession()
{
    return ui::session::SaveSession(*this);
}

bool CKeelsightApp::LoadSession()
{
    return ui::session::LoadSession(*this);
}

int CKeelsightApp::ExitInstance()
{
    m_mainFrame.reset();
    return 0;
}

void CKeelsightApp::OnMainFrameClose()
{
    ui::session::OnMainFrameClose(*this);
}

void CKeelsightApp::RestoreDesiredOperatingMode(int32_t mode)
{
    m_desiredOperatingMode = mode == OPERATING_MODE_TRANSFER_NORMAL ? OPERATING_MODE_TRANSFER_NORMAL
                                                                    : OPERATING_MODE_TRANSFER_RECEIVE_ALL;
}

QString CKeelsightApp::ConnectionFailureCause() const
{
    const CDllLoadZComms* library = m_services.library;
    if (library == nullptr || library->State() != 0)
        return QStringLiteral("The communications library %1 could not be loaded, so no connection can be opened.")
            .arg(QString::fromLatin1(kZCommsLibraryName));
    return QStringLiteral("The communications library %1 refused the connection's callbacks, so no connection "
                          "can be opened.")
        .arg(QString::fromLatin1(kZCommsLibraryName));
}

CNMEAConnFrame* CKeelsightApp::OpenConnection(const QString& title)
{
    std::unique_ptr<CNMEAConnDoc> document = CNMEAConnDoc::Create(*this, m_services.library);
    if (!document) {
        Prompts().Message(ConnectionFailureCause(), ui::ProgramCaption());
        return nullptr;
    }
    document->SetTitle(title);
    auto* frame = new CNMEAConnFrame(*this, std::move(document));
    if (m_mainFrame)
        m_mainFrame->AddConnectionFrame(frame);
    return frame;
}

CNMEAConnFrame* CKeelsightApp::OnFileNewConnection()
{
    return OpenConnection(QStringLiteral("NMEA Connection"));
}

void CKeelsightApp::OnFileOpen()
{
    // Only the name is taken: the connection keeps no path, so a later Save asks for its own file.
    const std::optional<QString> chosen = Prompts().ChooseFileToOpen(QString(), QString());
    if (!chosen || chosen->isEmpty())
        return;
    OpenConnection(QFileInfo(*chosen).fileName());
}

void CKeelsightApp::OnAppExit()
{
    if (m_mainFrame)
        m_mainFrame->close();
}

void CKeelsightApp::OnAppAbout()
{
    CAboutDlg about(QString::fromStdString(m_fileVersion.GetFileVersion()), m_mainFrame.get());
    about.exec();
}

void CKeelsightApp::OnChooseLogDirectory()
{
    // With no documents folder to start from, the chooser still opens, at the root rather than the
    // working folder, so that a log folder can be chosen all the same.
    const bool known = platform::DefaultToDocumentsFolder(m_logDirectory);
    const std::optional<QString> chosen =
        Prompts().ChooseFolder(known ? QFile::decodeName(m_logDirectory.c_str()) : QStringLiteral("/"));
    if (chosen && !chosen->isEmpty())
        m_logDirectory = QFile::encodeName(*chosen).toStdString();
}
