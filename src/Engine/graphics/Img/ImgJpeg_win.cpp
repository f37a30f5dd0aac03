// JPEG files through GDI+: the image's pixels are wrapped in a GDI+ bitmap and
// GDI+'s JPEG encoder writes into a stream that appends to the output array.

#include <windows.h>
#include <objidl.h>

#include <cstdlib>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgJpeg.h"
#include "platform/OsDll.h"

namespace {

// The GDI+ flat API, as much of it as the writer uses.
struct GdiplusStartupInputRec {
    // GDI+ reads and fills these records through raw pointers, so the order, types and packing of
    // their fields must stay exactly as the flat API lays them out.
    UINT32 version;
    void* debugEventCallback;
    BOOL suppressBackgroundThread;
    BOOL suppressExternalCodecs;
};

// GDI+ writes an array of these at the front of the caller's buffer and puts the strings they
// point to behind it. The pointers are therefore good only while that buffer lives.
struct ImageCodecInfoRec {
    CLSID clsid;
    GUID formatId;
    const WCHAR* codecName;
    const WCHAR* dllName;
    const WCHAR* formatDescription;
    const WCHAR* filenameExtension;
    const WCHAR* mimeType;
    DWORD flags, version, sigCount, sigSize;
    const BYTE* sigPattern;
    const BYTE* sigMask;
};

struct EncoderParameterRec {
    GUID guid;
    ULONG numberOfValues;
    ULONG type;
    void* value;
};

// The array is variable-length in the API; with count at 1 the single element declared here is
// enough.
struct EncoderParametersRec {
    UINT count;
    EncoderParameterRec parameter[1];
};

using StartupProc = int(WINAPI*)(ULONG_PTR*, const GdiplusStartupInputRec*, void*);
using ShutdownProc = void(WINAPI*)(ULONG_PTR);
using GetEncodersSizeProc = int(WINAPI*)(UINT*, UINT*);
using GetEncodersProc = int(WINAPI*)(UINT, UINT, ImageCodecInfoRec*);
using CreateBitmapProc = int(WINAPI*)(INT, INT, INT, INT, BYTE*, void**);
using SaveToStreamProc = int(WINAPI*)(void*, IStream*, const CLSID*, const EncoderParametersRec*);
using DisposeImageProc = int(WINAPI*)(void*);

// Four bytes per pixel with the top byte ignored, which matches the XRGB 8888 rows handed over
// without conversion.
constexpr INT kPixelFormat32bppRGB = 0x22009;
constexpr ULONG kEncoderParameterValueTypeLong = 4;
constexpr LONG kQuality = 95;
// Bounds the encoder list, which is fetched into a stack buffer of this size; a longer list counts
// as no JPEG encoder.
constexpr UINT kMaxEncoderBytes = 8192;
// EncoderQuality: 1d5be4b5-fa4a-452d-9cdd-5db35105e7eb
constexpr GUID kEncoderQuality = {
    0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};

// A non-null module means that GDI+ is started and the JPEG encoder was found; the other two
// fields have meaning only then.
struct ImgJpegGdiplus {
    HOsDll module = nullptr;
    CLSID encoderClsid{};
    ULONG_PTR token = 0;
};

struct ImgJpegState {
    // Records that startup was tried, not that it worked: after a failure module stays null and
    // later writes return 0 without loading the library again.
    bool built = false;
    ImgJpegGdiplus gdiplus;
};

ImgJpegState& pState() {
    static ImgJpegState s;
    return s;
}

// An output stream that appends to a byte array; only Write does anything.
class CImgJpegStream final : public IStream {
public:
    explicit CImgJpegStream(Array<uint8_t>* out) : m_out(out) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    // The stream lives on the stack of pImgJpegEncode, so references are not counted and Release
    // must not delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    // Takes the whole buffer on each call and reports it as written. Seek is refused, so bytes end
    // up in the array strictly in call order, behind whatever it held before.
    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* written) override {
        if (cb) m_out->Append(static_cast<const uint8_t*>(pv), cb);
        if (written) *written = cb;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    Array<uint8_t>* m_out;
};

// Compares without regard to ASCII case and includes the terminator, so "IMAGE/JPEG" matches while
// "image/jpeg2" fails at index 10. A shorter string differs at its own terminator, so nothing
// behind it is read.
bool pMimeIsJpeg(const WCHAR* mime) {
    static const char kJpeg[] = "image/jpeg";
    if (!mime) return false;
    for (uint32_t i = 0;; ++i) {
        WCHAR c = mime[i];
        if (c >= L'A' && c <= L'Z') c = WCHAR(c - L'A' + L'a');
        if (c != WCHAR(kJpeg[i])) return false;
        if (c == 0) return true;
    }
}

// Asks for the list's size first, then fetches the list and copies the class id of the first
// encoder whose MIME type is JPEG. Returns 0 and leaves encoderClsid unchanged when there is none.
uint32_t pImgJpegFindEncoder(ImgJpegGdiplus* ctx) {
    auto getSize = OsDllProc<GetEncodersSizeProc>(ctx->module, "GdipGetImageEncodersSize");
    auto get = OsDllProc<GetEncodersProc>(ctx->module, "GdipGetImageEncoders");
    ASSERTMSG(getSize && get, "ImgJpeg: GDI+ lacks its encoder list");
    UINT count = 0, bytes = 0;
    if (getSize(&count, &bytes) != 0 || bytes == 0 || bytes > kMaxEncoderBytes) return 0;
    // Aligned for the pointers inside the records that are overlaid on it.
    alignas(8) uint8_t buffer[kMaxEncoderBytes];
    auto* codecs = reinterpret_cast<ImageCodecInfoRec*>(buffer);
    if (get(count, bytes, codecs) != 0) return 0;
    // The loop trusts count, so the records must fit in the bytes obtained. With 64-bit pointers a
    // record takes 104 bytes, so 5 encoders need at least 520.
    if (uint64_t(count) * sizeof(ImageCodecInfoRec) > bytes) return 0;
    for (UINT i = 0; i < count; ++i) {
        if (pMimeIsJpeg(codecs[i].mimeType)) {
            // Copied by value because the buffer ends with this function.
            ctx->encoderClsid = codecs[i].clsid;
            return 1;
        }
    }
    return 0;
}

// Leaves the context either fully usable or with a null module; there is no state in between for
// callers to handle.
void pImgJpegStartup(ImgJpegGdiplus* ctx) {
    ctx->module = OsDllLoad("gdiplus.dll");
    if (!ctx->module) return;
    auto startup = OsDllProc<StartupProc>(ctx->module, "GdiplusStartup");
    auto shutdown = OsDllProc<ShutdownProc>(ctx->module, "GdiplusShutdown");
    // The null output argument of the startup call is allowed only because the background thread
    // is not suppressed here.
    const GdiplusStartupInputRec input{1, nullptr, FALSE, TRUE};
    if (startup && startup(&ctx->token, &input, nullptr) == 0) {
        if (pImgJpegFindEncoder(ctx)) return;
        // GDI+ must be shut down before its library is unloaded, since the shutdown function lives
        // in that library.
        if (shutdown) shutdown(ctx->token);
    }
    OsDllFree(ctx->module);
    ctx->module = nullptr;
}

// Does nothing when startup failed, and clearing module makes a second call harmless.
void pImgJpegShutdown(ImgJpegGdiplus* ctx) {
    if (!ctx->module) return;
    auto shutdown = OsDllProc<ShutdownProc>(ctx->module, "GdiplusShutdown");
    if (shutdown) shutdown(ctx->token);
    OsDllFree(ctx->module);
    ctx->module = nullptr;
}

void pImgJpegOnExit() { pImgJpegShutdown(&pState().gdiplus); }

// Wraps the pixels in a bitmap, saves it through the stream and disposes of it. The bitmap refers
// to the caller's pixels instead of copying them, so they must stay valid until the dispose call.
// Bytes appended before a failed save remain in out.
uint32_t pImgJpegEncode(ImgJpegGdiplus* ctx, const uint8_t* pixels, const ImgSize* size,
                        Array<uint8_t>* out) {
    if (!ctx->module) return 0;
    auto create = OsDllProc<CreateBitmapProc>(ctx->module, "GdipCreateBitmapFromScan0");
    auto save = OsDllProc<SaveToStreamProc>(ctx->module, "GdipSaveImageToStream");
    auto dispose = OsDllProc<DisposeImageProc>(ctx->module, "GdipDisposeImage");
    ASSERTMSG(create && save && dispose, "ImgJpeg: GDI+ lacks its bitmap functions");
    void* bitmap = nullptr;
    // GDI+ only reads the pixels of a bitmap that is saved.
    if (create(INT(size->width), INT(size->height), INT(size->width * 4), kPixelFormat32bppRGB,
               const_cast<BYTE*>(pixels), &bitmap) != 0)
        return 0;
    // The parameter record holds the address of this variable, so it has to be a LONG that lives
    // until the save returns.
    LONG quality = kQuality;
    EncoderParametersRec params{1,
                                {{kEncoderQuality, 1, kEncoderParameterValueTypeLong, &quality}}};
    CImgJpegStream stream(out);
    const int status = save(bitmap, &stream, &ctx->encoderClsid, &params);
    // Runs before the status is looked at, so a failed save releases the bitmap too.
    dispose(bitmap);
    return status == 0 ? 1 : 0;
}

}  // namespace

// Accepts only a single XRGB 8888 level with packed rows. The width limit comes from the row
// length: 0x1FFFFFFF * 4 = 0x7FFFFFFC still fits a signed 32-bit value, and one pixel more would
// not.
uint32_t ImgJpegWrite(uint8_t* const* levelTable, const uint32_t*, ImgFormat format,
                      const ImgSize* size, uint32_t levels, Array<uint8_t>* out) {
    if (format != IMG_FORMAT_XRGB8888 || levels != 1) return 0;
    if (size->width == 0 && size->height == 0) return 0;
    // GDI+ takes the sides and the row length as signed 32-bit values.
    if (size->width > 0x1FFFFFFF || size->height > 0x7FFFFFFF) return 0;
    ImgJpegState& s = pState();
    if (!s.built) {
        // GDI+ is started by the first write that passes the checks above. The exit handler is
        // registered even if that fails, as it then finds a null module.
        s.built = true;
        pImgJpegStartup(&s.gdiplus);
        std::atexit(pImgJpegOnExit);
    }
    return pImgJpegEncode(&s.gdiplus, levelTable[0], size, out);
}
