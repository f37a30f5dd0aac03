// Key hashes.
#include "Base/rtl/Hash.h"

#include "Base/rtl/Mem.h"

// T: fixed well-mixed words; the first four and the last are the given ones.
const uint32_t g_hashTableT[256] = {
    0x2EB3C21D, 0xA6F1D482, 0xBE24628F, 0x35699E30, 0xEC47478E, 0x6C177577, 0x22567BAB, 0xE83CE41D,
    0xEADF889E, 0xD8EA2991, 0xEFD37861, 0x6A00CA7C, 0x610EB4CB, 0x765D7BC5, 0xA69A0756, 0xB01F26D2,
    0xD7D7EE57, 0x6208B64A, 0x434A2830, 0xDB524973, 0xA452B637, 0x13963341, 0x9DE79D82, 0x57977E95,
    0x6BFA4AD7, 0xEE18D7E0, 0xFECE702F, 0x52F104BE, 0x125A5F15, 0x77CC8B00, 0xE0EADF8E, 0x4BF70FD2,
    0x403738BD, 0xF67F5B77, 0xDF21A2D6, 0x0004E0A5, 0xD1158922, 0x7B5283B0, 0x14723FC8, 0x1510E154,
    0x7EC9D653, 0x77AA28CF, 0x406EAE4B, 0xF27495BE, 0x5CFD9948, 0x7EA10B9F, 0x2F2A1D56, 0x36ADA333,
    0x4CD99FB0, 0x49798FCD, 0xB9405B34, 0x694464DA, 0xB68613A7, 0xF468C04F, 0x4448722F, 0xEB52F2F2,
    0x16895DA4, 0x7FE0B5E4, 0xB3BD8077, 0x512F0CC9, 0xE8BC4D36, 0x5451D69B, 0x06066912, 0x937EBC99,
    0xE6335345, 0x241C645B, 0x3133BEC9, 0x54B5E14F, 0x8FEC85D3, 0x5972FF1B, 0xBDD2F748, 0x88211EFF,
    0xACEA415D, 0x36836194, 0xB676A679, 0x3F217407, 0xDC00D54D, 0x5407C1D1, 0x7ECF6B99, 0xC890AAC2,
    0xCBFE2257, 0xD95996CC, 0x75ECEA92, 0x3757B7E7, 0xBBAB35C2, 0x29A71838, 0xC96AF8C4, 0xF5BD42FB,
    0x0810D820, 0x1E1E05A2, 0x8C19D515, 0x7887BD42, 0x76597D18, 0xF0C240C8, 0xB6267E32, 0x7B37748D,
    0x71076B19, 0x54EACB7E, 0xB42447CC, 0xB4837704, 0x3C17DA82, 0x1C3E2666, 0xAE0EA297, 0xC82A916B,
    0x9BB19B2B, 0x8B9BDA54, 0x101D5823, 0xA5D27CBA, 0xDD64E446, 0xAB49B88F, 0x1E272B38, 0x9DC98186,
    0x405AE729, 0x807605E1, 0x91A27000, 0xACC900DA, 0x8A2ABAD8, 0x635A209D, 0xC1CDA2DE, 0x4A75D8BB,
    0xD0FC7BBC, 0x0B0818F6, 0x6206B988, 0x32332609, 0xC430181F, 0xE9E8D42F, 0x376C3204, 0xE65ABA0D,
    0xEE0A0142, 0x2CAC9253, 0x1839DF12, 0xBBBA8E8E, 0x344BC94B, 0xD1650E22, 0x888427FD, 0xCFEBAEFB,
    0x5251FD48, 0xB6549E00, 0x65EBA31E, 0xFD5AA154, 0xEBDDDDFC, 0xC38F3D96, 0xBF6FD090, 0x93EBDAB1,
    0x5A9E895E, 0x74AF4215, 0x9A220D39, 0xEE010C81, 0x13DC52FE, 0xAEE3B1E8, 0x7AD7F095, 0x09014834,
    0x52E8B7C6, 0x957BF048, 0x00E77717, 0x79B78562, 0xA9817638, 0x56F676B3, 0xCEF357C4, 0x9DFE499E,
    0xE39A682A, 0x72691915, 0x4A0706F4, 0x37A48CAB, 0xCC463057, 0x36C2D480, 0x5B527BB4, 0x179B7C0F,
    0xFD944591, 0x27F90DF7, 0xD88FC400, 0xAA18E0C5, 0x59861F98, 0xFA1A6C56, 0x9A6FF976, 0xC6484F2C,
    0xD1A3F0DE, 0x6404C980, 0x14F77172, 0xD1A1C954, 0x4D858715, 0x4B981C1C, 0x9D2E6939, 0xA76C8B7B,
    0x5EF231E2, 0x8BF35A9A, 0x1A887D52, 0x3102D9DC, 0xC96B412E, 0x073E54DA, 0xA21D1E4E, 0x5DACB731,
    0x5F36ACB7, 0x07EC0166, 0x7A762781, 0x105170F7, 0x56D075CF, 0xACB8A800, 0xDBCC54D9, 0xEF48DC35,
    0xE039F0B0, 0xEECB28D2, 0x89C22CF1, 0xBF4BFF01, 0xBC8BE6EC, 0x23FBBC66, 0xCE5D736C, 0x61FFBFF9,
    0x187A091B, 0xBCC369D1, 0x76879822, 0xF9AC6A03, 0x7AF2959E, 0x006B9E7B, 0xBF712A9F, 0xA0E777A3,
    0xFD0948FB, 0x59CF48C4, 0x2F7E5272, 0x6683546B, 0xFB409365, 0xDE47BA55, 0x8FC17A6C, 0xC1BAC30B,
    0xA905E4DE, 0x6E2468F8, 0x5E1933BF, 0xE9811B86, 0x06B2A4C7, 0x5911618D, 0x9B819DEA, 0x040AFD9A,
    0xCE3B4F5E, 0x6C37ACED, 0x4A437E5E, 0xFA951EED, 0xEC5311E3, 0xFFBC3266, 0xFADD6CDC, 0x58CA6354,
    0x792DC7E4, 0x31AC7146, 0xBEA3D4DB, 0xE7815736, 0x14F09D29, 0xE53BADEC, 0x5181EAB3, 0xB7F44826,
    0xF83FABED, 0xC12E7542, 0x295C4CA0, 0xF6A0D09D, 0x0BE9F1DC, 0x1024006E, 0x72C9E33F, 0xFE23282B,
};

