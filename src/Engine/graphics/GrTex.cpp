/*
 * Connects texture handles and back-end ids to the texture data behind them. A handle leads to a
 * reference object, which views the data; the callbacks reach the same data by id through
 * GrTextureLookup. Several views may share one data object until GrTextureMakeUnique, called
 * before pixels change, gives a view its own copy. GrTexCallbacksInit has to run before a back end
 * can use the texture slots.
 */
#include "Engine/graphics/GrTex.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

struct TexState {
    // Copies made by GrTextureMakeUnique since the start or the last GrTexShutdown.
    uint32_t copyCount = 0;
};

TexState& State() {
    static TexState s;
    return s;
}

// The candidate list of a format, built by the rule over the format flags:
// no alternative for signed formats; then the special partners; then the
// packed formats by what the format lacks; ARGB 8888 last.
uint32_t BuildCandidates(uint32_t format, uint32_t out[12]) {
    uint32_t n = 0;
    // The format itself comes first, and add skips duplicates, so at most ten entries are written
    // and the caller's twelve suffice. Check this bound when adding candidates.
    out[n++] = format;
    const uint32_t flags = ImgFormatGetFlags(format);
    if (flags & IMG_FMT_SIGNED) return n;
    auto add = [&](uint32_t f) {
        // A format already listed keeps its earlier, preferred place: for RGB555 the partner
        // ARGB1555 stands second and the later add changes nothing.
        for (uint32_t i = 0; i < n; ++i)
            if (out[i] == f) return;
        out[n++] = f;
    };
    const bool alpha = (flags & IMG_FMT_ALPHA) != 0;
    if (flags & IMG_FMT_LUMINANCE) add(IMG_FORMAT_AL88);
    // Puts ARGB8888 ahead of the 16-bit formats for this source, which is why the last step leaves
    // it out.
    if (format == IMG_FORMAT_RGB888) add(IMG_FORMAT_ARGB8888);
    if (format == IMG_FORMAT_RGB555) add(IMG_FORMAT_ARGB1555);
    if (format == IMG_FORMAT_DXTA) add(IMG_FORMAT_DXT5);
    if (format == IMG_FORMAT_DXT1) add(IMG_FORMAT_DXT3);
    // Formats without an alpha channel are offered only to sources that have none to lose.
    if (!alpha) {
        add(IMG_FORMAT_RGB565);
        add(IMG_FORMAT_RGB555);
    }
    // A single alpha bit cannot hold graded alpha, so such sources skip this format and go on to
    // ARGB4444.
    if (!(flags & IMG_FMT_ALPHA_GRADED)) add(IMG_FORMAT_ARGB1555);
    add(IMG_FORMAT_ARGB4444);
    if (!alpha) {
        add(IMG_FORMAT_RGB888);
        if (format != IMG_FORMAT_RGB888) add(IMG_FORMAT_XRGB8888);
    }
    if (format != IMG_FORMAT_RGB888) add(IMG_FORMAT_ARGB8888);
    return n;
}

}  // namespace

uint32_t GrTextureImpliedFlags(uint32_t flags) {
    flags &= ~GR_TEX_ADOPT;
    // The order matters, as each step may set a bit the next one tests: 0x5 loses bit 0, then
    // gains 0x20 and through it 0x10, ending as 0x34.
    if (flags & (GR_TEX_CURSOR | GR_TEX_RENDER_TARGET)) flags |= GR_TEX_SINGLE_LEVEL;
    if (flags & GR_TEX_SINGLE_LEVEL) flags |= GR_TEX_NO_REDUCE;
    if (flags & GR_TEX_LOCKABLE) flags |= GR_TEX_KEEP_IMAGE;
    return flags;
}

uint32_t GrTextureUploadCandidate(uint32_t format, uint32_t index) {
    // Range check before the format is used to look up its flags.
    if (format >= IMG_FORMAT_COUNT) return IMG_FORMAT_NONE;
    uint32_t list[12];
    uint32_t n = BuildCandidates(format, list);
    return index < n ? list[index] : IMG_FORMAT_NONE;
}

// ---- References ---------------------------------------------------------------

CIGrTextureRef::CIGrTextureRef(CIGrTextureData* data, uint32_t owner) : m_data(data) {
    // Each attach is matched by one detach, in the destructor or when GrTextureMakeUnique moves
    // the view to other data.
    m_data->AttachRef(this, owner);
}

CIGrTextureRef::~CIGrTextureRef() {
    ASSERT(RefCount() == 0);
    // Runs before the detach, so the callback can still reach the data through the reference.
    if (m_release) m_release(this, m_argument);
    m_data->DetachRef(this);
}

void GrTextureRefSetReleaseCallback(CIGrTextureRef* ref, GrTextureReleaseProc proc,
                                    void* argument) {
    // There is one callback per reference: a second call replaces the first, and a null proc turns
    // it off.
    ref->m_release = proc;
    ref->m_argument = argument;
}

