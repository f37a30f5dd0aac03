// The state shadow: blocks make their states the complete non-default set,
// and only changes reach the device.

#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"

namespace {

// Applies packed state blocks and single states through a Dx9StateShadow and compares the calls
// that get past it. Each test uses a fresh recording device and a fresh shadow, and its steps
// build on one another, since the shadow remembers what earlier steps set. Take() empties the call
// list between steps. States are written as raw Direct3D 9 enumeration numbers, so 19 and 20 are
// the source and destination blend.
struct Call {
    char kind;  // 'r' render, 's' sampler, 't' texture stage, 'p' pixel shader
    uint32_t stage, state, value;
    bool operator==(const Call& o) const {
        return kind == o.kind && stage == o.stage && state == o.state && value == o.value;
    }
};
void PrintTo(const Call& c, std::ostream* os) {
    *os << c.kind << "(" << c.stage << ", " << c.state << ", " << c.value << ")";
}

// Returns success for everything and keeps calls in order. Constant uploads go to separate lists,
// so they do not disturb the state comparisons.
class CStateDevice : public CRecDevice9Stubs {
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
        // Keeps the low 32 bits of the pointer, enough to tell null (0) from the addresses used
        // here.
        calls.push_back({'p', 0, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ps))});
        return S_OK;
    }
    // Only the first register and the count are kept; the uploaded values are not checked.
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg, const float*, UINT n) override {
        vsUploads.push_back({reg, n});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg, const float*, UINT n) override {
        psUploads.push_back({reg, n});
        return S_OK;
    }
    std::vector<Call> calls;
    std::vector<std::pair<UINT, UINT>> vsUploads, psUploads;
};

class Dx9ShaderStateTest : public testing::Test {
protected:
    // Gives up the reference the fixture got from new; the device must not be used afterwards.
    void TearDown() override { m_device->Release(); }
    std::vector<Call> Take() {
        std::vector<Call> c;
        c.swap(m_device->calls);
        return c;
    }
    CStateDevice* m_device = new CStateDevice;
    // Starts out holding the defaults: the first single-state step sets cull mode 3 and expects no
    // call.
    Dx9StateShadow m_shadow;
};

TEST_F(Dx9ShaderStateTest, RenderBlocksReplaceTheNonDefaultSet) {
    // Source blend 5, alpha blend on, fog colour named at its default value.
    const uint32_t a[] = {(1u << 19) | (1u << 27), 1u << (34 - 32), 5, 1, 0};
    // A render block is two mask words followed by one value per set bit, lowest state first.
    // State 34 is bit 2 of the second word, so the values 5, 1, 0 belong to 19, 27 and 34, and the
    // length is 2 + 3 = 5.
    Dx9ApplyRenderStates(m_device, &m_shadow, 5, a);
    // State 34 is sent although 0 is its default: naming a state puts it into the set whatever its
    // value.
    EXPECT_EQ(Take(), (std::vector<Call>{{'r', 0, 19, 5}, {'r', 0, 27, 1}, {'r', 0, 34, 0}}));
    Dx9ApplyRenderStates(m_device, &m_shadow, 5, a);
    EXPECT_TRUE(Take().empty()) << "the same block twice";
    // Only destination blend: the others go back to their defaults, lowest first.
    const uint32_t b[] = {1u << 20, 0, 6};
    Dx9ApplyRenderStates(m_device, &m_shadow, 3, b);
    // The resets come before the new value. State 34 is reset too, because membership in the set
    // counts, not a differing value.
    EXPECT_EQ(Take(), (std::vector<Call>{
                          {'r', 0, 19, 2}, {'r', 0, 27, 0}, {'r', 0, 34, 0}, {'r', 0, 20, 6}}));
    // A block naming nothing resets every non-default state, once.
    const uint32_t none[] = {0, 0};
    Dx9ApplyRenderStates(m_device, &m_shadow, 2, none);
    EXPECT_EQ(Take(), (std::vector<Call>{{'r', 0, 20, 1}}));
    Dx9ApplyRenderStates(m_device, &m_shadow, 2, none);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Dx9ShaderStateTest, SingleRenderStatesCompareWithTheShadow) {
    // The steps depend on their order: each is judged against the value left by the one before.
    // Going back to a default is a real change and is sent, as 22 shows after having been 1.
    const struct {
        uint32_t state, value;
        bool call;
    } steps[] = {
        {22, 3, false},  // cull mode at its default
        {22, 1, true},  {22, 1, false}, {22, 3, true}, {22, 3, false},
        {56, 3, true},  {56, 8, true},  {8, 2, true},
    };
    for (auto& s : steps) {
        Dx9SetRenderState(m_device, &m_shadow, s.state, s.value);
        std::vector<Call> c = Take();
        if (s.call)
            EXPECT_EQ(c, (std::vector<Call>{{'r', 0, s.state, s.value}})) << s.state;
        else
            EXPECT_TRUE(c.empty()) << s.state << " " << s.value;
    }
    // Set through a single call, then dropped by a block that does not name it.
    const uint32_t none[] = {0, 0};
    Dx9ApplyRenderStates(m_device, &m_shadow, 2, none);
    // 22 and 56 were already brought back to 3 and 8, so only state 8 is left to reset.
    EXPECT_EQ(Take(), (std::vector<Call>{{'r', 0, 8, 3}}));
}

