// Run-time loading of the communications library and the table of its entry points. The program
// loads it once, first thing in main(), with LoadZCommsLibrary(); every CZCommsWrapper calls the
// library only through that table. An entry point the library lacks stays null, and the wrapper
// reports ERR_DLL_NOT_LOADED for it; nothing is shown or logged.
#pragma once

#include "zcomms_api.h"

#include <array>
#include <string>
#include <vector>

inline constexpr int ERR_DLL_NOT_FOUND = -1899;       // the library could not be loaded
inline constexpr int ERR_DLL_INVALID_EXPORT = -1898;  // never produced: a missing name is not reported
inline constexpr int ERR_DLL_NOT_CREATED = -1897;     // before loading and after unloading
inline constexpr int ERR_DLL_NOT_LOADED = -1896;      // a wrapper operation whose entry point is null

// The library's file, looked for in LibraryFolders(), then along the system's library path.
inline constexpr const char* kZCommsLibraryName = "libZelvaneComms.so";

// A generic run-time library loader.
class CDllLoad {
public:
    explicit CDllLoad(std::string fileName);
    virtual ~CDllLoad();
    CDllLoad(const CDllLoad&) = delete;
    CDllLoad& operator=(const CDllLoad&) = delete;

    // Sets the state to 0 and loads the library, or sets ERR_DLL_NOT_FOUND. Returns the state.
    virtual int Load();
    // Frees a loaded library and sets ERR_DLL_NOT_CREATED. Returns the state.
    virtual int Unload();

    int State() const { return m_state; }
    const std::string& FileName() const { return m_fileName; }
    void* Module() const { return m_module; }

protected:
    int m_state = ERR_DLL_NOT_CREATED;
    std::string m_fileName;
    void* m_module = nullptr;
};

using ZCommsProc = void (*)();

// The communications library with its 101 entry points resolved by name, in ZCOMMS_EXPORTS order.
// Built, it is loaded and resolved; destroyed, it ends every handle (ZCommsDestroyAll, when the
// library has it) and unloads the library. The table is written only while it is built, so any
// thread may read it afterwards.
class CDllLoadZComms : public virtual CDllLoad {
public:
    explicit CDllLoadZComms(std::string fileName = kZCommsLibraryName);
    ~CDllLoadZComms() override;

    // Builds the list of table slots on its first call; with clear, empties every entry.
    void ResetExports(bool clear);

    // The entry point as its own type, or null when not resolved.
    template <class Fn>
    Fn Entry(ZCommsExportIndex index) const
    {
        return reinterpret_cast<Fn>(ZCommsExportTable[index]);
    }

    // Null means the entry point is not available. Another component may fill it directly.
    std::array<ZCommsProc, ZCOMMS_EXPORT_COUNT> ZCommsExportTable{};

    // The entry points beyond the table (ZCOMMS_EXTENSIONS), looked up and cleared with it; null
    // when the library lacks one.
    template <class Fn>
    Fn Extension(ZCommsExtensionIndex index) const
    {
        return reinterpret_cast<Fn>(ZCommsExtensionTable[index]);
    }
    std::array<ZCommsProc, ZCOMMS_EXTENSION_COUNT> ZCommsExtensionTable{};

private:
    std::array<ZCommsProc*, ZCOMMS_EXPORT_COUNT> m_exportSlots{};
    bool m_slotsBuilt = false;
};

// The process's loader; null until LoadZCommsLibrary() has run.
extern CDllLoadZComms* g_ZCommsDll;

// Loads the library once and sets g_ZCommsDll. Call it at the start of main(), before the
// application object is built: the loader then outlives everything built after it and ends the
// library at process exit, after them.
CDllLoadZComms& LoadZCommsLibrary();

// The folder of the running executable, empty when it cannot be found.
std::string ExecutableFolder();

// Where a library given by bare name is looked for first, in order: next to the executable, then,
// in a program run from its build tree, the folder the build put the communications library in.
std::vector<std::string> LibraryFolders();
