/*
 * Takes 16-bit paths apart, joins parts into a sized buffer and compares paths component by
 * component. PathSplit and PathMake do the main work: the routines that change or drop an
 * extension, and PathGetDir, split into local part buffers and join again the parts they want. The
 * PathFind routines and PathNextComponent return pointers into the caller's string and write
 * nothing to it. Text that does not fit is cut by the joining routines, whereas OsPathMakeRelative
 * fails and leaves an empty string.
 */
#include "Base/rtl/Path.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"

// Fatal check naming this module and a fixed line.
#define PATH_CHECK(expr, line) ASSERT_AT(expr, #expr, "Path", line)

namespace IPath {

inline bool pIsSep(char16_t c) { return c == u'\\' || c == u'/'; }

// Copies [begin, end) into a part buffer, cut to PATH_PART_CHARS - 1.
void pCopyPart(char16_t* out, const char16_t* begin, const char16_t* end) {
    if (out == nullptr) return;
    uint32_t n = 0;
    // The n + 1 test keeps the last slot for the terminator, so a part longer than 255 characters
    // is cut without any report.
    for (; begin < end && n + 1 < PATH_PART_CHARS; ++begin) out[n++] = *begin;
    out[n] = 0;
}

// Appends text to out at *pos, '/' turned into '\', while it fits.
void pAppend(char16_t* out, uint32_t size, uint32_t* pos, const char16_t* text, uint32_t len) {
    // Stops one short of size to leave room for the terminator, which PathMake writes after the
    // last part. *pos therefore never passes size - 1.
    for (uint32_t i = 0; i < len && *pos + 1 < size; ++i)
        out[(*pos)++] = text[i] == u'/' ? u'\\' : text[i];
}

// The end of the drive part of path: the UNC root or "X:".
const char16_t* pDriveEnd(const char16_t* path) {
    // "\\srv\share\a.txt" yields the root "\\srv\share" and "\\srv\" yields "\\srv"; the separator
    // that follows stays with the directory part.
    if (pIsSep(path[0]) && pIsSep(path[1])) {
        const char16_t* p = path + 2;
        while (*p && !pIsSep(*p)) ++p;  // the server name
        // The root never ends with a separator: without a server name there
        // is no root, and an empty share name is left out.
        if (p == path + 2) return path;
        if (*p && p[1] && !pIsSep(p[1])) {
            ++p;
            while (*p && !pIsSep(*p)) ++p;  // the share name
        }
        return p;
    }
    // The test for an empty path comes first so that path[1] is read only when it exists. Any
    // character before the ':' is accepted, not just a letter.
    if (path[0] != 0 && path[1] == u':') return path + 2;
    return path;
}

}  // namespace IPath

using namespace IPath;

void PathSplit(const char16_t* path, char16_t* drive, char16_t* dir, char16_t* name,
               char16_t* ext) {
    ASSERT(path != nullptr);
    ASSERT(drive != path && dir != path && name != path && ext != path);
    const char16_t* driveEnd = pDriveEnd(path);
    const char16_t* nameStart = driveEnd;
    const char16_t* dot = nullptr;
    const char16_t* p = driveEnd;
    // One pass finds both cuts: nameStart moves behind each separator and dot follows the latest
    // '.' since then.
    for (; *p; ++p) {
        if (pIsSep(*p)) {
            nameStart = p + 1;
            dot = nullptr;  // a '.' in a directory name is no extension
        } else if (*p == u'.') {
            // A later '.' replaces an earlier one: "a.b.c" gives the name "a.b" and the extension
            // ".c", and ".cfg" gives an empty name with the extension ".cfg".
            dot = p;
        }
    }
    const char16_t* end = p;
    pCopyPart(drive, path, driveEnd);
    pCopyPart(dir, driveEnd, nameStart);
    pCopyPart(name, nameStart, dot != nullptr ? dot : end);
    // Without a dot the range is empty, so ext becomes an empty string.
    pCopyPart(ext, dot != nullptr ? dot : end, end);
}

