/*
 * Chooses the default install folder, tests whether a folder can take the installation, and runs
 * the dialog for picking one. InFolderBrowse shares a BrowseState with pBrowseProc; the tree is
 * filled level by level as items expand, and a selection rewrites the path box. Confirming passes
 * the box's text to InFolderCheck, which shows what InFolderCheckQuiet found, and a failed check
 * keeps the dialog open. The check creates the folder and a probe file for real, then removes
 * them. Tree items own shell data and must go before COM is closed.
 */
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "platform/InFolder.h"
#include "platform/InInstall.h"
#include "platform/OsPath.h"
#include "platform/OsStr.h"
#include "platform/OsStr_win.h"

namespace {

// Counted in units of 1000000 bytes, so 3600 asks for 3600000000 bytes free.
constexpr uint64_t kNeedMb = 3600;
constexpr uint64_t kNeedMb9x = 2000;

// The first missing folder on the way to path (empty when all exist).
void pFirstMissing(const char16_t* path, char16_t* out, uint32_t n) {
    // For C:\a\b\c with only C:\a present, out becomes C:\a\b\c, then C:\a\b, and the walk stops
    // at C:\a: the topmost missing folder is what remains.
    out[0] = 0;
    char16_t probe[MAX_PATH];
    StrCopyW(probe, path, MAX_PATH);
    for (;;) {
        DWORD attr = OsGetFileAttributes(probe);
        if (attr != INVALID_FILE_ATTRIBUTES) return;
        StrCopyW(out, probe, n);
        uint32_t len = StrLenW(probe);
        while (len > 0 && probe[len - 1] != u'\\' && probe[len - 1] != u'/') --len;
        while (len > 0 && (probe[len - 1] == u'\\' || probe[len - 1] == u'/')) --len;
        if (len == 0 || probe[len - 1] == u':') return;
        probe[len] = 0;
    }
}

}  // namespace

void InFolderGetDefault(uint32_t n, char16_t* path) {
    ASSERT(path && n);
    ASSERTMSG(InGetDisplayName() != nullptr, "the product folder name is not set");
    char16_t installed[MAX_PATH];
    if (InGetInstallPath(MAX_PATH, installed) && installed[0]) {
        PathGetDir(path, installed, n);
        return;
    }
    PathGetModuleDir(path, n);
}

// Callers must look at message, not just at the result: too little space also returns 0. path is
// rewritten with the absolute form only when message stays empty.
uint32_t InFolderCheckQuiet(uint32_t n, char16_t* path, uint64_t minMegabytes, char* message,
                            uint32_t messageSize) {
    ASSERT(path && message && messageSize);
    message[0] = 0;
    char16_t full[MAX_PATH] = {};
    DWORD error = 0;
    char16_t created[MAX_PATH] = {};
    if (path[0] == 0) {
        error = ERROR_PATH_NOT_FOUND;
    } else if (!PathGetFullPath(full, path, MAX_PATH)) {
        // GetLastError may be 0 here, and 0 would read as success, so a fixed error stands in.
        error = GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
    } else {
        // Must run before the folder is created, since afterwards nothing is missing and the
        // cleanup would not know where to stop.
        pFirstMissing(full, created, MAX_PATH);
        uint32_t r = PathCreateDirectory(full, PATH_DIR_ALL_LEVELS | PATH_DIR_WIN32_ERROR);
        if (r != 0 && r != ERROR_ALREADY_EXISTS) {
            error = r;
        } else {
            char16_t probe[MAX_PATH];
            PathCombine(probe, full, u"_temp$.dat", MAX_PATH);
            // Creating a file proves that the folder is writable. Delete-on-close removes the file
            // with CloseHandle, so a new folder is empty again for the cleanup.
            HANDLE h = OsCreateFile(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (h == INVALID_HANDLE_VALUE)
                error = GetLastError();
            else
                CloseHandle(h);
        }
    }
    if (error) {
        char16_t system[256];
        OsFormatMessage(error, 256, system);
        StrPrintfA(message, messageSize, "%s %S (%u)",
                   InGetText(error == ERROR_PATH_NOT_FOUND ? 4 : 5),
                   reinterpret_cast<const wchar_t*>(system), unsigned(error));
    } else {
        ULARGE_INTEGER freeBytes{};
        // Asked while the folder still exists, before the cleanup. freeBytes starts at 0, so a
        // failed call counts as no space. Division drops the remainder: 3599999999 bytes give
        // 3599, which is less than 3600.
        GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t*>(full), &freeBytes, nullptr, nullptr);
        uint64_t available = freeBytes.QuadPart / 1000000u;
        // Text 13 is itself the format and must take two unsigned values, the needed and the
        // available amount, in that order.
        if (available < minMegabytes)
            StrPrintfA(message, messageSize, InGetText(13), unsigned(minMegabytes),
                       unsigned(available));
    }
    // The folders made for the test go again, with their parents while empty.
    if (created[0]) {
        char16_t remove[MAX_PATH];
        StrCopyW(remove, full, MAX_PATH);
        // With full C:\a\b\c and created C:\a\b, lengths 8 and 6: C:\a\b\c goes, C:\a\b goes, and
        // C:\a with length 4 ends the loop, so folders that existed before stay. A folder that is
        // not empty cannot be removed and also ends it.
        while (StrLenW(remove) >= StrLenW(created)) {
            if (!OsRemoveDirectory(remove)) break;
            uint32_t len = StrLenW(remove);
            while (len > 0 && remove[len - 1] != u'\\' && remove[len - 1] != u'/') --len;
            while (len > 0 && (remove[len - 1] == u'\\' || remove[len - 1] == u'/')) --len;
            remove[len] = 0;
        }
    }
    if (message[0]) return error ? uint32_t(error) : 0;
    StrCopyW(path, full, n);
    return 0;
}

