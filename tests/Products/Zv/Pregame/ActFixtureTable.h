#pragma once
// The account screens' fixture table (tools/accountbuild/countries.py):
// countries, chapters and the agreement rows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "client/game/ConstTable.h"

inline void ActLoadFixtureTable() {
    std::ifstream in(ZV_ACCOUNT_FIXTURES "/countries.bin", std::ios::binary);
    const std::vector<uint8_t> table((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
}
