// Stage programs: a material's stage records become the states a pass sets
// through the shadow (on a recording device), passes that cannot be drawn
// leave a program without passes and a log line, and on the real device
// under the test display a stage program draws a textured quad whose pixels
// are read back.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Decl.h"
#include "Engine/graphics/Dx9/Dx9Program.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9ShaderStage.h"
#include "Engine/graphics/DxCommon/GrDxReadBack.h"
#include "Engine/graphics/GrId.h"

namespace {

// Builds stage programs from material records that each test supplies and checks what they do to a
// device. Material() is the shared state: a test fills its passes, the BuildPass callback hands
// them out when a program is built, and the same object logs the counts asked for and the ids
// marked resident. Most tests draw through Dx9DrawProgramPass on a recording device and compare
// the ordered call list that Take() empties. The last test sends the same kind of records through
// a real device and compares pixels read back from a 32 x 32 target.
constexpr uint32_t N = 0xFFFFFFFFu;

// The fields are filled by position, so the argument order must follow GrMatStage. The last three
// are fixed at N here; a test that needs them has to build its record itself.
GrMatStage Stage(uint32_t args, uint32_t colorOp, uint32_t alphaOp, uint32_t flags = 0,
                 uint32_t texture = 0, uint32_t uv = 0) {
    return {args, colorOp, alphaOp, flags, texture, uv, N, N, N};
}
// Closes the record list of a pass. The blend number sits in the field that Stage() uses for the
// colour operation, so End(7) means blend 7, not operation 7. It counts as a record: a pass with
// one stage has two.
GrMatStage End(uint32_t blend) { return {0, blend, 24, 0, N, 0, N, N, N}; }

// The material side: per description, its passes' records (the largest
// form that fits the allowed count is given); the last pass is marked.
struct StandIn {
    // Nested as description, pass, form, records. Forms must be listed from smallest to largest,
    // because BuildPass searches from the back and takes the first one that fits.
    std::map<uint32_t, std::vector<std::vector<std::vector<GrMatStage>>>> passes;
    // Makes BuildPass return pass 0 for any pass number and never set isLast, which drives the
    // builder into its pass limit.
    std::map<uint32_t, bool> neverLast;
    std::vector<uint32_t> asked;  // allowed counts, in order
    // Pairs of (type, id) in call order, as SetResident received them.
    std::vector<std::pair<uint32_t, uint32_t>> resident;
};
// The callbacks are plain functions without a context argument, so they reach the test's data
// through this one static object.
StandIn& Material() {
    static StandIn m;
    return m;
}

// counts[pass] is the allowed number of records on entry and the number written on success. A
// return of 0 means that there is no such pass or that no form is small enough; counts is then
// left as it was.
uint32_t BuildPass(uint32_t desc, uint32_t pass, uint32_t* counts, GrMatStage* out,
                   uint32_t* descFlags, uint32_t* isLast) {
    StandIn& m = Material();
    // Logged before any early return, so failed requests count too: the case without a pass 0
    // still expects {3}.
    m.asked.push_back(counts[pass]);
    *descFlags = 0;
    // An unknown description gets an empty entry here and leaves through the next line.
    auto& passes = m.passes[desc];
    if (passes.empty()) return 0;
    const uint32_t p = m.neverLast[desc] ? 0 : pass;  // the same pass again and again
    if (p >= passes.size()) return 0;
    const auto& forms = passes[p];
    // With forms of 2 and 3 records, an allowed count of 3 picks the second form; a count of 2
    // skips it and picks the first.
    for (size_t i = forms.size(); i-- > 0;) {
        if (forms[i].size() > counts[pass]) continue;
        std::memcpy(out, forms[i].data(), forms[i].size() * sizeof(GrMatStage));
        counts[pass] = uint32_t(forms[i].size());
        *isLast = !m.neverLast[desc] && pass + 1 == passes.size();
        return 1;
    }
    return 0;
}

// The first argument is ignored, so the expectations say nothing about it.
void SetResident(uint32_t, uint32_t type, uint32_t id) {
    Material().resident.push_back({type, id});
}

// Starts from the recorder's table and replaces three entries. The table is static because the
// device record keeps only a pointer to it; each call refreshes the same object.
const DdiCallbacks* Callbacks() {
    static DdiCallbacks cb;
    cb = *RecCallbacks();
    cb.materialBuildPass = BuildPass;
    cb.idSetResident = SetResident;
    cb.materialIsFileBased = nullptr;
    return &cb;
}

// Kinds without a stage leave it 0, and 'p' leaves state 0 as well, so that whole calls can be
// compared field by field.
struct Call {
    char kind;  // 'r' render, 's' sampler, 't' texture stage, 'p' pixel shader
    uint32_t stage, state, value;
    bool operator==(const Call& o) const {
        return kind == o.kind && stage == o.stage && state == o.state && value == o.value;
    }
};
// GoogleTest finds this by argument-dependent lookup and uses it to print call lists when an
// expectation fails.
void PrintTo(const Call& c, std::ostream* os) {
    *os << c.kind << "(" << c.stage << ", " << c.state << ", 0x" << std::hex << c.value << ")";
}

// Notes each state call and reports success without applying anything. The order of the calls is
// kept, and the tests compare it.
class CStageDevice : public CRecDevice9Stubs {
public:
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
        calls.push_back({'r', 0, static_cast<uint32_t>(s), v});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD st, D3DSAMPLERSTATETYPE s, DWORD v) override {
        calls.push_back({'s', st, static_cast<uint32_t>(s), v});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD st, D3DTEXTURESTAGESTATETYPE s,
                                                   DWORD v) override {
        calls.push_back({'t', st, static_cast<uint32_t>(s), v});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* ps) override {
        // Reduced to set or not set, since an address would not be a stable value to expect.
        calls.push_back({'p', 0, 0, ps ? 1u : 0u});
        return S_OK;
    }
    std::vector<Call> calls;
};