uint32_t InFolderCheck(void* owner, uint32_t n, char16_t* path) {
    char message[1024];
    const uint64_t need = (GetVersion() & 0x80000000u) ? kNeedMb9x : kNeedMb;
    InFolderCheckQuiet(n, path, need, message, sizeof(message));
    if (!message[0]) return 1;
    char16_t text[1024], caption[260];
    OsStrAnsiToWide(text, message, 1024);
    InGetTextW(4, 260, caption);
    MessageBoxW(owner ? static_cast<HWND>(owner) : GetActiveWindow(),
                reinterpret_cast<const wchar_t*>(text), reinterpret_cast<const wchar_t*>(caption),
                MB_OK | MB_ICONERROR);
    return 0;
}

// ---- The install-folder dialog

namespace {

enum : int {
    kIdLabelTop = 101,
    kIdLabelTree = 102,
    kIdPath = 103,
    kIdTree = 104,
};

// What each tree item carries: the folder's full identifier list and its
// parent's shell folder (null for the desktop root).
struct FolderItem {
    // Owned by the item and freed with CoTaskMemFree on TVN_DELETEITEMW.
    LPITEMIDLIST absolute;
    // The item holds its own reference, so the folder outlives the pExpand call that found it.
    IShellFolder* parent;
    // Set on first expansion, so opening an item again does not add its children twice.
    bool enumerated;
};

// Lives on the stack of InFolderBrowse for as long as the modal dialog runs; the dialog finds it
// through DWLP_USER.
struct BrowseState {
    char16_t start[MAX_PATH];
    char16_t result[MAX_PATH];
    HFONT font;
    IShellFolder* desktop;
};

const wchar_t* pWs(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

// The dialog template, built in memory: 313 x 178 dialog units, "MS Sans Serif" 8.
std::vector<WORD> pTemplate() {
    // A dialog template is a run of 16-bit words in a fixed order, so the pushes below must keep
    // their order. Windows reads 32-bit values low word first.
    std::vector<WORD> t;
    auto dword = [&](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    auto text = [&](const wchar_t* s) {
        for (; *s; ++s) t.push_back(WORD(*s));
        t.push_back(0);
    };
    auto align = [&] {
        // Each control record must start on a 4-byte boundary. The header takes 27 words, 13 of
        // them before the font name and 14 for it with its zero, so one word is added before the
        // first control.
        if (t.size() % 2) t.push_back(0);
    };
    dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dword(0);
    t.push_back(6);  // controls
    t.push_back(0);
    t.push_back(0);
    t.push_back(313);
    t.push_back(178);
    t.push_back(0);  // no menu
    t.push_back(0);  // standard class
    t.push_back(0);  // caption set when it opens
    t.push_back(8);
    text(L"MS Sans Serif");
    struct Item {
        DWORD style;
        short x, y, cx, cy;
        WORD id;
        WORD atom;  // 0: class by name
        const wchar_t* className;
    } items[] = {
        {WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 7, 240, 8, kIdLabelTop, 0x0082, nullptr},
        {WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 17, 240, 12, kIdPath,
         0x0081, nullptr},
        {WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 35, 240, 8, kIdLabelTree, 0x0082, nullptr},
        {WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
             TVS_LINESATROOT | TVS_SHOWSELALWAYS,
         7, 45, 240, 126, kIdTree, 0, L"SysTreeView32"},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 256, 7, 50, 14, IDOK, 0x0080,
         nullptr},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 256, 24, 50, 14, IDCANCEL, 0x0080,
         nullptr},
    };
    for (const Item& it : items) {
        align();
        dword(it.style);
        dword(0);
        t.push_back(WORD(it.x));
        t.push_back(WORD(it.y));
        t.push_back(WORD(it.cx));
        t.push_back(WORD(it.cy));
        t.push_back(it.id);
        // 0xFFFF announces that a predefined class number follows instead of a name.
        if (it.atom) {
            t.push_back(0xFFFF);
            t.push_back(it.atom);
        } else {
            text(it.className);
        }
        t.push_back(0);  // no title
        t.push_back(0);  // no creation data
    }
    return t;
}

// A shell name record as text (the record's own string is freed).
void pStrRet(STRRET* name, LPCITEMIDLIST item, wchar_t* out, uint32_t n) {
    out[0] = 0;
    if (name->uType == STRRET_WSTR) {
        if (name->pOleStr) {
            StrCopyW(reinterpret_cast<char16_t*>(out),
                     reinterpret_cast<const char16_t*>(name->pOleStr), n);
            CoTaskMemFree(name->pOleStr);
        }
        return;
    }
    const char* ansi = name->uType == STRRET_CSTR
                           ? name->cStr
                           : reinterpret_cast<const char*>(item) + name->uOffset;
    OsStrAnsiToWide(reinterpret_cast<char16_t*>(out), ansi, n);
}

// With SHGFI_PIDL the first argument is an identifier list, not a path, so folders without a path
// get icons too. The index refers to the system image list that pInit gives the tree.
int pIcon(LPCITEMIDLIST absolute, UINT extra) {
    SHFILEINFOW info{};
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &info, sizeof(info),
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra);
    return info.iIcon;
}

