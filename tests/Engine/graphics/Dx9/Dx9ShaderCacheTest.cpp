// The generated-shader cache against a device stand-in that refuses vertex
// shaders on request: the lowering order, the entry kept under the key asked
// for, and a key that no lowering saves.

#include <deque>

#include "Base/rtl/Log.h"
#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9ShaderGen.h"

namespace {

// Adds one to the device's counter when made and takes one away when destroyed. A count above zero
// after the cache is gone therefore means that a reference to some shader was never given back.
class CFakeShader : public CRecCom<IDirect3DVertexShader9> {
public:
    explicit CFakeShader(uint32_t* live) : m_live(live) { ++*m_live; }
    virtual ~CFakeShader() { --*m_live; }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetFunction(void*, UINT*) override { return E_FAIL; }

private:
    // Points at the live field of the device that made the shader, so the device has to outlive
    // its shaders.
    uint32_t* m_live;
};

// Keeps every program it is asked to create; answers from a list of results.
class CShaderDevice : public CRecDevice9Stubs {
public:
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* code,
                                                 IDirect3DVertexShader9** shader) override {
        // No length comes with the code, so the scan runs to the end token 0x0000FFFF. That token
        // is stored too, which lets a kept program compare equal to the full output of Program().
        const DWORD* end = code;
        while (*end != 0x0000FFFF) ++end;
        programs.emplace_back(code, end + 1);
        HRESULT hr = S_OK;
        // Each call uses up one queued result, and an empty queue means success. A test that
        // queues n failures thus refuses exactly the next n attempts.
        if (!results.empty()) {
            hr = results.front();
            results.pop_front();
        }
        *shader = SUCCEEDED(hr) ? new CFakeShader(&live) : nullptr;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* vs) override {
        setShaders.push_back(vs);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override {
        setFvfs.push_back(fvf);
        return S_OK;
    }
    std::deque<HRESULT> results;
    std::vector<std::vector<uint32_t>> programs;
    std::vector<IDirect3DVertexShader9*> setShaders;
    std::vector<DWORD> setFvfs;
    uint32_t live = 0;
};

// Gives the tokens expected for a key by calling the generator directly. The bone count of 20 must
// stay equal to the one in Get(), or the programs of a skinned format could differ.
std::vector<uint32_t> Program(uint32_t key, uint32_t fvf, const std::vector<uint32_t>& words) {
    Array<uint32_t> tokens;
    Array<Dx9ConstBinding> bindings;
    Dx9ShaderGenerate(&tokens, &bindings, key, fvf, static_cast<uint32_t>(words.size()),
                      words.data(), 20);
    return std::vector<uint32_t>(tokens.begin(), tokens.end());
}

std::vector<std::string> g_lines;
void KeepLine(uint32_t level, const char16_t* text) {
    std::string s;
    for (const char16_t* p = text; *p; ++p) s += static_cast<char>(*p);
    // Lines of other levels are dropped, so the tests can compare the whole list with the errors
    // they expect.
    if (level == kLogError) g_lines.push_back(s);
}

class Dx9ShaderCacheTest : public testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        LogAddSink(KeepLine);
        m_device = new CShaderDevice;
        m_cache = Dx9ShaderCacheCreate(m_device);
    }
    void TearDown() override {
        // The cache goes first because destroying it is what releases the shaders, and the count
        // is read while the test still holds the device.
        Dx9ShaderCacheDestroy(m_cache);
        EXPECT_EQ(m_device->live, 0u) << "a device shader was not released";
        m_device->Release();
        LogRemoveSink(KeepLine);
    }
    IDirect3DVertexShader9* Get(uint32_t key, uint32_t fvf, const std::vector<uint32_t>& words,
                                const Dx9ConstBinding** b = nullptr, uint32_t* n = nullptr) {
        const Dx9ConstBinding* bb;
        uint32_t nn;
        // Callers that do not care about the bindings leave b and n null, and the results then
        // land in the two locals.
        return Dx9GetVertexShader(m_cache, b ? b : &bb, n ? n : &nn, DX9_SHADER_GENERATED, key, fvf,
                                  static_cast<uint32_t>(words.size()), words.data(), 20);
    }
    CShaderDevice* m_device = nullptr;
    Dx9ShaderCache* m_cache = nullptr;
};

const char kReduce[] = "Failed to create vertex shader, reducing complexity.\n";

