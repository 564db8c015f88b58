/*
 * Loads the communications library with dlopen and resolves each entry point by name with dlsym
 * into the export and extension tables. A bare file name is tried in each folder from
 * LibraryFolders before the system's search. LoadZCommsLibrary keeps one function-local loader and
 * publishes it in g_ZCommsDll. Its destructor lets the library end its handles, empties the
 * tables, unloads the library and clears the global.
 */
#include "link/comms/dll_load.h"

#include "platform/version_resources.h"

#include <dlfcn.h>

CDllLoadZComms* g_ZCommsDll = nullptr;

namespace {

// Both name lists come from the same macro lists as the tables, so name i belongs to slot i.
const char* const kExportNames[ZCOMMS_EXPORT_COUNT] = {
#define ZCOMMS_EXPORT_NAME(ret, name, params) #name,
    ZCOMMS_EXPORTS(ZCOMMS_EXPORT_NAME)
#undef ZCOMMS_EXPORT_NAME
};

const char* const kExtensionNames[ZCOMMS_EXTENSION_COUNT] = {
#define ZCOMMS_EXTENSION_NAME(ret, name, params) #name,
    ZCOMMS_EXTENSIONS(ZCOMMS_EXTENSION_NAME)
#undef ZCOMMS_EXTENSION_NAME
};

}  // namespace

// For example, "/opt/app/bin/prog" gives "/opt/app/bin". An unreadable link, or a path with no
// slash, gives an empty result.
std::string ExecutableFolder()
{
    std::string exe;
    if (!platform::ReadLinkTarget("/proc/self/exe", exe))
        return {};
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::vector<std::string> LibraryFolders()
{
    std::vector<std::string> folders;
    if (std::string exe = ExecutableFolder(); !exe.empty())
        folders.push_back(std::move(exe));
#ifdef KEELSIGHT_COMMS_BUILD_DIR
    folders.emplace_back(KEELSIGHT_COMMS_BUILD_DIR);
#endif
    return folders;
}

CDllLoad::CDllLoad(std::string fileName) : m_fileName(std::move(fileName)) {}

CDllLoad::~CDllLoad()
{
    CDllLoad::Unload();
}

int CDllLoad::Load()
{
    m_state = 0;
    // Only a bare name is tried in the folders. A name containing a slash, or a bare name found in
    // no folder, goes straight to dlopen.
    if (m_fileName.find('/') == std::string::npos) {
        for (const std::string& folder : LibraryFolders()) {
            m_module = ::dlopen((folder + "/" + m_fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (m_module)
                break;
        }
    }
    if (!m_module)
        m_module = ::dlopen(m_fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
        m_state = ERR_DLL_NOT_FOUND;
    return m_state;
}

int CDllLoad::Unload()
{
    if (m_module) {
        ::dlclose(m_module);
        m_module = nullptr;
        // Unloading when nothing is loaded leaves the state unchanged.
        m_state = ERR_DLL_NOT_CREATED;
    }
    return m_state;
}

CDllLoadZComms::CDllLoadZComms(std::string fileName) : CDllLoad(std::move(fileName))
{
    // Emptied before loading, so a failed load leaves every entry null.
    ResetExports(true);
    Load();
    for (int i = 0; i < ZCOMMS_EXPORT_COUNT; ++i)
        ZCommsExportTable[i] = m_module ? reinterpret_cast<ZCommsProc>(::dlsym(m_module, kExportNames[i])) : nullptr;
    for (int i = 0; i < ZCOMMS_EXTENSION_COUNT; ++i)
        ZCommsExtensionTable[i] =
            m_module ? reinterpret_cast<ZCommsProc>(::dlsym(m_module, kExtensionNames[i])) : nullptr;
    ResetExports(false);
}

CDllLoadZComms::~CDllLoadZComms()
{
    // Called before the tables are emptied and the library is unloaded, because the entry point
    // lives in the library.
    if (const auto destroyAll = Entry<ZCommsDestroyAll_fn>(ZCOMMS_INDEX_ZCommsDestroyAll))
        destroyAll();
    ResetExports(true);
    Unload();
    if (g_ZCommsDll == this)
        g_ZCommsDll = nullptr;
}

void CDllLoadZComms::ResetExports(bool clear)
{
    // The slots point into ZCommsExportTable and are built once. Clearing goes through them for
    // exports and fills the extension table directly.
    if (!m_slotsBuilt) {
        for (size_t i = 0; i < m_exportSlots.size(); ++i)
            m_exportSlots[i] = &ZCommsExportTable[i];
        m_slotsBuilt = true;
    }
    if (clear) {
        for (ZCommsProc* slot : m_exportSlots)
            *slot = nullptr;
        ZCommsExtensionTable.fill(nullptr);
    }
}

CDllLoadZComms& LoadZCommsLibrary()
{
    // Built on the first call and destroyed at static destruction. Later calls return the same
    // loader.
    static CDllLoadZComms loader;
    g_ZCommsDll = &loader;
    return loader;
}
