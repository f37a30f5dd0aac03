#pragma once
// The account screens' fixture table (tools/accountbuild/countries.py):
// countries, chapters and the agreement rows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "client/game/ConstTable.h"
#include "TestFile.h"

inline void ActLoadFixtureTable() {
    const std::vector<uint8_t> table = TestReadFile(ZV_ACCOUNT_FIXTURES "/countries.bin");
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
}
