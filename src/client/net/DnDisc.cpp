/*
 * Copies the archives of a numbered set of discs one after another into a target archive, behind a
 * window that shows the percentage. DnArchiveInstallFromDisc gets the source folder from the hooks
 * and passes it on with the open archive. DnDiscInstall then retries each disc until its
 * description matches and its archive opens, or the user gives up at the prompt. What disc 1 says
 * about the whole set governs the later discs. During an import pProgress is called back, and its
 * return value decides whether the import goes on.
 */
#include "client/net/DnDisc.h"

#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Profile.h"
#include "Base/rtl/Str.h"
#include "client/net/AlertDlg.h"
#include "client/net/ArchiveImport.h"
#include "client/net/DnApi.h"
#include "client/net/DnDlg.h"
#include "client/net/ExeFile.h"

namespace {

constexpr uint32_t kRefreshMs = 500;
constexpr uint32_t kPercentControl = 2;

// Reads the disc's description; false when the file cannot be read. It is
// read afresh each time: the disc in the drive may have changed since.
bool pReadIni(HProfile profile, const char16_t* path) {
    std::vector<uint8_t> bytes;
    if (!DnDiscReadFile(path, &bytes)) return false;
    std::u16string text;
    // FF FE marks little-endian UTF-16: bytes are joined in pairs, the mark itself becoming
    // U+FEFF, and an odd last byte is dropped.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    } else {
        // Other files are widened byte by byte, with the mark put in front so that the parser gets
        // the same form from both branches.
        text = u"\xFEFF";
        for (uint8_t b : bytes) text += static_cast<char16_t>(b);
    }
    return ProfileParseText(profile, text.data(), static_cast<uint32_t>(text.size())) != 0;
}

// What pProgress needs for one disc, handed through the import as its context pointer.
struct IImport {
    DnDlg* dlg;
    uint32_t discBytes;
    uint64_t earlierBytes;
    uint32_t allBytes;
    bool refreshed;
    uint32_t lastRefresh;
    uint32_t shown;
};

uint32_t pProgress(void* context, uint64_t done, uint64_t total) {
    auto* im = static_cast<IImport*>(context);
    uint32_t now = DnHooksInUse().now();
    // The first call always refreshes. The unsigned difference survives a wrap of the clock: from
    // 0xFFFFFF00 to 0x00000100 it is 512 ms, which is over the limit.
    if (!im->refreshed || now - im->lastRefresh > kRefreshMs) {
        im->refreshed = true;
        im->lastRefresh = now;
        uint32_t percent =
            DnDiscPercent(done, total, im->discBytes, im->earlierBytes, im->allBytes);
        if (percent != im->shown) {
            im->shown = percent;
            im->dlg->SetControlValue(kPercentControl, percent);
        }
    }
    // Closing the window cancels the import.
    return im->dlg->HasWindow() && AlertWndPump(false) ? 1u : 0u;
}

}  // namespace

// Weights this disc's share by its size: half of a 400-byte disc after 600 earlier bytes, of 1000
// in all, gives (200 + 600) / 1000 = 80. A total of 0 counts as a finished disc, and fractions are
// cut, so 99.9 shows as 99.
uint32_t DnDiscPercent(uint64_t done, uint64_t total, uint32_t discBytes, uint64_t earlierBytes,
                       uint32_t allBytes) {
    if (allBytes == 0) return 0;
    double part = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    double percent = (part * discBytes + static_cast<double>(earlierBytes)) /
                     static_cast<double>(allBytes) * 100.0;
    if (!(percent > 0.0)) return 0;
    if (percent >= 100.0) return 100;
    return static_cast<uint32_t>(percent);
}