void PathMake(char16_t* out, uint32_t size, const char16_t* drive, const char16_t* dir,
              const char16_t* name, const char16_t* ext) {
    ASSERT(out != nullptr);
    ASSERT(out != drive && out != dir && out != name && out != ext);
    if (size == 0) return;
    uint32_t pos = 0;
    if (drive != nullptr && drive[0]) {
        uint32_t len = StrLenW(drive);
        // PathMake adds nothing between drive and dir, so the separator there has to come from
        // dir; one on the drive as well would be doubled.
        ASSERTMSG(!pIsSep(drive[len - 1]), "The drive ends with a separator");
        pAppend(out, size, &pos, drive, len);
    }
    if (dir != nullptr && dir[0]) {
        uint32_t len = StrLenW(dir);
        pAppend(out, size, &pos, dir, len);
        // A trailing '/' counts as the separator too, since pAppend has already written it as '\'.
        if (!pIsSep(dir[len - 1])) pAppend(out, size, &pos, u"\\", 1);
    }
    if (name != nullptr && name[0]) {
        // Drops a single leading separator, as dir has just supplied one: "a" and "\b" make "a\b".
        if (pIsSep(name[0])) ++name;
        pAppend(out, size, &pos, name, StrLenW(name));
    }
    if (ext != nullptr && ext[0]) {
        if (ext[0] != u'.') pAppend(out, size, &pos, u".", 1);
        pAppend(out, size, &pos, ext, StrLenW(ext));
    }
    out[pos] = 0;
}

const char16_t* PathFindFileName(const char16_t* path, const char16_t** end) {
    // Skipping the root makes "\\srv\share" give an empty name instead of "share". A drive letter
    // needs no such step because the loop also stops at ':'.
    const char16_t* p = pIsSep(path[0]) && pIsSep(path[1]) ? pDriveEnd(path) : path;
    const char16_t* name = p;
    for (; *p; ++p) {
        if (pIsSep(*p) || *p == u':') name = p + 1;
    }
    if (end != nullptr) *end = p;
    return name;
}

const char16_t* PathFindExtension(const char16_t* path) {
    const char16_t* end = nullptr;
    const char16_t* name = PathFindFileName(path, &end);
    // Starts at the terminator, which is the result when the name has no '.'.
    const char16_t* dot = end;
    for (const char16_t* p = name; *p; ++p) {
        if (*p == u'.') dot = p;
    }
    return dot;
}

const char16_t* PathNextComponent(const char16_t* p) {
    while (*p && !pIsSep(*p)) ++p;
    return *p ? p + 1 : p;
}

// Compares whole components with their separators. "C:\a\b" and "C:\a\c" share "C:\" and "a\", so
// the result is 5; "C:\a" and "C:\a\b" share only 3, because "a" and "a\" differ in length.
uint32_t PathCommonPrefix(const char16_t* a, const char16_t* b) {
    const char16_t* pa = a;
    const char16_t* pb = b;
    uint32_t prefix = 0;
    while (*pa && *pb) {
        const char16_t* na = PathNextComponent(pa);
        const char16_t* nb = PathNextComponent(pb);
        uint32_t len = static_cast<uint32_t>(na - pa);
        if (len != static_cast<uint32_t>(nb - pb) || StrCmpIW(pa, pb, len) != 0) break;
        prefix = static_cast<uint32_t>(na - a);
        pa = na;
        pb = nb;
    }
    return prefix;
}

bool PathIsRelative(const char16_t* path) {
    if (path[0] == 0) return true;
    return !pIsSep(path[0]) && path[1] != u':';
}