TEST_F(Dx9ShaderStateTest, StageAndSamplerBlocksResetToStageDefaults) {
    // Stage 3: colour operation modulate, coordinate index 1.
    const uint32_t st[] = {(1u << 1) | (1u << 11), 4, 1};
    // Stage and sampler blocks have a single mask word, so the length is 1 + 2 = 3. The first 3 is
    // the stage, the second the word count.
    Dx9ApplyStageStates(m_device, &m_shadow, 3, 3, st);
    EXPECT_EQ(Take(), (std::vector<Call>{{'t', 3, 1, 4}, {'t', 3, 11, 1}}));
    const uint32_t none[] = {0};
    Dx9ApplyStageStates(m_device, &m_shadow, 3, 1, none);
    // The default coordinate index is the stage's own number, here 3; the colour operation falls
    // back to 1, disabled.
    EXPECT_EQ(Take(), (std::vector<Call>{{'t', 3, 1, 1}, {'t', 3, 11, 3}}));
    // Stage 0's operation defaults differ.
    const uint32_t st0[] = {(1u << 1) | (1u << 4), 7, 3};
    Dx9ApplyStageStates(m_device, &m_shadow, 0, 3, st0);
    Take();
    Dx9ApplyStageStates(m_device, &m_shadow, 0, 1, none);
    // Stage 0 falls back to modulate (4) for colour and to its first argument (2) for alpha, where
    // a higher stage such as 3 is disabled.
    EXPECT_EQ(Take(), (std::vector<Call>{{'t', 0, 1, 4}, {'t', 0, 4, 2}}));
    // Samplers: each stage has its own shadow.
    const uint32_t smp[] = {(1u << 5) | (1u << 10), 2, 8};
    Dx9ApplySamplerStates(m_device, &m_shadow, 6, 3, smp);
    Dx9ApplySamplerStates(m_device, &m_shadow, 2, 3, smp);
    // Two states on each of two samplers; equal values on sampler 6 do not suppress the calls for
    // sampler 2.
    EXPECT_EQ(Take().size(), 4u);
    Dx9ApplySamplerStates(m_device, &m_shadow, 6, 1, none);
    EXPECT_EQ(Take(), (std::vector<Call>{{'s', 6, 5, 1}, {'s', 6, 10, 1}}));
    Dx9ApplySamplerStates(m_device, &m_shadow, 2, 3, smp);
    // Resetting sampler 6 left the record of sampler 2 alone, so its block is still current.
    EXPECT_TRUE(Take().empty());
}

