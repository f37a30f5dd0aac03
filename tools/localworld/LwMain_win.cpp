// The local world: loopback file servers on 127.0.0.2 to 127.0.0.4 serving
// the content set its manifest names (LwContent.h), the auth and game
// servers on 127.0.0.1 with a test account, and the client's settings file
// pointing Zv.exe at them.
//
//   LocalWorld.exe <manifest> <settings file to write> [seconds]
//
// Built content is read from the folder "localworld" beside this program,
// where the build's builders write it.
//
// Runs until killed, or for the given seconds.
//
// LW_FILE_FAULT makes every file server fail as a player may meet it:
// "drop:<bytes>" closes each connection after that many bytes of file data,
// "checksum" sends every file with a wrong checksum. LW_AGREEMENT_ACCEPTED
// is the agreement version the test account has accepted (10, the current
// one, when unset; 0 shows the agreement after each login).
//
// LW_DEVELOPER=1 makes every instance the game server enters a developer
// instance (bit 2 of the instance flags), on which the client binds its
// developer keys.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FsLoopback.h"
#include "LwGame_win.h"
#include "LwContent.h"

namespace {

// The folder of builders' outputs: "localworld" beside this program.
std::string pBuiltFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n < MAX_PATH ? n : 0);
    const size_t slash = dir.find_last_of("\\/");
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    return dir + "\\localworld";
}

// The PCI device id of the display adapter as Direct3D 9 reports it (0 when
// unknown), so that the client's unsupported-card question does not stop a
// run on this machine. d3d9.dll is loaded by name; the adapter identifier is
// read through the interface's vtable (GetAdapterIdentifier, slot 5).
uint32_t pAdapterDeviceId() {
    HMODULE d3d9 = LoadLibraryA("d3d9.dll");
    if (!d3d9) return 0;
    using CreateProc = void*(WINAPI*)(UINT);
    auto create = reinterpret_cast<CreateProc>(
        reinterpret_cast<void*>(GetProcAddress(d3d9, "Direct3DCreate9")));
    uint32_t id = 0;
    if (void* d3d = create ? create(32) : nullptr) {
        struct Identifier {
            char driver[512], description[512], deviceName[32];
            LARGE_INTEGER driverVersion;
            DWORD vendorId, deviceId, subSysId, revision;
            GUID guid;
            DWORD whql;
        } ident{};
        using GetIdProc = HRESULT(WINAPI*)(void*, UINT, DWORD, Identifier*);
        using ReleaseProc = ULONG(WINAPI*)(void*);
        void** vtable = *static_cast<void***>(d3d);
        if (reinterpret_cast<GetIdProc>(vtable[5])(d3d, 0, 0, &ident) >= 0) id = ident.deviceId;
        reinterpret_cast<ReleaseProc>(vtable[2])(d3d);
    }
    FreeLibrary(d3d9);
    return id;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: LocalWorld <manifest> <settings file> [seconds]\n");
        return 2;
    }
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    std::vector<LwFile> files;
    std::string error;
    if (!LwManifestLoad(argv[1], pBuiltFolder(), &files, &error)) {
        std::fprintf(stderr, "LocalWorld: %s\n", error.c_str());
        return 1;
    }
    constexpr uint32_t kServers = 3;
    static FsServerConfig configs[kServers];
    const char* fault = std::getenv("LW_FILE_FAULT");
    for (FsServerConfig& c : configs) {
        LwFillServer(files, &c);
        c.chunk = 0x2000;
        if (fault && std::strncmp(fault, "drop:", 5) == 0)
            c.faults.dropEvery = static_cast<uint32_t>(std::strtoul(fault + 5, nullptr, 10));
        else if (fault && std::strcmp(fault, "checksum") == 0)
            c.faults.badCrcAll = true;
    }
    if (fault && *fault) std::printf("LocalWorld: file servers fail: %s\n", fault);
    CLwGame game;
    std::unique_ptr<CFsLoopback> servers;
    if (!LwStartServers(&game, &servers, configs, kServers, &error)) {
        std::fprintf(stderr, "LocalWorld: %s\n", error.c_str());
        return 1;
    }
    CFsLoopback& net = *servers;
    net.Start();
    std::string settings =
        "zv-settings 1\n# Written by the local world: its loopback file, auth and game servers.\n";
    settings += game.Settings();
    for (uint32_t n = 1; n <= 12; ++n) {
        uint32_t host = 2 + (n - 1) % kServers;
        settings += "file." + std::to_string(n) + " = 127.0.0." + std::to_string(host) + ":" +
                    std::to_string(net.Port(host)) + "\n";
    }
    // The servers' start file is this program's own: no newer program waits.
    settings += "manifest.start-file-id = " + std::to_string(LW_START_FILE) + "\n";
    if (uint32_t device = pAdapterDeviceId())
        settings += "ui.last-device = " + std::to_string(device) + "\n";
    {
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << settings;
    }
    size_t bytes = 0;
    for (const LwFile& f : files) bytes += f.data.size();
    std::printf("LocalWorld: %u files (%u bytes) on 127.0.0.2-%u; settings in %s\n",
                static_cast<unsigned>(files.size()), static_cast<unsigned>(bytes), 1 + kServers,
                argv[2]);
    std::printf(
        "LocalWorld: auth server on 127.0.0.1:%u, game server on 127.0.0.1:%u (the file servers' "
        "port); test account "
        "\"Tester@Example\", password \"correct horse\"\n",
        game.AuthPort(), game.GamePort());
    std::fflush(stdout);
    DWORD seconds = argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 0;
    size_t reported = 0;
    uint32_t greeted = 0, closed = 0, gameHellos = 0;
    size_t chatLines = 0;
    for (DWORD t = 0; seconds == 0 || t < seconds; ++t) {
        Sleep(1000);
        // The client's auth sessions as they start and end.
        for (; greeted < game.AuthGreeted(); ++greeted)
            std::printf("LocalWorld: auth server: a client connected and was greeted\n");
        for (; closed < game.AuthClosed(); ++closed)
            std::printf("LocalWorld: auth server: a client's session ended\n");
        for (; gameHellos < game.GameHellos(); ++gameHellos)
            std::printf("LocalWorld: game server: a client connected\n");
        // The game server's conversation, message by message.
        for (const std::string& line : game.TakeLog())
            std::printf("LocalWorld: %s\n", line.c_str());
        // Chat texts as the game server received them (other characters as '?').
        const CLwGame::Seen seen = game.TakeSeen();
        for (; chatLines < seen.chatTexts.size(); ++chatLines) {
            std::string text;
            for (char16_t c : seen.chatTexts[chatLines])
                text.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
            std::printf("LocalWorld: game server: chat text \"%s\" to agent %u\n", text.c_str(),
                        static_cast<unsigned>(seen.chatTargets[chatLines]));
        }
        // One line per new request served, for the log of a run. The ids are
        // copied while the file servers are held and printed after: standard
        // output may be a pipe nobody reads yet, and a write that waits on it
        // must not stop the servers.
        std::vector<uint32_t> ids;
        net.With([&] {
            for (const FsServerConfig& c : configs)
                for (const FsRequest& r : c.requests) ids.push_back(r.fileId);
        });
        for (; reported < ids.size(); ++reported)
            std::printf("LocalWorld: file 0x%X requested\n", ids[reported]);
        std::fflush(stdout);
    }
    game.Stop();
    net.Stop();
    return 0;
}