TEST_F(Dx9ShaderCacheTest, RefusalsLowerPointLightsThenDirectionalThenHaze) {
    // 3 point lights, 2 directional, haze depth, diffuse: the attempts, in order.
    const uint32_t fvf = 0x112;
    const std::vector<uint32_t> words = {0x00, 0x0A};
    // The low three bits count directional lights and the next three point lights: 0x11A is 0x100
    // + 3 * 8 + 2. Each refusal takes off one point light (8), then one directional light (1), and
    // the last step switches haze off with 0x80.
    const uint32_t attempts[] = {0x11A, 0x112, 0x10A, 0x102, 0x101, 0x100, 0x180};
    for (uint32_t refusals = 0; refusals <= 7; ++refusals) {
        SCOPED_TRACE(refusals);
        // A fresh cache for each round, since the entry left by the round before would answer the
        // same key without any attempt.
        Dx9ShaderCacheDestroy(m_cache);
        m_cache = Dx9ShaderCacheCreate(m_device);
        m_device->programs.clear();
        m_device->results.assign(refusals, E_FAIL);
        g_lines.clear();
        const Dx9ConstBinding* b = nullptr;
        // Starts at a value no program here has, so the zero checked after a total refusal must
        // have been written by the call.
        uint32_t n = 99;
        IDirect3DVertexShader9* vs = Get(0x11A, fvf, words, &b, &n);
        // Two refusals mean three attempts, the third being accepted. Seven refusals use up the
        // list, so there is no eighth.
        const uint32_t tried = refusals < 7 ? refusals + 1 : 7;
        ASSERT_EQ(m_device->programs.size(), tried);
        for (uint32_t i = 0; i < tried; ++i)
            EXPECT_EQ(m_device->programs[i], Program(attempts[i], fvf, words)) << i;
        // Every refusal logs this line, the last one included; the final message then follows as
        // an eighth line when all seven fail.
        std::vector<std::string> want(refusals, kReduce);
        if (refusals == 7) {
            EXPECT_EQ(vs, nullptr);
            EXPECT_EQ(n, 0u);
            want.push_back(
                "Vertex shader key 0x11a, vertex format 0x112 refused; its items are "
                "not drawn.");
        } else {
            ASSERT_NE(vs, nullptr);
            // The bindings are those of the accepted program.
            Array<uint32_t> t;
            Array<Dx9ConstBinding> expect;
            Dx9ShaderGenerate(&t, &expect, attempts[refusals], fvf, 2, words.data(), 20);
            ASSERT_EQ(n, expect.Count());
            for (uint32_t i = 0; i < n; ++i) {
                EXPECT_EQ(b[i].index, expect[i].index);
                EXPECT_EQ(b[i].word, expect[i].word);
            }
        }
        EXPECT_EQ(g_lines, want);
        // The entry keeps what it got under the key asked for: no new attempt, no log.
        g_lines.clear();
        // The queue of failures is empty by now, so a new attempt would succeed. Getting null
        // again after seven refusals shows that the failure itself is kept.
        EXPECT_EQ(Get(0x11A, fvf, words), vs);
        EXPECT_EQ(m_device->programs.size(), tried);
        EXPECT_TRUE(g_lines.empty());
        EXPECT_EQ(Dx9ShaderCacheCount(m_cache), 1u);
    }
}

TEST_F(Dx9ShaderCacheTest, HazeOffWithoutLightsHasOneAttempt) {
    // One failure is enough: 0x180 has no lights to take off and haze is already off. A second
    // attempt would succeed and give a shader.
    m_device->results = {E_FAIL};
    EXPECT_EQ(Get(0x0180, 0x012, {}), nullptr);
    EXPECT_EQ(m_device->programs.size(), 1u);
    EXPECT_EQ(g_lines.size(), 2u);
    // Asking again neither retries nor logs.
    EXPECT_EQ(Get(0x0180, 0x012, {}), nullptr);
    EXPECT_EQ(m_device->programs.size(), 1u);
    EXPECT_EQ(g_lines.size(), 2u);
}

TEST_F(Dx9ShaderCacheTest, KeysDifferInEveryWordButPastTheCount) {
    IDirect3DVertexShader9* a = Get(0x101, 0x112, {0x00});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Get(0x101, 0x112, {0x00}), a);
    // Each entry departs from the first key in one respect: key, format, word value or word count.
    // The zero word in {0, 0} still counts, so it is not the same as {0}.
    const struct {
        uint32_t key, fvf;
        std::vector<uint32_t> words;
    } others[] = {{0x102, 0x112, {0x00}},
                  {0x101, 0x212, {0x00}},
                  {0x101, 0x112, {0x01}},
                  {0x101, 0x112, {0x00, 0x00}},
                  {0x101, 0x112, {}}};
    uint32_t count = 1;
    for (auto& o : others) {
        IDirect3DVertexShader9* s = Get(o.key, o.fvf, o.words);
        EXPECT_NE(s, a);
        EXPECT_EQ(Dx9ShaderCacheCount(m_cache), ++count);
    }
    // Six entries took six programs, so the repeated request for the first key created none.
    EXPECT_EQ(m_device->programs.size(), count);
}