HTREEITEM pInsert(HWND tree, HTREEITEM parent, FolderItem* item, const wchar_t* name,
                  bool hasChildren, bool link) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    ins.item.pszText = const_cast<wchar_t*>(name);
    // From here the tree carries the FolderItem, and pBrowseProc frees it when the tree reports
    // the deletion.
    ins.item.lParam = reinterpret_cast<LPARAM>(item);
    const UINT overlay = link ? SHGFI_LINKOVERLAY : 0;
    ins.item.iImage = pIcon(item->absolute, overlay);
    ins.item.iSelectedImage = pIcon(item->absolute, overlay | SHGFI_OPENICON);
    // Gives the item an expand button before any child has been read; pExpand does that on demand.
    ins.item.cChildren = hasChildren ? 1 : 0;
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

FolderItem* pItemData(HWND tree, HTREEITEM h) {
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = h;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return reinterpret_cast<FolderItem*>(item.lParam);
}

// Both items have the same parent, so comparing their last identifiers is enough. The order sits
// in the low 16 bits as a signed number: 0xFFFF becomes -1 through short.
int CALLBACK pCompare(LPARAM a, LPARAM b, LPARAM) {
    FolderItem* x = reinterpret_cast<FolderItem*>(a);
    FolderItem* y = reinterpret_cast<FolderItem*>(b);
    HRESULT r = x->parent->CompareIDs(0, ILFindLastID(x->absolute), ILFindLastID(y->absolute));
    return short(HRESULT_CODE(r));
}

// Keeps floppy, removable, network and CD drives and network places out of the tree. An item whose
// description cannot be read passes this test.
bool pSkippedKind(IShellFolder* folder, LPCITEMIDLIST child) {
    SHDESCRIPTIONID desc{};
    if (FAILED(SHGetDataFromIDListW(folder, child, SHGDFIL_DESCRIPTIONID, &desc, sizeof(desc))))
        return false;
    switch (desc.dwDescriptionId) {
        case SHDID_COMPUTER_DRIVE35:
        case SHDID_COMPUTER_DRIVE525:
        case SHDID_COMPUTER_REMOVABLE:
        case SHDID_COMPUTER_NETDRIVE:
        case SHDID_COMPUTER_CDROM:
        case SHDID_NET_DOMAIN:
        case SHDID_NET_SERVER:
        case SHDID_NET_SHARE:
            return true;
        default:
            return false;
    }
}