bool DnDiscInstall(const char16_t* source, CArchiveFile* target) {
    // The source comes from the registry: its paths are made full and
    // normalised before the file layer sees them.
    char16_t joined[FILE_PATH_CHARS], iniPath[FILE_PATH_CHARS];
    // The description lies one level above the data folder that source names.
    PathCombine(joined, source, u"..\\CDROM.ini", FILE_PATH_CHARS);
    if (!DnDiscFullPath(iniPath, joined, FILE_PATH_CHARS)) iniPath[0] = 0;
    DnDlg* dlg = DnDiscDlgCreate();
    bool cancelled = false;
    uint32_t allBytes = 0, discCount = 0, chapter = 0;
    uint64_t earlierBytes = 0;
    for (uint32_t n = 1; !cancelled; ++n) {
        CArchiveFile* disc = nullptr;
        uint32_t discBytes = 0;
        while (disc == nullptr) {
            HProfile p = ProfileCreate();
            if (iniPath[0] != 0 && pReadIni(p, iniPath)) {
                uint32_t number = ProfileGetUnsigned(p, u"CDROM", u"Disc", 0, 0);
                uint32_t discChapter = ProfileGetUnsigned(p, u"CDROM", u"Chapter", 0, 0);
                // Disc 1 may have any chapter, since it sets the one that later discs must match.
                if (number == n && (n == 1 || discChapter == chapter)) {
                    discBytes = ProfileGetUnsigned(p, u"CDROM", u"Bytes", 0, 0);
                    // Index 1 of each key holds the figure for the whole set, which is taken from
                    // disc 1 only.
                    if (n == 1) {
                        allBytes = ProfileGetUnsigned(p, u"CDROM", u"Bytes", 0, 1);
                        discCount = ProfileGetUnsigned(p, u"CDROM", u"Disc", 0, 1);
                        chapter = discChapter;
                    }
                    char16_t name[32];
                    StrPrintfW(name, 32, n > 1 ? u"Zv%u.dat" : u"Zv.dat", n);
                    char16_t path[FILE_PATH_CHARS];
                    PathCombine(joined, source, name, FILE_PATH_CHARS);
                    uint32_t error = 0;
                    if (DnDiscFullPath(path, joined, FILE_PATH_CHARS))
                        disc = ExeFileArchiveOpen(path, FILE_FLAG_READ | FILE_FLAG_READ_ONLY,
                                                  &error, nullptr);
                    if (disc == nullptr)
                        LogPrintfA(1, "Dn: disc %u archive open failed (%u)", n, error);
                } else {
                    LogPrintfA(1, "Dn: disc %u expected, disc %u (chapter %u) found", n, number,
                               discChapter);
                }
            }
            HandleClose(p);
            // A true answer only means try again: the loop reads the description afresh and checks
            // the disc anew.
            if (disc == nullptr && !DnDiscPrompt(dlg, n)) {
                cancelled = true;
                break;
            }
        }
        if (cancelled) break;
        Array<ArchiveStreamRec> records;
        ExeFileEnumStreams(disc, &records);
        // Starting with refreshed false and an impossible percentage makes the first callback of
        // each disc draw, even when the value is 0.
        IImport im{dlg, discBytes, earlierBytes, allBytes, false, 0, 0xFFFFFFFFu};
        uint32_t stopped = 0;
        ExeFileImport(disc, target, &records, pProgress, &im, &stopped);
        // Released before the stop check, so a cancelled import lets go of the disc too.
        ExeFileArchiveRelease(disc);
        if (stopped != 0) {
            cancelled = true;
            break;
        }
        earlierBytes += discBytes;
        // A disc count below 1 counts as one disc.
        if (n >= discCount) {
            // Recorded only after the last disc, so a cancelled set leaves no chapter record.
            DnHooksInUse().setChapter(chapter);
            break;
        }
    }
    delete dlg;
    return !cancelled;
}

bool DnArchiveInstallFromDisc() {
    char16_t source[FILE_PATH_CHARS] = {};
    DnHooksInUse().installSource(source, FILE_PATH_CHARS);
    if (source[0] == 0) return true;
    return DnDiscInstall(source, DnArchiveGet());
}