// Indexed by pStrHash with a & 15, so the length must stay 16 to match that mask. Changing an
// entry changes string hashes but not the byte and integer key hashes, which read only
// g_hashTableT.
const uint32_t g_hashTableU[16] = {
    0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D, 0x726F48ED, 0xCE1C088C,
    0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27, 0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F,
};

namespace {

// One step of the byte-wise hash. The running value picks one table word by its top byte and the
// new byte picks another, so the result depends on the order of the bytes as well as on their
// values.
inline uint32_t pMixByte(uint32_t h, uint8_t b) {
    // Both indices lie in 0..255 by construction (a 32-bit value shifted right by 24, and a
    // uint8_t), so the 256-entry table needs no mask. The sum wraps modulo 2^32.
    return h + (g_hashTableT[h >> 24] ^ g_hashTableT[b] ^ (h >> 6));
}

// Shared loop of the three string hashes; fold turns each character into the 32-bit word that is
// mixed in. It reads at most n characters and stops early at a zero one, so a string without a
// terminator is fine if n characters are readable. With n = 0 str is not read and the result is
// HASH_SEED.
template <class Char, class Fold>
uint32_t pStrHash(const Char* str, uint32_t n, Fold fold) {
    uint32_t h = HASH_SEED;
    uint32_t a = 0xE2C15C9Du;
    uint32_t b = 0x2170A28Au;
    for (uint32_t i = 0; i < n; ++i) {
        Char ch = str[i];
        // Tested before folding, so the terminator never enters the hash: "ab" gives the same
        // value with n = 2 and n = 100.
        if (ch == 0) break;
        uint32_t c = fold(ch);
        // The three updates build on each other and their order is part of the hash value. For a
        // first character 'A' (0x41), a becomes 0x160AE4E8 ^ 0x41 = 0x160AE4A9, so the next line
        // adds entry 9 of g_hashTableU to b.
        a = (a << 3) ^ c;
        b = b + g_hashTableU[a & 15];
        h = h ^ (b + a);
    }
    return h;
}

}  // namespace

// Matches HashKeyBytes over the same four bytes in little-endian order: 0x11223344 feeds 0x44,
// 0x33, 0x22, 0x11. Shifting instead of reading memory keeps the result independent of the host's
// byte order.
uint32_t HashKeyU32(uint32_t key) {
    uint32_t h = HASH_SEED;
    // Memory order of the little-endian word: low byte first.
    for (int i = 0; i < 4; ++i) h = pMixByte(h, static_cast<uint8_t>(key >> (8 * i)));
    return h;
}

// Compares the keys themselves, since different keys can share a hash. Copying into locals lets a
// and b point at unaligned storage.
uint32_t HashKeyEqualU32(const void* a, const void* b) {
    uint32_t x, y;
    MemCopy(&x, a, 4);
    MemCopy(&y, b, 4);
    return x == y ? 1u : 0u;
}

// Zero bytes are mixed in like others, unlike in the string hashes, so n alone sets the end.
uint32_t HashKeyBytes(const void* bytes, uint32_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t h = HASH_SEED;
    for (uint32_t i = 0; i < n; ++i) h = pMixByte(h, p[i]);
    return h;
}

// Stores only the hash in key, not the bytes or their length.
uint32_t HashKeyBytes(HashKeyValue* key, const void* bytes, uint32_t n) {
    key->hash = HashKeyBytes(bytes, n);
    return key->hash;
}

uint32_t StrHashW(const char16_t* str, uint32_t n) {
    return pStrHash(str, n, [](char16_t c) { return static_cast<uint32_t>(c); });
}

// Only a to z are folded, by subtracting 32, so "abc" hashes as StrHashW hashes "ABC"; accented
// letters keep their case.
uint32_t StrHashIW(const char16_t* str, uint32_t n) {
    return pStrHash(str, n, [](char16_t c) {
        return static_cast<uint32_t>(c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c);
    });
}

uint32_t StrHashA(const char* str, uint32_t n) {
    return pStrHash(str, n, [](char c) {
        // Sign-extends whether or not plain char is signed: byte 0xE9 becomes 0xFFFFFFE9. ASCII
        // text therefore hashes as in StrHashW, while bytes from 0x80 up are mixed in as different
        // words from the 16-bit characters of the same value.
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    });
}

// In the 32-bit product the node is five words: hash, all link (+4), bucket link (+12).
static_assert(sizeof(void*) != 4 ||
                  (sizeof(HashNode<int>) == 20 && HASH_NODE_ALL == 4 && HASH_NODE_BUCKET == 12),
              "HashNode layout");