void pExpand(HWND tree, HTREEITEM h, BrowseState* st) {
    FolderItem* item = pItemData(tree, h);
    if (!item || item->enumerated) return;
    item->enumerated = true;
    IShellFolder* folder = nullptr;
    // The root has no parent to bind through and uses the desktop folder. The extra reference
    // balances the Release at the end, which is the same for both ways.
    if (!item->parent) {
        folder = st->desktop;
        folder->AddRef();
    } else if (FAILED(item->parent->BindToObject(ILFindLastID(item->absolute), nullptr,
                                                 IID_IShellFolder,
                                                 reinterpret_cast<void**>(&folder)))) {
        folder = nullptr;
    }
    uint32_t added = 0;
    IEnumIDList* list = nullptr;
    // S_FALSE also counts as success in COM but brings no list, so the test is for S_OK itself.
    if (folder && folder->EnumObjects(GetParent(tree), SHCONTF_FOLDERS, &list) == S_OK && list) {
        LPITEMIDLIST child = nullptr;
        while (list->Next(1, &child, nullptr) == S_OK) {
            // attrs goes in as the set of questions and comes back as the answers; a flag not
            // listed here cannot be tested afterwards.
            SFGAOF attrs = SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HIDDEN |
                           SFGAO_COMPRESSED | SFGAO_HASSUBFOLDER | SFGAO_LINK;
            LPCITEMIDLIST one = child;
            bool keep = SUCCEEDED(folder->GetAttributesOf(1, &one, &attrs)) &&
                        (attrs & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)) &&
                        !(attrs & (SFGAO_HIDDEN | SFGAO_COMPRESSED)) &&
                        !pSkippedKind(folder, child);
            STRRET name{};
            wchar_t text[MAX_PATH] = {};
            if (keep && SUCCEEDED(folder->GetDisplayNameOf(child, SHGDN_NORMAL, &name)))
                pStrRet(&name, child, text, MAX_PATH);
            if (keep) {
                FolderItem* data = new FolderItem{ILCombine(item->absolute, child), folder, false};
                folder->AddRef();
                pInsert(tree, h, data, text, (attrs & SFGAO_HASSUBFOLDER) != 0,
                        (attrs & SFGAO_LINK) != 0);
                ++added;
            }
            CoTaskMemFree(child);
        }
        list->Release();
    }
    if (added) {
        TVSORTCB sort{h, pCompare, 0};
        SendMessageW(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
    } else {
        // Nothing was added, so the expand button promised at insertion is taken away.
        TVITEMW none{};
        none.mask = TVIF_CHILDREN;
        none.hItem = h;
        none.cChildren = 0;
        SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&none));
    }
    if (folder) folder->Release();
}

void pInit(HWND dialog, BrowseState* st) {
    // Must come first: expanding the root below sends WM_NOTIFY back to pBrowseProc, which ignores
    // the tree while this pointer is null.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(st));
    // Centred over its owner, or the screen.
    RECT r{}, o{};
    GetWindowRect(dialog, &r);
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner)
        GetWindowRect(owner, &o);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &o, 0);
    // For an owner from 100 to 900 and a dialog 400 wide, the left edge is (1000 - 400) / 2 = 300.
    SetWindowPos(dialog, nullptr, (o.left + o.right - (r.right - r.left)) / 2,
                 (o.top + o.bottom - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const uint32_t ids[] = {0, kIdLabelTop, kIdLabelTree, IDOK, IDCANCEL};
    const uint32_t texts[] = {3, 1, 2, 6, 7};
    InSetDialogTexts(5, dialog, ids, texts);
    // The created font is deleted in WM_DESTROY, while the stock font must not be; both places
    // make the same version test.
    st->font = (GetVersion() & 0x80000000u)
                   ? static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))
                   : CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 L"MS Shell Dlg");
    const int controls[] = {kIdLabelTop, kIdPath, kIdLabelTree, kIdTree, IDOK, IDCANCEL};
    for (int id : controls)
        SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), 0);
    SetDlgItemTextW(dialog, kIdPath, pWs(st->start));
    HWND tree = GetDlgItem(dialog, kIdTree);
    SHFILEINFOW info{};
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    LPITEMIDLIST root = nullptr;
    if (st->desktop && SUCCEEDED(SHGetSpecialFolderLocation(dialog, CSIDL_DESKTOP, &root))) {
        STRRET name{};
        wchar_t text[MAX_PATH] = L"Desktop";
        if (SUCCEEDED(st->desktop->GetDisplayNameOf(root, SHGDN_NORMAL, &name)))
            pStrRet(&name, root, text, MAX_PATH);
        // The item takes over root and has a null parent, which is how pExpand knows it.
        HTREEITEM h =
            pInsert(tree, TVI_ROOT, new FolderItem{root, nullptr, false}, text, true, false);
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(h));
    }
}

