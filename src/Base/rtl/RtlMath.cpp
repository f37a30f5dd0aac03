/*
 * Rounds floats, approximates reciprocals and roots through their bit patterns, and does small
 * geometry and smoothing sums in plain arithmetic. Rounding checks the range, then adds a constant
 * that leaves the integer in the low mantissa bits; ceil and floor correct that result by one. The
 * approximations compute an exponent and take the mantissa from a table. Both circle tests share
 * one root solver. The smoothing functions keep their state in the caller's struct and update it
 * on each call.
 */
#include "Base/rtl/RtlMath.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"

namespace {

// Mantissa bits of 1/x (bucket middles), and of 1/sqrt(x) and sqrt(x) with
// the exponent-parity correction, indexed by the top bits of the argument.
const uint32_t kRecip[256] = {
    0x7F8040, 0x7E823D, 0x7D8631, 0x7C8C16, 0x7B93E6, 0x7A9D9D, 0x79A934, 0x78B6A6, 0x77C5EE,
    0x76D705, 0x75E9E8, 0x74FE91, 0x7414FA, 0x732D1F, 0x7246FB, 0x716289, 0x707FC4, 0x6F9EA8,
    0x6EBF2F, 0x6DE156, 0x6D0518, 0x6C2A70, 0x6B515A, 0x6A79D1, 0x69A3D2, 0x68CF59, 0x67FC60,
    0x672AE4, 0x665AE2, 0x658C54, 0x64BF38, 0x63F389, 0x632943, 0x626063, 0x6198E5, 0x60D2C6,
    0x600E01, 0x5F4A93, 0x5E887A, 0x5DC7B0, 0x5D0834, 0x5C4A01, 0x5B8D14, 0x5AD16A, 0x5A1700,
    0x595DD3, 0x58A5DF, 0x57EF21, 0x573997, 0x56853D, 0x55D210, 0x55200D, 0x546F32, 0x53BF7C,
    0x5310E7, 0x526371, 0x51B717, 0x510BD7, 0x5061AE, 0x4FB899, 0x4F1095, 0x4E69A0, 0x4DC3B8,
    0x4D1ED9, 0x4C7B02, 0x4BD830, 0x4B3660, 0x4A9590, 0x49F5BF, 0x4956E8, 0x48B90B, 0x481C24,
    0x478032, 0x46E532, 0x464B22, 0x45B201, 0x4519CB, 0x44827F, 0x43EC1A, 0x43569B, 0x42C1FF,
    0x422E45, 0x419B6A, 0x41096D, 0x40784B, 0x3FE803, 0x3F5892, 0x3EC9F8, 0x3E3C31, 0x3DAF3C,
    0x3D2318, 0x3C97C2, 0x3C0D39, 0x3B837B, 0x3AFA86, 0x3A7258, 0x39EAF0, 0x39644D, 0x38DE6C,
    0x38594B, 0x37D4EA, 0x375147, 0x36CE5F, 0x364C32, 0x35CABE, 0x354A01, 0x34C9FA, 0x344AA7,
    0x33CC07, 0x334E19, 0x32D0DA, 0x32544A, 0x31D867, 0x315D2F, 0x30E2A2, 0x3068BE, 0x2FEF82,
    0x2F76EB, 0x2EFEFA, 0x2E87AB, 0x2E1100, 0x2D9AF5, 0x2D258A, 0x2CB0BD, 0x2C3C8D, 0x2BC8FA,
    0x2B5601, 0x2AE3A1, 0x2A71DA, 0x2A00AA, 0x299010, 0x29200B, 0x28B099, 0x2841BA, 0x27D36C,
    0x2765AE, 0x26F880, 0x268BDF, 0x261FCC, 0x25B445, 0x254948, 0x24DED5, 0x2474EB, 0x240B89,
    0x23A2AD, 0x233A57, 0x22D286, 0x226B39, 0x22046E, 0x219E25, 0x21385D, 0x20D315, 0x206E4C,
    0x200A01, 0x1FA633, 0x1F42E1, 0x1EE00A, 0x1E7DAE, 0x1E1BCB, 0x1DBA61, 0x1D596E, 0x1CF8F3,
    0x1C98ED, 0x1C395D, 0x1BDA41, 0x1B7B99, 0x1B1D63, 0x1ABF9F, 0x1A624D, 0x1A056A, 0x19A8F7,
    0x194CF3, 0x18F15D, 0x189634, 0x183B77, 0x17E126, 0x178740, 0x172DC4, 0x16D4B2, 0x167C08,
    0x1623C7, 0x15CBEC, 0x157478, 0x151D6A, 0x14C6C2, 0x14707D, 0x141A9D, 0x13C51F, 0x137005,
    0x131B4C, 0x12C6F4, 0x1272FC, 0x121F65, 0x11CC2C, 0x117953, 0x1126D7, 0x10D4B8, 0x1082F7,
    0x103191, 0x0FE087, 0x0F8FD8, 0x0F3F83, 0x0EEF87, 0x0E9FE5, 0x0E509C, 0x0E01AA, 0x0DB310,
    0x0D64CC, 0x0D16DF, 0x0CC948, 0x0C7C05, 0x0C2F18, 0x0BE27E, 0x0B9638, 0x0B4A45, 0x0AFEA5,
    0x0AB356, 0x0A6859, 0x0A1DAC, 0x09D350, 0x098944, 0x093F88, 0x08F61A, 0x08ACFB, 0x08642A,
    0x081BA6, 0x07D36F, 0x078B84, 0x0743E6, 0x06FC93, 0x06B58B, 0x066ECD, 0x06285A, 0x05E231,
    0x059C50, 0x0556B9, 0x05116A, 0x04CC63, 0x0487A3, 0x04432A, 0x03FEF8, 0x03BB0C, 0x037766,
    0x033405, 0x02F0E9, 0x02AE12, 0x026B7F, 0x02292F, 0x01E723, 0x01A559, 0x0163D3, 0x01228E,
    0x00E18B, 0x00A0C9, 0x006048, 0x002008,
};
// Bit 7 of the index is the lowest exponent bit, so the lower half serves even exponent fields and
// the upper half odd ones. Entries in the lower half are 0x800000 or more: the excess carries into
// the exponent in MathFastRsqrt and must not be masked off.
const uint32_t kRsqrt[256] = {
    0xB450FD, 0xB39F1A, 0xB2EF42, 0xB2416A, 0xB1958A, 0xB0EB96, 0xB04387, 0xAF9D54, 0xAEF8F3,
    0xAE565C, 0xADB588, 0xAD166D, 0xAC7904, 0xABDD46, 0xAB432B, 0xAAAAAB, 0xAA13C0, 0xA97E63,
    0xA8EA8C, 0xA85836, 0xA7C759, 0xA737F0, 0xA6A9F4, 0xA61D60, 0xA5922D, 0xA50855, 0xA47FD4,
    0xA3F8A3, 0xA372BD, 0xA2EE1E, 0xA26ABF, 0xA1E89C, 0xA167AF, 0xA0E7F5, 0xA06968, 0x9FEC04,
    0x9F6FC4, 0x9EF4A5, 0x9E7AA0, 0x9E01B3, 0x9D89D9, 0x9D130E, 0x9C9D4F, 0x9C2896, 0x9BB4E1,
    0x9B422C, 0x9AD073, 0x9A5FB2, 0x99EFE7, 0x99810D, 0x991320, 0x98A61F, 0x983A06, 0x97CED0,
    0x97647C, 0x96FB07, 0x96926C, 0x962AAA, 0x95C3BD, 0x955DA2, 0x94F858, 0x9493DA, 0x943026,
    0x93CD3B, 0x936B14, 0x9309B0, 0x92A90C, 0x924925, 0x91E9FA, 0x918B87, 0x912DCB, 0x90D0C3,
    0x90746D, 0x9018C7, 0x8FBDCE, 0x8F6381, 0x8F09DD, 0x8EB0E1, 0x8E5889, 0x8E00D6, 0x8DA9C3,
    0x8D5350, 0x8CFD7A, 0x8CA840, 0x8C53A0, 0x8BFF98, 0x8BAC26, 0x8B5948, 0x8B06FE, 0x8AB544,
    0x8A641A, 0x8A137E, 0x89C36E, 0x8973E9, 0x8924EC, 0x88D678, 0x888889, 0x883B1F, 0x87EE38,
    0x87A1D3, 0x8755EE, 0x870A87, 0x86BF9F, 0x867532, 0x862B40, 0x85E1C8, 0x8598C8, 0x85503E,
    0x85082B, 0x84C08C, 0x847960, 0x8432A6, 0x83EC5C, 0x83A683, 0x836118, 0x831C1A, 0x82D789,
    0x829362, 0x824FA6, 0x820C53, 0x81C967, 0x8186E3, 0x8144C4, 0x81030B, 0x80C1B5, 0x8080C2,
    0x804031, 0x800000, 0x7F017E, 0x7E05ED, 0x7D0D3E, 0x7C1765, 0x7B2452, 0x7A33FA, 0x79464E,
    0x785B43, 0x7772CB, 0x768CDC, 0x75A969, 0x74C867, 0x73E9CB, 0x730D8A, 0x72339A, 0x715BEF,
    0x708681, 0x6FB345, 0x6EE232, 0x6E133E, 0x6D4661, 0x6C7B91, 0x6BB2C5, 0x6AEBF6, 0x6A271A,
    0x69642A, 0x68A31E, 0x67E3EE, 0x672692, 0x666B03, 0x65B139, 0x64F92F, 0x6442DC, 0x638E39,
    0x62DB41, 0x6229ED, 0x617A36, 0x60CC16, 0x601F87, 0x5F7483, 0x5ECB04, 0x5E2305, 0x5D7C80,
    0x5CD76E, 0x5C33CC, 0x5B9193, 0x5AF0BF, 0x5A514A, 0x59B330, 0x59166B, 0x587AF7, 0x57E0CF,
    0x5747EF, 0x56B051, 0x5619F3, 0x5584CE, 0x54F0DF, 0x545E23, 0x53CC93, 0x533C2E, 0x52ACEF,
    0x521ED1, 0x5191D1, 0x5105EC, 0x507B1D, 0x4FF162, 0x4F68B6, 0x4EE116, 0x4E5A7F, 0x4DD4EE,
    0x4D505E, 0x4CCCCD, 0x4C4A38, 0x4BC89C, 0x4B47F4, 0x4AC840, 0x4A497B, 0x49CBA2, 0x494EB3,
    0x48D2AC, 0x485788, 0x47DD46, 0x4763E2, 0x46EB5B, 0x4673AD, 0x45FCD6, 0x4586D4, 0x4511A3,
    0x449D43, 0x4429AF, 0x43B6E7, 0x4344E7, 0x42D3AD, 0x426337, 0x41F384, 0x418490, 0x411659,
    0x40A8DE, 0x403C1D, 0x3FD012, 0x3F64BE, 0x3EFA1C, 0x3E902C, 0x3E26EC, 0x3DBE59, 0x3D5672,
    0x3CEF35, 0x3C88A0, 0x3C22B1, 0x3BBD67, 0x3B58C0, 0x3AF4BB, 0x3A9154, 0x3A2E8C, 0x39CC60,
    0x396ACF, 0x3909D6, 0x38A975, 0x3849AB, 0x37EA74, 0x378BD1, 0x372DBF, 0x36D03D, 0x36734A,
    0x3616E4, 0x35BB0A, 0x355FBA, 0x3504F4,
};
const uint32_t kSqrt[256] = {
    0x35B99D, 0x366D95, 0x3720DC, 0x37D375, 0x388560, 0x3936A0, 0x39E738, 0x3A9728, 0x3B4673,
    0x3BF51A, 0x3CA320, 0x3D5086, 0x3DFD4E, 0x3EA979, 0x3F5509, 0x400000, 0x40AA5F, 0x415428,
    0x41FD5C, 0x42A5FD, 0x434E0D, 0x43F58C, 0x449C7D, 0x4542E1, 0x45E8B8, 0x468E05, 0x4732C9,
    0x47D706, 0x487ABB, 0x491DEB, 0x49C098, 0x4A62C1, 0x4B0469, 0x4BA591, 0x4C463A, 0x4CE664,
    0x4D8612, 0x4E2544, 0x4EC3FC, 0x4F623A, 0x500000, 0x509D4E, 0x513A26, 0x51D689, 0x527277,
    0x530DF3, 0x53A8FC, 0x544394, 0x54DDBC, 0x557774, 0x5610BE, 0x56A99B, 0x57420B, 0x57DA0F,
    0x5871A9, 0x5908D8, 0x599F9F, 0x5A35FE, 0x5ACBF5, 0x5B6185, 0x5BF6B0, 0x5C8B76, 0x5D1FD8,
    0x5DB3D7, 0x5E4773, 0x5EDAAD, 0x5F6D86, 0x600000, 0x609219, 0x6123D4, 0x61B530, 0x624630,
    0x62D6D2, 0x636719, 0x63F704, 0x648694, 0x6515CB, 0x65A4A8, 0x66332D, 0x66C15A, 0x674F2F,
    0x67DCAD, 0x6869D6, 0x68F6A9, 0x698326, 0x6A0F50, 0x6A9B26, 0x6B26A8, 0x6BB1D9, 0x6C3CB7,
    0x6CC743, 0x6D517F, 0x6DDB6A, 0x6E6506, 0x6EEE52, 0x6F7750, 0x700000, 0x708861, 0x711076,
    0x71983E, 0x721FBA, 0x72A6EA, 0x732DCF, 0x73B469, 0x743AB9, 0x74C0C0, 0x75467D, 0x75CBF2,
    0x76511E, 0x76D602, 0x775A9F, 0x77DEF5, 0x786305, 0x78E6CE, 0x796A52, 0x79ED90, 0x7A708A,
    0x7AF33F, 0x7B75B1, 0x7BF7DF, 0x7C79CA, 0x7CFB72, 0x7D7CD8, 0x7DFDFB, 0x7E7EDE, 0x7EFF7F,
    0x7F7FDF, 0x800000, 0x807FC0, 0x80FF01, 0x817DC6, 0x81FC0F, 0x8279DE, 0x82F734, 0x837412,
    0x83F07B, 0x846C6E, 0x84E7EE, 0x8562FB, 0x85DD98, 0x8657C4, 0x86D182, 0x874AD2, 0x87C3B6,
    0x883C2E, 0x88B43D, 0x892BE2, 0x89A31F, 0x8A19F6, 0x8A9066, 0x8B0672, 0x8B7C19, 0x8BF15E,
    0x8C6641, 0x8CDAC2, 0x8D4EE4, 0x8DC2A7, 0x8E360B, 0x8EA912, 0x8F1BBC, 0x8F8E0B, 0x900000,
    0x90719A, 0x90E2DB, 0x9153C4, 0x91C456, 0x923490, 0x92A475, 0x931405, 0x938341, 0x93F228,
    0x9460BD, 0x94CF00, 0x953CF1, 0x95AA92, 0x9617E2, 0x9684E3, 0x96F196, 0x975DFA, 0x97CA11,
    0x9835DB, 0x98A159, 0x990C8C, 0x997773, 0x99E211, 0x9A4C64, 0x9AB66F, 0x9B2031, 0x9B89AB,
    0x9BF2DE, 0x9C5BCA, 0x9CC470, 0x9D2CD0, 0x9D94EB, 0x9DFCC2, 0x9E6454, 0x9ECBA3, 0x9F32AF,
    0x9F9978, 0xA00000, 0xA06645, 0xA0CC4A, 0xA1320E, 0xA19792, 0xA1FCD6, 0xA261DC, 0xA2C6A2,
    0xA32B2A, 0xA38F75, 0xA3F382, 0xA45752, 0xA4BAE6, 0xA51E3E, 0xA5815A, 0xA5E43B, 0xA646E1,
    0xA6A94D, 0xA70B7E, 0xA76D76, 0xA7CF35, 0xA830BB, 0xA89209, 0xA8F31F, 0xA953FD, 0xA9B4A4,
    0xAA1513, 0xAA754C, 0xAAD550, 0xAB351D, 0xAB94B4, 0xABF417, 0xAC5345, 0xACB23E, 0xAD1103,
    0xAD6F94, 0xADCDF2, 0xAE2C1D, 0xAE8A15, 0xAEE7DB, 0xAF456E, 0xAFA2D0, 0xB00000, 0xB05CFE,
    0xB0B9CC, 0xB11669, 0xB172D6, 0xB1CF13, 0xB22B20, 0xB286FD, 0xB2E2AC, 0xB33E2B, 0xB3997C,
    0xB3F49E, 0xB44F93, 0xB4AA5A, 0xB504F3,
};

inline uint32_t pBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

inline float pFloat(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// x + magic rounded to single precision (the store forces the rounding on
// an FPU with wider registers).
inline uint32_t pMagic(float x, float magic) {
    volatile float s = x + magic;
    return pBits(s);
}

inline void pCheckSigned(float x) {
    ASSERTMSG(x >= -2097151.0f, "x >= -2097151");
    ASSERTMSG(x <= 2097151.0f, "x <= 2097151");
}

// The lower limit varies because -0.5 still ties to 0 when rounding, while floor needs 0. Without
// the check, -0.6 would leave pRoundU as 4194303.
inline void pCheckUnsigned(float x, float lo) {
    ASSERTMSG(x >= lo, "x in range");
    ASSERTMSG(x <= 4194303.0f, "x <= 4194303");
}

// 14680064 is 2^23 + 2^22 + 2^21, so in the checked range the sum stays between 2^23 and 2^24,
// where a float's step is 1 and the addition does the rounding. The low 22 bits then hold x +
// 0x200000. For 2.5 the sum ties to 14680066, the masked bits are 0x200002 and the result is 2.
inline int32_t pRound(float x) {
    return static_cast<int32_t>(pMagic(x, 14680064.0f) & 0x3FFFFF) - 0x200000;
}

inline uint32_t pRoundU(float x) { return pMagic(x, 12582912.0f) & 0x3FFFFF; }

// Rounding can miss the ceiling only by one and only downwards: 2.2 rounds to 2, which is below
// 2.2, so the result is 3.
inline int32_t pCeil(float x) {
    int32_t r = pRound(x);
    return static_cast<float>(r) < x ? r + 1 : r;
}

inline int32_t pFloor(float x) {
    int32_t r = pRound(x);
    return static_cast<float>(r) > x ? r - 1 : r;
}

// Roots of |start + t dir - centre| = r; false without real roots.
bool pCircleRoots(const Circle& c, const Vector2& start, const Vector2& dir, float* t0, float* t1) {
    // These are the coefficients of a t^2 + b t + cc = 0, in double because b * b and 4 * a * cc
    // nearly cancel close to a tangent. Radius 1 at the origin, start (-2, 0) and dir (4, 0) give
    // 16, -16 and 3, and roots 0.25 and 0.75.
    double a = static_cast<double>(dir.x) * dir.x + static_cast<double>(dir.y) * dir.y;
    if (a == 0) return false;
    double fx = static_cast<double>(start.x) - c.x;
    double fy = static_cast<double>(start.y) - c.y;
    double b = 2 * (fx * dir.x + fy * dir.y);
    double cc = fx * fx + fy * fy - static_cast<double>(c.r) * c.r;
    double disc = b * b - 4 * a * cc;
    if (disc < 0) return false;
    // a is positive here, so *t0 <= *t1, which MathSegmentHitsCircle relies on; a tangent gives
    // the same value twice.
    double root = std::sqrt(disc);
    *t0 = static_cast<float>((-b - root) / (2 * a));
    *t1 = static_cast<float>((-b + root) / (2 * a));
    return true;
}

}  // namespace

// __builtin_clz is undefined for 0. For n = 80 it counts 25 leading zeros, so the result is 6.
uint32_t MathHighBit(uint32_t n) { return 31u - static_cast<uint32_t>(__builtin_clz(n)); }

uint32_t MathLowBit(uint32_t n) { return static_cast<uint32_t>(__builtin_ctz(n)); }

// The check must come first: beyond the range the masked bits wrap, and 2097152 would come back as
// -2097152.
int32_t MathRound(float x) {
    pCheckSigned(x);
    return pRound(x);
}

int32_t MathCeil(float x) {
    pCheckSigned(x);
    return pCeil(x);
}

int32_t MathFloor(float x) {
    pCheckSigned(x);
    return pFloor(x);
}

float MathRoundF(float x) {
    pCheckSigned(x);
    return static_cast<float>(pRound(x));
}

float MathCeilF(float x) {
    pCheckSigned(x);
    return static_cast<float>(pCeil(x));
}

float MathFloorF(float x) {
    pCheckSigned(x);
    return static_cast<float>(pFloor(x));
}

uint32_t MathRoundU(float x) {
    pCheckUnsigned(x, -0.5f);
    return pRoundU(x);
}

uint32_t MathCeilU(float x) {
    pCheckUnsigned(x, -0.5f);
    uint32_t r = pRoundU(x);
    return static_cast<float>(r) < x ? r + 1 : r;
}

// The limit is 0 here because -0.3 would round to 0, exceed x and make r - 1 wrap to 0xFFFFFFFF.
uint32_t MathFloorU(float x) {
    pCheckUnsigned(x, 0.0f);
    uint32_t r = pRoundU(x);
    return static_cast<float>(r) > x ? r - 1 : r;
}

void MathFastRecip(float* x) {
    // The top 8 mantissa bits pick the entry; subtracting the exponent field negates the exponent,
    // and the sign survives because the arithmetic is modulo 2^32. For 1.0, 0x7F8040 - 0xC0FFFFFF
    // wraps to 0x3F7F8041, about 0.998. Zero gives about 1.7e38, not infinity.
    uint32_t b = pBits(*x);
    uint32_t i = (b >> 15) & 0xFF;
    *x = pFloat(kRecip[i] - ((b & 0xFF800000u) + 0x817FFFFFu));
}

void MathFastRsqrt(float* x) {
    // b >> 24 is half the exponent field, and the bit it drops goes into the index with the top 7
    // mantissa bits. For 4.0, i is 128 and 0x7F017E - 0x20000000 + 0x5E800000 gives 0x3EFF017E,
    // about 0.498.
    uint32_t b = pBits(*x);
    uint32_t i = (b >> 16) & 0xFF;
    *x = pFloat(kRsqrt[i] - ((b >> 24) << 23) + 0x5E800000u);
}

void MathFastSqrt(float* x) {
    // The halved exponent is added here, with 63 restoring the bias. For 9.0, i is 16 and 0x40AA5F
    // + (128 << 23) gives 0x4040AA5F, about 3.01. Zero gives about 7.7e-20, so do not test the
    // result against 0.
    uint32_t b = pBits(*x);
    uint32_t i = (b >> 16) & 0xFF;
    *x = pFloat(kSqrt[i] + (((b >> 24) + 63) << 23));
}

// Components that are all +0 are left as they are, which avoids dividing by a zero length.
uint32_t Vector2::Normalize() {
    if (pBits(x) == 0 && pBits(y) == 0) return 0;
    float len = std::sqrt(x * x + y * y);
    x /= len;
    y /= len;
    return 1;
}

uint32_t Vector3::Normalize() {
    if (pBits(x) == 0 && pBits(y) == 0 && pBits(z) == 0) return 0;
    float len = std::sqrt(x * x + y * y + z * z);
    x /= len;
    y /= len;
    z /= len;
    return 1;
}

Vector2 MathNormalized2(const Vector2& v) {
    Vector2 r = v;
    r.Normalize();
    return r;
}

Vector3 MathNormalized3(const Vector3& v) {
    Vector3 r = v;
    r.Normalize();
    return r;
}

// A zero vector needs no test: the approximation gives a finite scale, about 1.3e19, and the
// product stays 0.
void Vector3Normalize(Vector3* out, const Vector3& v) {
    float s = Vector3Dot(v, v);
    MathFastRsqrt(&s);
    Vector3Scale(out, v, s);
}

// The normal points to the side from which p0, p1, p2 run counterclockwise in right-handed axes:
// (0, 0, 5), (1, 0, 5), (0, 1, 5) give (0, 0, 1) and d = -5. The points must not lie on one line.
void MathPlaneFromPoints(Plane* out, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    Vector3 a, b, n;
    Vector3Sub(&a, p2, p1);
    Vector3Sub(&b, p0, p1);
    Vector3Cross(&n, a, b);
    n = MathNormalized3(n);
    out->nx = n.x;
    out->ny = n.y;
    out->nz = n.z;
    out->d = -Vector3Dot(n, p0);
}

void MathClosestPointOnSegment(Vector3* out, const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab, ap;
    Vector3Sub(&ab, b, a);
    Vector3Sub(&ap, p, a);
    // t is the projection before division by lenSq, so both ends are decided without dividing.
    // When a equals b, t is 0 and the first branch is taken, never the division.
    float t = Vector3Dot(ap, ab);
    float lenSq = ab.LengthSquared();
    if (t <= 0) {
        *out = a;
    } else if (t >= lenSq) {
        *out = b;
    } else {
        // out is overwritten before a is added, so it must not be the object passed as a.
        Vector3Scale(out, ab, t / lenSq);
        *out += a;
    }
}

float MathPointSegmentDistSqT(const Vector2& p, const Vector2& a, const Vector2& b, float* t) {
    Vector2 ab = b - a;
    Vector2 ap = p - a;
    float lenSq = ab.x * ab.x + ab.y * ab.y;
    // A segment of zero length counts as the point a.
    float u = lenSq > 0 ? (ap.x * ab.x + ap.y * ab.y) / lenSq : 0.0f;
    if (u < 0)
        u = 0;
    else if (u > 1)
        u = 1;
    // The caller gets the clamped value. For a = (0, 0), b = (4, 0), p = (6, 1), u falls from 1.5
    // to 1 and the result is 5.
    if (t != nullptr) *t = u;
    float dx = a.x + ab.x * u - p.x;
    float dy = a.y + ab.y * u - p.y;
    return dx * dx + dy * dy;
}

float MathPointSegmentDistSq(const Vector2& p, const Vector2& a, const Vector2& b) {
    return MathPointSegmentDistSqT(p, a, b, nullptr);
}

uint32_t MathLineIntersect(const Vector2& p0, const Vector2& d0, const Vector2& p1,
                           const Vector2& d1, float* t0, float* t1) {
    // Solves p0 + t0 * d0 = p1 + t1 * d1 by crossing it with d1, then with d0. Parallel lines,
    // coincident ones included, return 0 and leave *t0 and *t1 unwritten.
    float cross = d0.x * d1.y - d0.y * d1.x;
    if (cross == 0) return 0;
    Vector2 w = p1 - p0;
    *t0 = (w.x * d1.y - w.y * d1.x) / cross;
    *t1 = (w.x * d0.y - w.y * d0.x) / cross;
    return 1;
}

uint32_t MathSegmentsIntersect(const Vector2& p0, const Vector2& d0, const Vector2& p1,
                               const Vector2& d1) {
    float den = d0.x * d1.y - d0.y * d1.x;
    if (den == 0) return 0;
    Vector2 w = p1 - p0;
    float n0 = w.x * d1.y - w.y * d1.x;
    float n1 = w.x * d0.y - w.y * d0.x;
    // The numerators are compared with den instead of being divided by it, so a negative den
    // reverses the inequalities: -2 against -4 is a midpoint. End points count as hits.
    if (den > 0) return n0 >= 0 && n0 <= den && n1 >= 0 && n1 <= den;
    return n0 <= 0 && n0 >= den && n1 <= 0 && n1 >= den;
}

uint32_t MathSegmentHitsCircle(const Circle& c, const Vector2& start, const Vector2& dir, float* t0,
                               float* t1) {
    if (!pCircleRoots(c, start, dir, t0, t1)) return 0;
    bool in0 = *t0 >= 0 && *t0 <= 1;
    bool in1 = *t1 >= 0 && *t1 <= 1;
    // The last case is a segment wholly inside the circle. *t0 and *t1 are also set when both
    // crossings miss the segment and the answer is 0.
    return in0 || in1 || (*t0 < 0 && *t1 > 1);
}

uint32_t MathLineCircleIntersect(const Circle& c, const Vector2& start, const Vector2& dir,
                                 float* t0, float* t1) {
    return pCircleRoots(c, start, dir, t0, t1) ? 1 : 0;
}

float SmoothFrameTime(FrameTimeSmoothing* s, float raw) {
    // A long frame leaves the average alone, so one stall does not shift the smoothed times after
    // it.
    if (raw >= 0.25f) {
        const float result = s->remainder + raw;
        s->remainder = 0.0f;
        return result;
    }
    s->average = s->average + (raw - s->average) * 0.125f;
    const float result = s->average + s->remainder * 0.125f;
    // Results plus remainder keep pace with the raw times. From the initial state, raw 0.038 moves
    // the average to 0.031, returns 0.031 and carries 0.007 forward.
    s->remainder = s->remainder + raw - result;
    return result;
}

void SmoothDampStep(SmoothValue* v, float dt) {
    float omega = 2.0f / v->smoothTime;
    float x = omega * dt;
    // e approximates exp(-x) by the series of exp(x) up to its cubic term. For x >= 0 it stays
    // between 0 and 1, so a long step still decays.
    float e = 1.0f / (1.0f + x + x * x * 0.5f + x * x * x / 6.0f);
    float change = v->current - v->target;
    // temp needs the velocity from before this step. With smoothTime 1, current 1, target 0,
    // velocity 0 and dt 0.5, e is 0.375, temp is 1, current becomes 0.75 and velocity -0.75.
    float temp = (v->velocity + omega * change) * dt;
    v->current = v->target + (change + temp) * e;
    v->velocity = (v->velocity - omega * temp) * e;
}
