#pragma once
// Wine's D3DX assembler ("d3dx9_43.dll") for the shader tests of both back
// ends: the tokens of a listing as the assembler writes them (empty, with a
// test failure naming the assembler's errors, when it does not assemble).
// Direct3D 8 takes the same vs_1_1 / ps_1_1 tokens.

#include <d3dx9shader.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/OsDll.h"

inline std::vector<uint32_t> RecAssemble(const std::string& source) {
    using AssembleProc = HRESULT(WINAPI*)(const char*, UINT, const D3DXMACRO*, ID3DXInclude*, DWORD,
                                          ID3DXBuffer**, ID3DXBuffer**);
    static HOsDll lib = OsDllLoad("d3dx9_43.dll");
    static auto assemble = OsDllProc<AssembleProc>(lib, "D3DXAssembleShader");
    EXPECT_NE(assemble, nullptr) << "d3dx9_43.dll is not available";
    if (!assemble) return {};
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = assemble(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr, 0,
                          &code, &errors);
    std::string message;
    if (errors) {
        message.assign(static_cast<const char*>(errors->GetBufferPointer()),
                       errors->GetBufferSize());
        errors->Release();
    }
    EXPECT_EQ(hr, S_OK) << message << "\n" << source;
    if (FAILED(hr) || !code) return {};
    const auto* p = static_cast<const uint32_t*>(code->GetBufferPointer());
    std::vector<uint32_t> out(p, p + code->GetBufferSize() / 4);
    code->Release();
    return out;
}

// The assembler's tokens without comment blocks (it may add one), as our own
// material images carry them.
inline std::vector<uint32_t> RecAssembleNoComments(const std::string& source) {
    const std::vector<uint32_t> in = RecAssemble(source);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (i > 0 && (in[i] & 0xFFFF) == 0xFFFE) {
            i += (in[i] >> 16) & 0x7FFF;
            continue;
        }
        out.push_back(in[i]);
    }
    return out;
}