bool OsPathMakeRelative(char16_t* out, uint32_t baseFlags, const char16_t* base,
                        uint32_t targetFlags, const char16_t* target, uint32_t size) {
    ASSERT(out != nullptr && size > 0);
    out[0] = 0;
    uint32_t n = PathCommonPrefix(base, target);
    // Paths on different drives end here, with out already empty.
    if (n == 0) return false;
    char16_t baseDir[PATH_MAX_CHARS];
    if (baseFlags & PATH_REL_BASE_IS_DIR)
        StrCopyW(baseDir, base, PATH_MAX_CHARS);
    else
        PathGetDir(baseDir, base, PATH_MAX_CHARS);

    uint32_t pos = 0;
    auto put = [&](const char16_t* text) {
        uint32_t len = StrLenW(text);
        // Refuses text that would leave no room for the terminator, and then writes none of it.
        if (pos + len >= size) return false;
        for (uint32_t i = 0; i < len; ++i) out[pos++] = text[i];
        out[pos] = 0;
        return true;
    };
    // baseDir can be shorter than the prefix: with "C:\a" as both the base file and the target, n
    // is 4 but baseDir is "C:\". The rest is then empty and the result is ".".
    const char16_t* rest = n < StrLenW(baseDir) ? baseDir + n : u"";
    if (pIsSep(*rest)) ++rest;
    bool any = false;
    // Each remaining base directory becomes one step up. Base file "C:\a\b\f.txt" and target
    // "C:\a\c\g.txt" leave "b\", giving "..", and the target's tail "\c\g.txt" completes
    // "..\c\g.txt". The last ".." gets no separator because that tail brings its own.
    for (const char16_t* p = rest; *p;) {
        const char16_t* next = PathNextComponent(p);
        bool last = *next == 0;
        if (next - p > 1 || !pIsSep(*p)) {  // an empty component gives nothing
            if (!put(last ? u".." : u"..\\")) goto overflow;
            any = true;
        }
        p = next;
    }
    if (!any && !put(u".")) goto overflow;
    if (target[n] != 0) {
        // n ends on the separator that closes the shared part.
        if (!pIsSep(target[n - 1]) || !put(target + n - 1)) goto overflow;
    }
    return true;
overflow:
    // Removes the steps already written, so a failed call never leaves half a path.
    out[0] = 0;
    return false;
}

void PathCombine(char16_t* dst, const char16_t* dir, const char16_t* file, uint32_t n) {
    PATH_CHECK(dst, 39);
    PATH_CHECK(n, 40);
    char16_t copy[PATH_MAX_CHARS];
    // PathMake asserts that its output is none of its inputs, so the one sharing dst is copied
    // first.
    if (dst == dir) {
        StrCopyW(copy, dir, PATH_MAX_CHARS);
        dir = copy;
    } else if (dst == file) {
        StrCopyW(copy, file, PATH_MAX_CHARS);
        file = copy;
    }
    PathMake(dst, n, nullptr, dir, file, nullptr);
}

void PathGetDir(char16_t* dst, const char16_t* src, uint32_t n) {
    PATH_CHECK(dst, 61);
    PATH_CHECK(src, 62);
    PATH_CHECK(n, 63);
    char16_t drive[PATH_PART_CHARS], dir[PATH_PART_CHARS];
    // src is fully copied into the part buffers before dst is written, so both may be the same
    // buffer.
    PathSplit(src, drive, dir, nullptr, nullptr);
    PathMake(dst, n, drive, dir, nullptr, nullptr);
}

void PathRemoveExtension(char16_t* dst, const char16_t* src, uint32_t n) {
    PATH_CHECK(dst, 77);
    PATH_CHECK(src, 78);
    PATH_CHECK(n, 79);
    char16_t drive[PATH_PART_CHARS], dir[PATH_PART_CHARS], name[PATH_PART_CHARS];
    PathSplit(src, drive, dir, name, nullptr);
    PathMake(dst, n, drive, dir, name, nullptr);
}

void PathSetExtension(char16_t* dst, const char16_t* src, const char16_t* ext, uint32_t n) {
    PATH_CHECK(dst, 95);
    PATH_CHECK(src, 96);
    // ext goes straight to PathMake without a copy and so must not be dst, while src may be.
    PATH_CHECK(dst != ext, 97);
    PATH_CHECK(n, 98);
    char16_t drive[PATH_PART_CHARS], dir[PATH_PART_CHARS], name[PATH_PART_CHARS];
    PathSplit(src, drive, dir, name, nullptr);
    PathMake(dst, n, drive, dir, name, ext);
}

void PathSetDefaultExtension(char16_t* dst, const char16_t* src, const char16_t* ext, uint32_t n) {
    PATH_CHECK(dst, 114);
    PATH_CHECK(src, 115);
    PATH_CHECK(dst != ext, 116);
    PATH_CHECK(n, 117);
    char16_t drive[PATH_PART_CHARS], dir[PATH_PART_CHARS], name[PATH_PART_CHARS],
        oldExt[PATH_PART_CHARS];
    PathSplit(src, drive, dir, name, oldExt);
    // A name ending in '.' has the extension "." and therefore keeps it instead of taking ext.
    PathMake(dst, n, drive, dir, name, oldExt[0] ? oldExt : ext);
}
