// The executor of the Direct3D 8 back end: record walking, results and the
// device table.

#include "DxRec.h"

namespace {

class DxDdiTest : public DxTest {};

// Opcodes the back end does not know are answered with 9.
TEST_F(DxDdiTest, UnknownOpcodesAnswerNine) {
    for (uint32_t op : {uint32_t(DDI_OP_UNUSED_19), uint32_t(DDI_OP_UNUSED_31), 35u, 1000u})
        EXPECT_EQ(RecBuf().Op(op).Run(1), 9u) << op;
}

}  // namespace