TEST_F(Dx9ShaderStateTest, ResetSetsEveryTrackedDefault) {
    const uint32_t a[] = {1u << 19, 0, 5};
    Dx9ApplyRenderStates(m_device, &m_shadow, 3, a);
    Take();
    // Sends every tracked default without comparing, unlike the block calls; this is what makes
    // the full counts below possible.
    Dx9ResetShadowStates(m_device, &m_shadow);
    std::vector<Call> c = Take();
    // 11 render states; per stage 0..7: 7 sampler states, 11 stage states
    // (the coordinate index on stage 0 only).
    uint32_t render = 0, sampler = 0, stage = 0;
    for (const Call& x : c) {
        render += x.kind == 'r';
        sampler += x.kind == 's';
        stage += x.kind == 't';
    }
    EXPECT_EQ(render, 11u);
    EXPECT_EQ(sampler, 8u * 7u);
    // 88 calls for the eight stages and one coordinate index, 89 in all.
    EXPECT_EQ(stage, 8u * 11u + 1u);
    const Call expected[] = {{'r', 0, 19, 2}, {'r', 0, 25, 8}, {'r', 0, 56, 8},
                             {'s', 7, 10, 1}, {'t', 0, 11, 0}, {'t', 0, 1, 4},
                             {'t', 7, 1, 1},  {'t', 5, 4, 1},  {'t', 2, 24, 0}};
    // Looks for samples anywhere in the list, so the order of the reset is left open.
    for (const Call& e : expected)
        EXPECT_NE(std::find(c.begin(), c.end(), e), c.end()) << e.kind << e.stage << e.state;
    // Stages above 0 get no coordinate index call from the reset, even though a block that drops
    // one there does send it.
    for (const Call& x : c) EXPECT_FALSE(x.kind == 't' && x.state == 11 && x.stage != 0);
    // A single upload for registers 0 to 7; the vertex side likewise covers 0 to 52 in one call.
    EXPECT_EQ(m_device->psUploads, (std::vector<std::pair<UINT, UINT>>{{0, 8}}));
    EXPECT_EQ(m_device->vsUploads, (std::vector<std::pair<UINT, UINT>>{{0, 53}}));
    // The shadow is at the defaults again: the earlier block applies in full.
    Dx9ApplyRenderStates(m_device, &m_shadow, 3, a);
    // If the reset had left source blend 5 in the shadow, this block would have produced no call.
    EXPECT_EQ(Take(), (std::vector<Call>{{'r', 0, 19, 5}}));
}

TEST_F(Dx9ShaderStateTest, OverlayStates) {
    // Any non-null pointer makes the overlay remove the shader; without it the first expected call
    // would not occur.
    m_shadow.pixelShader = reinterpret_cast<IDirect3DPixelShader9*>(uintptr_t{0x1000});
    Dx9SetOverlayStates(m_device, &m_shadow);
    // Filter 1 and colour operation 4 equal the defaults of stage 0 but are still sent on first
    // use, as in a block that names them.
    EXPECT_EQ(Take(), (std::vector<Call>{{'p', 0, 0, 0},
                                         {'r', 0, 19, 5},
                                         {'r', 0, 20, 6},
                                         {'r', 0, 27, 1},
                                         {'s', 0, 5, 1},
                                         {'s', 0, 6, 1},
                                         {'t', 0, 1, 4},
                                         {'t', 0, 2, 2},
                                         {'t', 0, 3, 0},
                                         {'t', 0, 4, 4},
                                         {'t', 0, 5, 2}}));
    EXPECT_EQ(m_shadow.pixelShader, nullptr);
    // The second call is silent because the first updated the shadow, including its pixel shader
    // pointer.
    Dx9SetOverlayStates(m_device, &m_shadow);
    EXPECT_TRUE(Take().empty());
}

}  // namespace