CIGrTextureRef* GrTextureGetRef(HGrTexture texture) {
    CRefObject* o = HandleGet(texture, HANDLE_KEY_GRTEXTURE);
    ASSERTMSG(o != nullptr, "not a texture handle");
    // The cast relies on the key: handles with it must hold a CIGrTextureRef, as
    // GrTextureMakeHandle ensures.
    return static_cast<CIGrTextureRef*>(o);
}

HGrTexture GrTextureMakeHandle(CIGrTextureRef* ref) {
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    return HandleCreate(ref, "HGrTexture", HANDLE_KEY_GRTEXTURE, nullptr, nullptr);
}

HGrTexture GrTextureDuplicate(HGrTexture texture) {
    CIGrTextureRef* ref = GrTextureGetRef(texture);
    // Copy on write moves a whole reference to new data. Two handles on one reference would move
    // together, so a lockable texture needs a second view; other textures just share the
    // reference.
    if (ref->Data()->GetFlags() & GR_TEX_LOCKABLE) {
        CIGrTextureRef* view = new CIGrTextureRef(ref->Data(), 0);
        return GrTextureMakeHandle(view);
    }
    return GrTextureMakeHandle(ref);
}

void GrTextureMakeUnique(CIGrTextureRef* ref) {
    CIGrTextureData* data = ref->m_data;
    // A nonzero result means the view may write to its present data, and no copy is made.
    if (data->PrepareWrite()) return;
    // Other views share the data: this view moves to a copy of its own.
    data->AddRef();
    // The extra reference taken above keeps the data alive through the detach and the clone, even
    // if the detach gives up the last other one.
    data->DetachRef(ref);
    CIGrTextureData* copy = data->Clone(data->GetFlags());
    data->Release();
    ref->m_data = copy;
    copy->AttachRef(ref, 0);
    ++State().copyCount;
}

void GrTextureFlush(CIGrTextureRef* ref) { ref->Data()->Flush(); }
uint32_t GrTextureGetKind(CIGrTextureRef* ref) { return ref->Data()->GetKind(); }
uint32_t GrTextureIsReady(CIGrTextureRef* ref) { return ref->Data()->IsReady(); }
uint32_t GrTextureGetCopyCount() { return State().copyCount; }

CIGrTextureData* GrTextureLookup(uint32_t id) {
    // Logged first, because the lookup below is fatal for an id that names nothing.
    if (GrIdFind(GR_ID_TEXTURE, id) == nullptr)
        LogPrintfA(kLogError, "Dereferenced id object of type %u is null.\n", GR_ID_TEXTURE);
    return static_cast<CIGrTextureData*>(GrIdLookup(GR_ID_TEXTURE, id));
}

// ---- Callback slots -------------------------------------------------------------

void DdiTextureReleaseImage(uint32_t id) { GrTextureLookup(id)->DiscardImage(); }

void DdiTextureGetDesc(uint32_t id, uint32_t size[2], uint32_t* levels, uint32_t* flags) {
    GrTextureLookup(id)->Describe(size, levels, flags);
}

uint32_t DdiTextureGetUploadFormat(uint32_t id, uint32_t index, uint32_t* format,
                                   uint32_t* bitsPerPixel) {
    // A back end can count index up from 0 until the result is 0. Both outputs are written even
    // then: IMG_FORMAT_NONE and 0 bits.
    uint32_t f = GrTextureUploadCandidate(GrTextureLookup(id)->GetFormat(), index);
    *format = f;
    *bitsPerPixel = f < IMG_FORMAT_COUNT ? ImgFormatGetBits(f) : 0;
    return f < IMG_FORMAT_COUNT ? 1 : 0;
}

uint32_t DdiTextureGetKind(uint32_t id) { return GrTextureLookup(id)->GetKind(); }

// Asks GrIdFind directly, since an unknown id is a valid question here and GrTextureLookup would
// not survive it.
uint32_t DdiTextureExists(uint32_t id) { return GrIdFind(GR_ID_TEXTURE, id) != nullptr ? 1 : 0; }

void GrTexCallbacksInit() {
    DdiCallbacks& t = GrDdiCallbackTable();
    t.textureReleaseImage = DdiTextureReleaseImage;
    t.textureBlt = DdiTextureBlt;
    t.textureBltRect = DdiTextureBltRect;
    // The table holds this slot under an opaque type; a caller must cast it back to the real
    // signature before the call.
    t.textureCubeBlt = reinterpret_cast<DdiOpaqueProc>(&DdiTextureCubeBlt);
    t.textureGetDesc = DdiTextureGetDesc;
    t.textureGetUploadFormat = DdiTextureGetUploadFormat;
    t.textureGetKind = DdiTextureGetKind;
    t.textureExists = DdiTextureExists;
}

// Resets the copy count alone; textures and the callback table stay as they are.
void GrTexShutdown() { State() = TexState{}; }