// A device record over the recording device: two texture stages.
class Dx9ShaderStageTest : public Dx9Test {
protected:
    // Fills in the device record by hand instead of creating a device through the command buffer.
    // With two texture stages the first count asked for is 3: two stage records and the closing
    // one.
    void SetUp() override {
        Dx9Test::SetUp();
        // The static object outlives a test, so passes and logs from the previous one have to go.
        Material() = StandIn{};
        m_dev.id = 1;
        m_dev.d3d = m_device;
        m_dev.cb = Callbacks();
        m_dev.adapter.textureStages = 2;
        m_dev.shaders = new Dx9ShaderBlock;
        m_dev.shaders->cache = Dx9ShaderCacheCreate(m_device);
    }
    // The shader block goes first: its cache was created on m_device, which may be destroyed by
    // the Release that follows.
    void TearDown() override {
        Dx9ReleaseShaderBlock(&m_dev);
        m_device->Release();
        Dx9Test::TearDown();
    }
    // Swapping with an empty list means each expectation sees only the calls made since the
    // previous Take().
    std::vector<Call> Take() {
        std::vector<Call> c;
        c.swap(m_device->calls);
        return c;
    }
    CStageDevice* m_device = new CStageDevice;
    Dx9Device m_dev;
};

TEST_F(Dx9ShaderStageTest, PassSetsItsStatesThroughTheShadow) {
    // Stage 0 selects the texture (clamped in U); blend 7 (source alpha,
    // inverse source alpha) with alpha test; the device's fog is on.
    Material().passes[5] = {{{Stage(0x3, 0, 0, 0x80), End(7)}}};
    m_dev.fogOn = true;
    m_dev.fogColor = 0x00112233;
    // The shadow starts with a non-null shader so that the pass has one to remove. That produces
    // the final 'p' entry below; with a null shader in the shadow no such call is made.
    m_dev.shaders->shadow.pixelShader = reinterpret_cast<IDirect3DPixelShader9*>(8);

    Dx9Program* p = Dx9GetProgram(&m_dev, 5);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsValid());
    EXPECT_EQ(p->GetPassCount(), 1u);
    // One entry means that a single request was enough: the two records fit into the three
    // allowed.
    EXPECT_EQ(Material().asked, std::vector<uint32_t>{3});
    EXPECT_EQ(Material().resident,
              (std::vector<std::pair<uint32_t, uint32_t>>{{GR_ID_MATERIAL_DESC, 5}}));
    EXPECT_EQ(Dx9PrecacheProgram(&m_dev, 5), 0u);

    Dx9PassDesc pass;
    bool last = false;
    ASSERT_TRUE(Dx9DrawProgramPass(&m_dev, 5, 0, &pass, &last));
    EXPECT_TRUE(last);
    EXPECT_EQ(pass.pixelConsts, nullptr);
    EXPECT_EQ(pass.stageCount, 1u);
    EXPECT_EQ(pass.stageTexture[0], 0u);
    EXPECT_EQ(pass.coordCount, 1u);
    EXPECT_EQ(pass.coordWords[0], 0u);
    // N marks a coordinate set without a texture transform.
    EXPECT_EQ(pass.transformWords[0], N);
    EXPECT_EQ(pass.flags, 0u);
    // Only states that differ from the defaults appear: V addressing stays at wrap and is absent.
    // Alpha reference 1 with greater-or-equal drops only texels whose alpha is 0.
    const std::vector<Call> expect = {
        {'t', 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
        {'s', 0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
        {'s', 0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
        {'s', 0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
        {'s', 0, D3DSAMP_MIPFILTER, D3DTEXF_POINT},
        {'r', 0, D3DRS_ALPHATESTENABLE, 1},
        {'r', 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {'r', 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {'r', 0, D3DRS_CULLMODE, D3DCULL_NONE},
        {'r', 0, D3DRS_ALPHAREF, 1},
        {'r', 0, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
        {'r', 0, D3DRS_ALPHABLENDENABLE, 1},
        {'r', 0, D3DRS_FOGCOLOR, 0x00112233},
        {'r', 0, D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE},
        {'p', 0, 0, 0},
    };
    EXPECT_EQ(Take(), expect);
    // The same pass again changes nothing.
    ASSERT_TRUE(Dx9DrawProgramPass(&m_dev, 5, 0, &pass, &last));
    EXPECT_EQ(Take(), std::vector<Call>{});

    Dx9VertexShaderInfo info{};
    p->GetVertexShaderInfo(0, &info);
    EXPECT_EQ(info.shaderId, DX9_SHADER_GENERATED);
    EXPECT_EQ(info.keyFlags, 0u);
    ASSERT_EQ(info.wordCount, 1u);
    EXPECT_EQ(info.words[0], 0u);

    // Blend 10 brings its own fog colour (white); the lit diffuse stage 0
    // (args bit 4) asks for the lit colour in the key. Without fog the
    // colour goes back to the default.
    Material().passes[6] = {{{Stage(0x10 | 0x2, 13, 0), End(10)}}};
    // Nothing has asked for description 6 before, so the draw call itself has to build the
    // program; Dx9FindProgram relies on that further down.
    ASSERT_TRUE(Dx9DrawProgramPass(&m_dev, 6, 0, &pass, &last));
    // Filters, culling, blend enable and stencil pass are the same in both passes and therefore
    // missing here. What the first pass set and this one does not name returns to its default.
    const std::vector<Call> second = {
        {'t', 0, D3DTSS_COLOROP, D3DTOP_MODULATE},  // back to stage 0's default
        {'t', 0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
        {'s', 0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
        {'r', 0, D3DRS_ALPHATESTENABLE, 0},
        {'r', 0, D3DRS_ALPHAREF, 0},
        {'r', 0, D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {'r', 0, D3DRS_SRCBLEND, D3DBLEND_INVSRCCOLOR},
        {'r', 0, D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR},
        {'r', 0, D3DRS_FOGCOLOR, 0xFFFFFFFFu},
    };
    EXPECT_EQ(Take(), second);
    Dx9FindProgram(&m_dev, 6)->GetVertexShaderInfo(0, &info);
    EXPECT_EQ(info.keyFlags, uint32_t(VkfDiffuse));
    // The program is not rebuilt, yet the fog colour changes: it is chosen at draw time from the
    // device's fog switch and not fixed in the program.
    m_dev.fogOn = false;
    ASSERT_TRUE(Dx9DrawProgramPass(&m_dev, 6, 0, &pass, &last));
    EXPECT_EQ(Take(), (std::vector<Call>{{'r', 0, D3DRS_FOGCOLOR, 0}}));
}

TEST_F(Dx9ShaderStageTest, PassesThatCannotBeDrawnLeaveNoPassesAndALogLine) {
    const GrMatStage ok = Stage(0x3, 0, 0);
    const GrMatStage unsupported = Stage(0x3, 1, 0);
    // asked lists the allowed counts expected over the whole build, so its length is also the
    // number of BuildPass calls.
    const struct {
        const char* what;
        std::vector<std::vector<std::vector<GrMatStage>>> passes;
        bool neverLast;
        bool valid;
        const char* log;  // part of the log line; null for none
        std::vector<uint32_t> asked;
    } cases[] = {
        // One record fewer is asked for and fits.
        {"lowered", {{{ok, End(0)}, {ok, unsupported, End(0)}}}, false, true, nullptr, {3, 2}},
        {"unsupported", {{{unsupported, End(0)}}}, false, false, "pass 0 cannot be drawn", {3}},
        {"current on stage 0", {{{Stage(0x2, 0, 0), End(0)}}}, false, false, "invalid", {3}},
        {"unknown coordinate set",
         {{{Stage(0x3, 0, 0, 0, 0, uint32_t(-5)), End(0)}}},
         false,
         false,
         "invalid",
         {3}},
        {"projected without three-dimensional coordinates",
         {{{Stage(0x3, 0, 0, 0x1000, 0, N), End(0)}}},
         false,
         false,
         "invalid",
         {3}},
        {"second pass broken",
         {{{ok, End(0)}}, {{Stage(0x3, 0, 30), End(0)}}},
         false,
         false,
         "pass 1 cannot be drawn",
         {3, 3}},
        {"never the last pass",
         {{{ok, End(0)}}},
         true,
         false,
         "more than 8 passes",
         {3, 3, 3, 3, 3, 3, 3, 3}},
        {"no pass 0", {}, false, false, nullptr, {3}},
    };
    // Raised before use, so the cases run as 11 to 18. Each needs its own id because a program,
    // once built, is kept for its description.
    uint32_t id = 10;
    for (const auto& c : cases) {
        ++id;
        Material().passes[id] = c.passes;
        Material().neverLast[id] = c.neverLast;
        // The logs are emptied per case; the recorded device calls are deliberately not, as they
        // are checked together after the loop.
        Material().asked.clear();
        Material().resident.clear();
        RecLogLines().clear();
        Dx9Program* p = Dx9GetProgram(&m_dev, id);
        // A description that cannot be drawn still gets a program object; only IsValid() tells the
        // two apart.
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(p->IsValid(), c.valid) << c.what;
        EXPECT_EQ(Dx9PrecacheProgram(&m_dev, id), c.valid ? 0u : 7u) << c.what;
        // Checked after both the get and the precache call, so it also shows that a failed program
        // is remembered and not built a second time.
        EXPECT_EQ(Material().asked, c.asked) << c.what;
        // Resident in every case.
        EXPECT_EQ(Material().resident.size(), 1u) << c.what;
        // A missing pass 0 is invalid but silent; the other failures log exactly one line, naming
        // the material by its id.
        if (c.log) {
            ASSERT_EQ(RecLogLines().size(), 1u) << c.what;
            EXPECT_NE(RecLogLines()[0].find(c.log), std::string::npos) << RecLogLines()[0];
            EXPECT_NE(RecLogLines()[0].find("Material " + std::to_string(id)), std::string::npos)
                << RecLogLines()[0];
        } else {
            EXPECT_TRUE(RecLogLines().empty()) << c.what;
        }
        Dx9PassDesc pass;
        bool last = false;
        EXPECT_EQ(Dx9DrawProgramPass(&m_dev, id, 0, &pass, &last), c.valid) << c.what;
    }
    // Only the drawable one set states.
    const std::vector<Call> drawn = {{'t', 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                                     {'s', 0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                                     {'s', 0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                                     {'s', 0, D3DSAMP_MIPFILTER, D3DTEXF_POINT},
                                     {'r', 0, D3DRS_CULLMODE, D3DCULL_NONE},
                                     {'r', 0, D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE}};
    // Covers all eight cases at once: a failing draw that touched any state would add entries to
    // this list.
    EXPECT_EQ(Take(), drawn);
    // Releasing the description empties its slot.
    Dx9ReleaseProgram(&m_dev, id);
    EXPECT_EQ(Dx9FindProgram(&m_dev, id), nullptr);
}

// The device choices are made before the first draw because the state blocks are produced when the
// program is built.
TEST_F(Dx9ShaderStageTest, BlocksAreBakedWithTheDevicesFilterChoiceAndFlags) {
    // Linear mip filtering on, anisotropic minification offered and display
    // setting 12 at 1 in the current mode: every stage filters
    // anisotropically with linear mips. Bump mapping refused by the
    // compatibility flags makes the bump stage untranslatable.
    m_dev.linearMip = true;
    m_dev.adapter.caps = DX9_CAP_ANISOTROPY;
    m_dev.adapter.compat = 0x400;
    Front().Set(Front().mode, 12, 1);
    Material().passes[3] = {{{Stage(0x3, 0, 0), End(0)}}};
    Material().passes[4] = {{{Stage(0x3, 23, 0), End(0)}}};
    Dx9PassDesc pass;
    bool last = false;
    ASSERT_TRUE(Dx9DrawProgramPass(&m_dev, 3, 0, &pass, &last));
    const std::vector<Call> expect = {
        {'t', 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
        {'s', 0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
        {'s', 0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC},
        {'s', 0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
        {'s', 0, D3DSAMP_MAXANISOTROPY, 4},
        {'r', 0, D3DRS_CULLMODE, D3DCULL_NONE},
        {'r', 0, D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE},
    };
    EXPECT_EQ(Take(), expect);
    // 7 is the same result that the undrawable passes give, here caused by the compatibility word
    // and not by the records themselves.
    EXPECT_EQ(Dx9PrecacheProgram(&m_dev, 4), 7u);
}

// ---- The real device -----------------------------------------------------------------

RecReadBack g_readBack;
std::vector<uint32_t>& g_pixels = g_readBack.pixels;
// The target object is a template argument, which makes this a plain function pointer and requires
// g_readBack to have static storage.
const DdiReadPixelsProc KeepPixels = RecKeep<&g_readBack>;

class Dx9ShaderStageWineTest : public Dx9Test {
protected:
    // Hooks are cleared after the base set-up, so that whatever it installed does not take part in
    // creating the device.
    void SetUp() override {
        Dx9Test::SetUp();
        Dx9SetHooks(nullptr);
        Material() = StandIn{};
    }
};

TEST_F(Dx9ShaderStageWineTest, StageProgramDrawsATexturedQuad) {
    // Set before the device is created, and equal to the 32 x 32 area read back, so the first and
    // last pixels are corners of the target.
    Front().Set(2, DX9_SET_WIDTH, 32);
    Front().Set(2, DX9_SET_HEIGHT, 32);
    ASSERT_EQ(RecBuf().Create(0).Run(1), 0u) << "Direct3D 9 is not available";
    ASSERT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
    Dx9Device* d = Dx9DdiGetDevice(1);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->d3d, nullptr);
    d->cb = Callbacks();
    IDirect3DDevice9* dev = d->d3d;

    // A 2 x 2 texture of one colour.
    IDirect3DTexture9* tex = nullptr;
    // A managed texture can be locked directly; a non-dynamic one in the default pool could not.
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
              D3D_OK);
    D3DLOCKED_RECT r;
    ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), D3D_OK);
    // Pitch is in bytes and may exceed the 8 bytes of a row, so rows are stepped by Pitch / 4
    // texels and not by the width.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            static_cast<uint32_t*>(r.pBits)[y * (r.Pitch / 4) + x] = 0xFF20C040u;
    tex->UnlockRect(0);
    // Bound by hand for both draws; nothing below acts on the texture numbers that the pass
    // description returns.
    ASSERT_EQ(dev->SetTexture(0, tex), D3D_OK);

    // Description 1 replaces the target with the complemented texture (args
    // bit 6 on a select): 0xFFFFFF - 0x20C040; description 2 adds the texture
    // (blend one, one).
    Material().passes[1] = {{{Stage(0x1 | 0x40 | 0x2, 0, 0), End(0)}}};
    Material().passes[2] = {{{Stage(0x3, 0, 0), End(3)}}};
    // Per channel, description 1 gives FF - 20 = DF, FF - C0 = 3F and FF - 40 = BF. In description
    // 2 only red gets a share from the background, and no sum saturates.
    const struct {
        uint32_t desc;
        uint32_t expect;
    } cases[] = {
        {1, 0xDF3FBFu}, {2, 0x60C040u},  // 0x400000 + 0x20C040
    };
    for (const auto& c : cases) {
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        // Clearing per case keeps the additive draw from adding to the first result. Depth 1.0
        // lies behind the quad at 0.5.
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF400000u, 1.0f, 0);
        Dx9PassDesc pass;
        bool last = false;
        ASSERT_TRUE(Dx9DrawProgramPass(d, c.desc, 0, &pass, &last)) << c.desc;
        uint32_t regs[kGrBuiltinCount];
        // Position and texture-coordinate set 0.
        ASSERT_TRUE(
            Dx9BindVertexProgram(d, c.desc, 0, 0, Dx9FvfFromGrFvf(0x101), 0, 0, nullptr, 0, regs));
        // Every matrix the program reads is the identity.
        const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        // Each entry packs the first register in the low 16 bits and the register count in the
        // high 16; N means the program does not use that value. 0x00040008 would be four registers
        // from 8.
        for (uint32_t i = 0; i < kGrBuiltinCount; ++i) {
            if (regs[i] == N) continue;
            const uint32_t count = regs[i] >> 16;
            // The upload reads count rows of four floats from identity, so more than four would
            // run past the array.
            ASSERT_LE(count, 4u) << i;
            ASSERT_EQ(dev->SetVertexShaderConstantF(regs[i] & 0xFFFF, &identity[0][0], count),
                      D3D_OK);
        }
        // Position, then u and v. With identity matrices the corners at -1 and 1 fill the whole
        // target; v runs downwards, hence 1 at the bottom.
        const float quad[4][5] = {
            {-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, -1, 0.5f, 1, 1}, {1, 1, 0.5f, 1, 0}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
        dev->EndScene();
        std::vector<uint32_t> out(32 * 32);
        g_pixels.clear();
        EXPECT_EQ(RecBuf().Read(KeepPixels, 0, 32, 32, out.data()).Run(1), 0u);
        // Must hold before the indexing below, which would otherwise read outside the vector.
        ASSERT_EQ(g_pixels.size(), 32u * 32u);
        // First corner, centre and last corner together show that the quad reached the whole
        // target. The top byte is masked off, as only colour is compared.
        for (uint32_t p : {g_pixels.front(), g_pixels[32 * 16 + 16], g_pixels.back()})
            EXPECT_EQ(p & 0xFFFFFFu, c.expect) << c.desc;
    }
    // The device holds a reference to a bound texture, so it is unbound before the test gives up
    // its own and destroys the device.
    dev->SetTexture(0, nullptr);
    tex->Release();
    EXPECT_EQ(RecBuf().Op(DDI_OP_DESTROY_DEVICE).Run(1), 0u);
    Pump();
}

}  // namespace