INT_PTR CALLBACK pBrowseProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    BrowseState* st = reinterpret_cast<BrowseState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            pInit(dialog, reinterpret_cast<BrowseState*>(lp));
            return TRUE;
        case WM_NOTIFY: {
            NMHDR* hdr = reinterpret_cast<NMHDR*>(lp);
            if (hdr->idFrom != UINT_PTR(kIdTree) || !st) break;
            NMTREEVIEWW* tv = reinterpret_cast<NMTREEVIEWW*>(lp);
            if (hdr->code == TVN_ITEMEXPANDINGW && (tv->action & TVE_EXPAND)) {
                pExpand(hdr->hwndFrom, tv->itemNew.hItem, st);
            } else if (hdr->code == TVN_SELCHANGEDW) {
                FolderItem* item = reinterpret_cast<FolderItem*>(tv->itemNew.lParam);
                wchar_t path[MAX_PATH];
                if (item && SHGetPathFromIDListW(item->absolute, path) && path[0]) {
                    char16_t full[MAX_PATH];
                    PathCombine(full, reinterpret_cast<const char16_t*>(path), InGetDisplayName(),
                                MAX_PATH);
                    SetDlgItemTextW(dialog, kIdPath, pWs(full));
                } else {
                    SetDlgItemTextW(dialog, kIdPath, pWs(st->start));
                }
            } else if (hdr->code == TVN_DELETEITEMW) {
                FolderItem* item = reinterpret_cast<FolderItem*>(tv->itemOld.lParam);
                if (item) {
                    CoTaskMemFree(item->absolute);
                    if (item->parent) item->parent->Release();
                    delete item;
                }
            }
            break;
        }
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK && st) {
                char16_t path[MAX_PATH] = {};
                GetDlgItemTextW(dialog, kIdPath, reinterpret_cast<wchar_t*>(path), MAX_PATH);
                // On success the check has made path absolute, and that form is stored; on failure
                // the dialog stays open for another try.
                if (InFolderCheck(dialog, MAX_PATH, path)) {
                    StrCopyW(st->result, path, MAX_PATH);
                    EndDialog(dialog, 1);
                }
                return TRUE;
            }
            if (LOWORD(wp) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            break;
        case WM_DESTROY:
            // The items go with the tree (each frees its own data).
            SendDlgItemMessageW(dialog, kIdTree, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
            if (st && st->font && !(GetVersion() & 0x80000000u)) DeleteObject(st->font);
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

uint32_t InFolderBrowse(uint32_t n, char16_t* path) {
    ASSERT(path && n);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    // S_FALSE, for COM already started on this thread, is a success too and needs its own
    // CoUninitialize; an error does not.
    HRESULT com = CoInitialize(nullptr);
    BrowseState st{};
    StrCopyW(st.start, path, MAX_PATH);
    // Without the desktop folder the tree stays empty and a path can still be typed.
    if (FAILED(SHGetDesktopFolder(&st.desktop))) st.desktop = nullptr;
    std::vector<WORD> tpl = pTemplate();
    INT_PTR r = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data()), GetActiveWindow(),
        pBrowseProc, reinterpret_cast<LPARAM>(&st));
    ASSERTMSG(r != -1, "the install folder dialog cannot be created");
    // By now the dialog has deleted the tree items and their folder references, so this reference
    // also ends before COM closes.
    if (st.desktop) st.desktop->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    if (r != 1) return 0;
    StrCopyW(path, st.result, n);
    return 1;
}
