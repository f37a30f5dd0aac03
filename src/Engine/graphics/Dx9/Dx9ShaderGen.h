#pragma once
// The Direct3D 9 vertex shader generator: turns a generated-shader key (see
// GrVsKey.h) into a complete vs_1_1 token stream, emitted directly, and the
// list of built-in constants the program reads with their registers.
//
// Built-ins take consecutive registers from c0 in the order the program first
// reads them (grBones always sits at c53); the literals the program uses
// follow as "def" registers. Intermediate values (world position, normals,
// eye, half and light vectors) are computed once, on first need.
//
// The generator does not check the vs_1_1 limits: a program past them is
// refused by the device and the shader cache lowers the key.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/GrVsKey.h"

// Empties the token array, writes the program into it and appends one
// binding per built-in constant read. An invalid key (haze mode 3, vector 14
// or 15, vector 13 in any form but the bare word) is a fatal assertion; a
// vector / space combination without a meaning is logged and outputs zero.
void Dx9ShaderGenerate(Array<uint32_t>* tokens, Array<Dx9ConstBinding>* bindings, uint32_t keyWord,
                       uint32_t fvf, uint32_t wordCount, const uint32_t* words,
                       uint32_t boneCapacity);