TEST_F(Dx9ShaderCacheTest, DrawKeyFromFlagsFogAndLights) {
    Dx9Device dev;
    dev.d3d = m_device;
    dev.boneCapacity = 20;
    Dx9ShaderBlock block;
    block.cache = m_cache;
    const uint32_t words[] = {0x00};
    const Dx9VertexShaderInfo info{DX9_SHADER_GENERATED, VkfDiffuse, 1, words};
    uint32_t regs[kGrBuiltinCount];
    // The expected key is built from its parts: 9 and 10 lights keep 1 and 2, giving 2 * 8 + 1 =
    // 0x11, and depth haze and wrap add 0x100 and 0x800 for 0x911.
    const struct {
        bool fog, height;
        uint32_t drawFlags, nd, np, key;
    } cases[] = {
        {false, false, 0, 1, 0, 0x181},  // fog off: haze off
        {true, false, 0, 1, 2, 0x111},   // depth haze
        {true, true, 0, 3, 1, 0x14B},    // height band
        {true, true, DX9_DRAW_NO_HAZE, 0, 0, 0x180},
        {true, false, DX9_DRAW_WRAP, 9, 10, 0x911},  // counts keep their low 3 bits
    };
    for (auto& c : cases) {
        dev.fogOn = c.fog;
        dev.heightOn = c.height;
        m_device->programs.clear();
        ASSERT_TRUE(Dx9BindVertexShader(&dev, &block, info, c.drawFlags, 0x112, c.nd, c.np, nullptr,
                                        0, regs));
        ASSERT_EQ(m_device->programs.size(), 1u) << std::hex << c.key;
        EXPECT_EQ(m_device->programs[0], Program(c.key, 0x112, {0x00})) << std::hex << c.key;
    }
    // The same draw again: no new shader, no device call.
    size_t sets = m_device->setShaders.size();
    EXPECT_EQ(sets, std::size(cases));
    // All five draws share one vertex format, so it reaches the device once while the shader
    // changes each time.
    EXPECT_EQ(m_device->setFvfs, std::vector<DWORD>{0x112});
    // Fog and height still hold the last case's values, and 1 and 2 lights equal 9 and 10 in their
    // low three bits. The key is 0x911 again, which is already bound.
    ASSERT_TRUE(
        Dx9BindVertexShader(&dev, &block, info, DX9_DRAW_WRAP, 0x112, 1, 2, nullptr, 0, regs));
    EXPECT_EQ(m_device->setShaders.size(), sets);
    EXPECT_EQ(m_device->setFvfs.size(), 1u);
    // The built-in registers: a position-only key binds grWorldViewProj at c0
    // (its first read) for 4 registers, and nothing it does not read.
    dev.fogOn = false;
    const Dx9VertexShaderInfo plain{DX9_SHADER_GENERATED, 0, 0, nullptr};
    ASSERT_TRUE(Dx9BindVertexShader(&dev, &block, plain, 0, 0x002, 0, 0, nullptr, 0, regs));
    // The count sits in the high half and the register in the low half, so 0x40000 is 4 registers
    // from c0. 0xFFFFFFFF marks a built-in the program does not bind.
    EXPECT_EQ(regs[kGrWorldViewProj], 0x40000u);
    for (uint32_t i = 0; i < kGrBuiltinCount; ++i)
        EXPECT_EQ(regs[i], i == kGrWorldViewProj ? 0x40000u : 0xFFFFFFFFu) << i;
    EXPECT_EQ(m_device->setFvfs, (std::vector<DWORD>{0x112, 0x002}));
    // A key the device refuses in every form: the item is skipped, nothing is set.
    m_device->results = {E_FAIL};
    sets = m_device->setShaders.size();
    EXPECT_FALSE(Dx9BindVertexShader(&dev, &block, plain, 0, 0x012, 0, 0, nullptr, 0, regs));
    EXPECT_EQ(m_device->setShaders.size(), sets);
}

}  // namespace
