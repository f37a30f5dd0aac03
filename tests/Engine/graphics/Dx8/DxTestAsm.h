#pragma once
// Wine's D3DX assembler for the shader tests: the vs_1_1 / ps_1_1 tokens of
// a listing with its comment blocks dropped (empty, with a test failure, when
// it does not assemble).

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint32_t> DxTestAssemble(const std::string& source);
