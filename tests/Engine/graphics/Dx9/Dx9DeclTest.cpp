// Vertex format codes and declaration layouts of the Direct3D 9 back end.

#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Decl.h"
#include "Engine/graphics/GrFvf.h"

namespace {

struct El {
    uint32_t offset, type, usage, index;
    bool operator==(const El& o) const {
        return offset == o.offset && type == o.type && usage == o.usage && index == o.index;
    }
};

std::vector<El> Layout(uint32_t code) {
    D3DVERTEXELEMENT9 e[16];
    uint32_t n = Dx9DeclElements(code, e);
    EXPECT_EQ(e[n - 1].Stream, 0xFF);
    EXPECT_EQ(e[n - 1].Type, D3DDECLTYPE_UNUSED);
    std::vector<El> out;
    for (uint32_t i = 0; i + 1 < n; ++i)
        out.push_back({e[i].Offset, e[i].Type, e[i].Usage, e[i].UsageIndex});
    return out;
}

// Bytes of the layout: the last element's end.
uint32_t Stride(const std::vector<El>& l) {
    static const uint32_t kBytes[] = {4, 8, 12};  // FLOAT1..FLOAT3
    const El& last = l.back();
    uint32_t bytes = last.type == D3DDECLTYPE_D3DCOLOR ? 4 : kBytes[last.type];
    return last.offset + bytes;
}

TEST(Dx9DeclTest, CodesFromEngineFormats) {
    const uint32_t cases[][2] = {
        {0x0103, 0x8106},  // position, matrix index, texture set 0
        {0x8005, 0x0812},  // every set below the highest counts
        {0x0041, 0x40002}, {0x0013, 0x18006}, {0x003D, 0x30052},
    };
    for (const auto& c : cases) EXPECT_EQ(Dx9FvfFromGrFvf(c[0]), c[1]) << std::hex << c[0];
}

TEST(Dx9DeclTest, LayoutsAndStrides) {
    const uint32_t P = D3DDECLUSAGE_POSITION, C = D3DDECLTYPE_D3DCOLOR, F3 = D3DDECLTYPE_FLOAT3;
    EXPECT_EQ(Layout(0x40002), (std::vector<El>{{0, F3, P, 0},
                                                {12, C, D3DDECLUSAGE_NORMAL, 0},
                                                {16, C, D3DDECLUSAGE_TANGENT, 0},
                                                {20, C, D3DDECLUSAGE_BINORMAL, 0}}));
    EXPECT_EQ(Layout(0x18006), (std::vector<El>{{0, F3, P, 0},
                                                {12, C, D3DDECLUSAGE_BLENDINDICES, 0},
                                                {16, F3, D3DDECLUSAGE_TANGENT, 0}}));
    // Colour with tangent and binormal: declared where the engine's vertices
    // hold it (after the normal, before the tangent).
    EXPECT_EQ(Layout(0x30052), (std::vector<El>{{0, F3, P, 0},
                                                {12, F3, D3DDECLUSAGE_NORMAL, 0},
                                                {24, C, D3DDECLUSAGE_COLOR, 0},
                                                {28, F3, D3DDECLUSAGE_TANGENT, 0},
                                                {40, F3, D3DDECLUSAGE_BINORMAL, 0}}));
    // Every layout's size equals the engine's stride of the same format
    // (texture sets contiguous from set 0, as engine formats hold them).
    for (uint32_t gr : {0x0103u, 0x0041u, 0x0013u, 0x003Du, 0x033Fu, 0x0F09u})
        EXPECT_EQ(Stride(Layout(Dx9FvfFromGrFvf(gr))), GrFvfGetStride(gr)) << std::hex << gr;
}

TEST(Dx9DeclDeathTest, UnexpressibleFormatsAreFatal) {
    EXPECT_DEATH(Dx9FvfFromGrFvf(0x0047), "packed basis");
    EXPECT_DEATH(Dx9FvfFromGrFvf(0x0002), "Direct3D 9");
    EXPECT_DEATH(Dx9FvfFromGrFvf(0x0081), "Direct3D 9");
}

}  // namespace
