// Generated and translated vertex shaders on Wine's real Direct3D 8 (over
// OpenGL on the test display): the device must accept each program with the
// declaration of its vertex format.

#include <windows.h>

#include <d3d8.h>

#include <gtest/gtest.h>

#include "Engine/graphics/Dx8/DxShadAsm.h"
#include "Engine/graphics/Dx8/DxShadXlat.h"
#include "Engine/graphics/Dx8/DxVs.h"
#include "platform/OsDll.h"

namespace {

using CreateProc = IDirect3D8*(WINAPI*)(UINT);

// Each test gets its own window and device. Nothing is drawn, so these tests prove that a program
// is accepted, not that it computes the right result.
class DxVsWineTest : public testing::Test {
protected:
    void SetUp() override {
        // Static, so the library is loaded once and shared by the tests.
        static HOsDll lib = OsDllLoad("d3d8.dll");
        auto create = OsDllProc<CreateProc>(lib, "Direct3DCreate8");
        ASSERT_NE(create, nullptr) << "d3d8.dll is not available";
        m_d3d = create(120);
        ASSERT_NE(m_d3d, nullptr);
        m_window = CreateWindowExW(0, L"STATIC", L"dx8 vertex shaders", WS_OVERLAPPEDWINDOW, 0, 0,
                                   64, 64, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_window, nullptr);
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), S_OK);
        D3DPRESENT_PARAMETERS pp{};
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        // A windowed Direct3D 8 device needs a back buffer in the desktop's format, hence the mode
        // query above.
        pp.BackBufferFormat = mode.Format;
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &m_device),
                  S_OK);
    }
    void TearDown() override {
        // TearDown also runs when an assertion stops SetUp halfway, so each member may still be
        // null. The window goes last because the device uses it.
        if (m_device) m_device->Release();
        if (m_d3d) m_d3d->Release();
        if (m_window) DestroyWindow(m_window);
    }

    void ExpectAccepted(const DxShadKey& key, const Array<uint32_t>& tokens) {
        uint32_t decl[DX_VS_DECL_MAX];
        // The declaration comes from the same key as the program, because the device takes the two
        // together and the inputs have to match.
        DxVsDeclaration(key.fvf, false, decl);
        DWORD handle = 0;
        EXPECT_EQ(
            m_device->CreateVertexShader(reinterpret_cast<const DWORD*>(decl),
                                         reinterpret_cast<const DWORD*>(tokens.Data()), &handle, 0),
            S_OK);
        EXPECT_NE(handle, 0u);
        // A failed creation leaves the handle at 0, which must not be set or deleted.
        if (handle) {
            EXPECT_EQ(m_device->SetVertexShader(handle), S_OK);
            m_device->DeleteVertexShader(handle);
        }
    }

    IDirect3D8* m_d3d = nullptr;
    IDirect3DDevice8* m_device = nullptr;
    HWND m_window = nullptr;
};

// The zeroed key has no texture transforms, and each stage reads the coordinates of its own
// number; a test changes single stages afterwards.
DxShadKey Key(uint32_t fvf, uint32_t haze, uint32_t dir, uint32_t point, uint32_t dual) {
    DxShadKey k{};
    k.dualLight = dual;
    k.fvf = fvf;
    k.haze = haze;
    k.dirLights = dir;
    k.pointLights = point;
    for (uint32_t s = 0; s < 7; ++s) k.texIndex[s] = s;
    k.program = DX_SHAD_GENERATED;
    return k;
}

TEST_F(DxVsWineTest, GeneratedShadersAreAccepted) {
    // Together the keys cover haze 0 to 3, up to two lights of each kind, and dual light on and
    // off.
    DxShadKey keys[] = {
        Key(0x002, 0, 0, 0, 0), Key(0x012, 1, 1, 0, 1), Key(0x052, 0, 2, 2, 1),
        Key(0x016, 3, 1, 1, 0), Key(0x212, 2, 0, 0, 0), Key(0x112, 0, 0, 0, 0),
    };
    keys[4].texIndex[2] = 0;
    keys[4].texTransform[1] = 2;
    keys[5].texIndex[0] = 0x30000;
    keys[5].texTransform[0] = 0x103;
    keys[5].texIndex[1] = 0x10000;
    for (const DxShadKey& key : keys) {
        SCOPED_TRACE(testing::Message() << std::hex << "fvf 0x" << key.fvf);
        Array<uint32_t> tokens;
        Array<DxConstUse> uses;
        uint32_t needs = 0;
        DxShadBuild(0, key, 1, &tokens, &uses, &needs);
        ExpectAccepted(key, tokens);
    }
}

// The device does check programs: an unknown opcode is refused.
TEST_F(DxVsWineTest, ABrokenProgramIsRefused) {
    const DWORD decl[] = {0x20000000, 0x40020000, 0xFFFFFFFF};
    // The version and end tokens are valid, so the refusal comes from what stands between them.
    const DWORD broken[] = {0xFFFE0101, 0x7777, 0x800F0000, 0x0000FFFF};
    DWORD handle = 0;
    EXPECT_TRUE(FAILED(m_device->CreateVertexShader(decl, broken, &handle, 0)));
}

TEST_F(DxVsWineTest, TranslatedProgramIsAccepted) {
    // vs_1_1: dp4 oPos.x..w, v0, c0..c3 (grWorldViewProjT0..3), then the haze
    // and world-normal macros.
    std::vector<uint32_t> program = {0xFFFE0101};
    for (uint32_t i = 0; i < 4; ++i) {
        program.insert(program.end(),
                       {9, 0xC0000000u | (1u << (16 + i)), 0x90E40000, 0xA0E40000 + i});
    }
    // 0xF000 and 0xF003 are no device opcodes, and the test above shows that an unknown opcode is
    // refused, so the program passes only if the translator replaces both macros. The second
    // writes r0, which the mov below reads, so it has to come first.
    program.insert(program.end(), {0xF000, 0, 0x40000001, 0xF003, 0, 0x800F0000});
    program.insert(program.end(), {1, 0xD00F0000, 0x80E40000});  // mov oD0, r0
    program.push_back(0x0000FFFF);
    const char* names[] = {"grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2",
                           "grWorldViewProjT3"};
    DxShadKey key = Key(0x012, 0, 0, 0, 0);
    key.program = 1;
    Array<uint32_t> tokens;
    Array<DxConstUse> uses;
    uint32_t needs = 0;
    // The length is in bytes: 1 + 16 + 6 + 3 + 1 = 27 tokens give 108. Names are matched by
    // position, so the last one belongs to c3. The assertion stops the test before an unfinished
    // program reaches the device.
    ASSERT_TRUE(DxShadTranslateVertex(0, key, 1, static_cast<uint32_t>(4 * program.size()),
                                      reinterpret_cast<const uint8_t*>(program.data()), 4, names,
                                      nullptr, &tokens, &uses, &needs));
    EXPECT_EQ(needs, 0x38u);
    ExpectAccepted(key, tokens);
}

}  // namespace
