#include "Base/rtl/BigNum.h"

#include <gtest/gtest.h>

#include "HeapWatch.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Hex digits (most significant first) to a number.
void SetHex(CBigNum& n, const std::string& hex) {
    std::vector<uint8_t> bytes((hex.size() + 1) / 2, 0);
    for (size_t i = 0; i < hex.size(); ++i) {
        char c = hex[hex.size() - 1 - i];
        uint8_t v = uint8_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        bytes[i / 2] |= uint8_t(v << (4 * (i % 2)));
    }
    n.SetBytes(uint32_t(bytes.size()), bytes.data());
}

// A number as hex digits without leading zeros ("0" for zero).
std::string Hex(const CBigNum& n) {
    uint32_t size = 0;
    const uint8_t* p = n.GetBytes(&size);
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (uint32_t i = size; i-- > 0;) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? "0" : s.substr(first);
}

struct PowCase {
    const char* base;
    const char* exponent;
    const char* modulus;
    const char* result;
};

// Produced once with Python 3 (random.seed(20240611); random.getrandbits for
// moduli of 32 to 2048 bits with the top and low bit set, bases 40 bits wider
// than the modulus, exponents of 17 to 2048 bits; then moduli with a small or
// all-ones top limb and even moduli) and the results from pow(a, e, m).
const PowCase kPowCases[] = {
    {"56c55a45f8d1a6e55e", "c243ed52", "9b9b1325", "3d5846e8"},
    {"183b7decc0c5d96cf7f", "dedd70e34d", "1cf0c26ef", "15b7e6b71"},
    {"4dad915a36b37523a53b4a3ee2", "9823beb1e6ba3ad7", "8463513755ac0ecd", "7bb0e97e945cf960"},
    {"574ca87fc2bfb637dd5bae2d26683447c1", "13416", "46645788dd4eabbd1fcfb981",
     "3d14be3a5ad868fd9a5003c1"},
    {"4d4cc346363c23403800d9f4ad53a2f2b633f5f288", "b5c9a8c4668dc8f46a423cf9d330a549",
     "87f0cbd41ff135342e825ce1158d003d", "5fde67ef846ffb5cdd5237e63ace377d"},
    {"d10e0bc896afbec9a66dbb8cb8ef65ed7826ad41ef88c279d937c990fad57dcafd3a7cfb366088155f476354b65ed"
     "08d6b422acab59248b974bf416c30f1f0742a0e46c215",
     "ea42ed19aa5bf36518677db75c80f9be67fd4c1e84d0c3f0b2e73ae0eee45145f585675fd17737815438a5b507bda"
     "21c604af42ada0aea0eaa72870bdd63d2a5",
     "b5fa5b0cdb18bd763f20134cfdfb462fd6fad8dbf82d5644ef7d9967699f071a5fd8e665a9dfdec6baecde5baf5d8"
     "bb09f2e9ea4765890e0f94855d0d1784031",
     "5d70c3a349841bd1a6cdc2cd6a629963f570689421b987b2e36ccb1b09e05cdc8ed7d840769defb8f7a2b275d8134"
     "e06e653a5bbe690ebe95c0f25c53847b64c"},
    {"f30473b8248ac03649d6442260559d7e7902c89680e98c5884857ce06bf9a21be1355cca5db3c7b88e535f2002b9f"
     "7f89ec689c846b6b81ec64a66b263ab8474ccf768f221",
     "df4e45815c00d3d2d68c20053f91ed953cc89b41",
     "a91b4e9dcc31d7b90ff191f0fed5ce26af1ac6da2e0126319a72180d908a3e291dd257d50f4bf777e1030fe1ca1ab"
     "21554c6c4b370faf36fb78eda4fea394abb",
     "828dc059951f6eeef037e3ee5fe0b79302ac3325720d15fd9d290117da08ed4d76dd0ee861d56547c93a049483103"
     "1478dcb0ecfedc67bd15335e5b00ad5de64"},
    {"cc7202aed9b49fe4dd0d2671eff4116bb4f69ceaf6e655f6aa8e18a60ed2e83592e220532fbdef9f4b0ecb476f9f6"
     "1d62f48f8f1642f2a44422f862cec6965c425b110d30a9d411e83fb7eca2fe6160abb7e3b9a592875a2d038ccde1e"
     "498e0b0d13f8bb730c67a2cb603c161677a22873705bdd1259227301507a4f34f2e25394dbda118b",
     "cde055b6c1e6c246",
     "bd0d125a162d85c62293d03e9e6024cdf6bd8eca9f374cd643e94334742de49bbbb458d39fd583eb0286ecec43432"
     "c6bc8fd442ec56309d2d31f0231deef435140ba6f09be38fcbb133945bae4114d10ed20eb98ea70df2d25609be3c4"
     "44a62e8d1eac030bab1534b2a57e606d09cf94d2e06b36b9ea43d486f4f14cc599fac7",
     "2712fb2c1038d68ec92049e6f2686f86d99d3736cf4f7c7a60cc44c83e80b06dd7d712a7320c0a95d328577463f6f"
     "a93ee56517e1d50ca9d2db4318d7771dcd10a47d7e2e0a83803c17394fcb43d245647af6e240f9c1332edf005adee"
     "ffd75695d5ba9e38fc2020b2f994002a5fc4f3cec44d243937deae9aaea6ed5040abe5"},
    {"b2b972dbea0045a9a2c9608b2033a07f4e48c8b756a7ac12766b748647d39cea090dd7b1fe477bbd87851be906ed6"
     "463180803b5b6070b98489c8bea5a2f5ddb2d707019361b86236bdb153e2b8c43766ac88007a09dd397a8d0b884f1"
     "b81bdf65cf94926d0fbc218a9faa700105a7a94b86cf6aba6d33cb78f009528b743c8bf486e6994b3cc17d11b7fd3"
     "194ee8bfa0c5810acfc998b61a250e2e001224f4790924cfa31c961c2115d0a2a43fa69b704d6ebf52a1b227b5101"
     "f752bc3f108ac506adf2a1be6f3d77765b1f48d33cc8deaa68268ccaf9a1f46c738235ffaf06a5c67977f53164308"
     "7af6f5ad05f20c770621477ba6f7fa45fba52fff42c5747ba38c91278",
     "15aef",
     "83ab0c1e4dbf539fde83bc134dccef77e19cfa0816c60a7fec073ffed92a28292996b98c8ae407f6b44ac6556a435"
     "a0e3ecce515c900bbc04c7dae9d4c7497b8b849a411a377cf5a8a356a49798bf36c92a74c3169e005990a8e9f78fe"
     "cdeeb79f3c55481454929e46978debe82ce7ffcad8f6bd6ceebb95517f1efe987474ab58c0d341131d9da7dad51d4"
     "e98dc6d62bea75defe8cbb19dc55cd6e0683d063fe345c182ead5c02a25c8e40952a69ac037848b772ac954c33173"
     "f9f7b59ecf105c6cf0c200ae623f49a7a58cb216749af1ab87be190afbe86a2a4face3cfe64c5f17603f600fb75e1"
     "2400dfacf737131b1b0b480ac7a0c5d55ed4a06caf735c5",
     "33e3cddaf6d1ea29106be29daba310d73c65e442f281749bad09e4abbfb8e9f607640ca613e3a9fe5dcc7d8cfab29"
     "279f7e123fc6f35db6a66969182dedfde0a8f5dec119875e570b8d93f999a130db92fe0187d3fe77363b71724e924"
     "7f777c3e4a3fa89b05dc7313bef954996925369b7303a236b395420fc69340992f591a426c54e8e5eb56b1757e0b2"
     "bdf2ffda5ea5f184543d6de9c2a08a8faa30b95f55868c6d42290019a015c5439135e84a3128e277b7d904413e0db"
     "bc508832d1fff2ab27f864b87df4baa30d0e9a3b7a33ce006966729b1961a6132964f00e3d34d54c1b781e40c92ad"
     "4239710e8f3e2455665babce9744aab74c81c9132eb6fe7"},
    {"c73e8360dd8d3fd031f29f538b1fea7c207ff0e992a22f697173f00ca4c02debab4a06d78452ab32688073ecefe58"
     "a2fe2de794a99d923d60676e8937ff99c8894d3c0254ecf910bcd7d56afcec0cfbf8fad0fde2efd3b688022c66a6a"
     "ee6e11a6b6dfdee8c7c8ae3fda71c3cb1280dce01f54b1cd641b93f2b529e0e00fb7addef5e4cb2dde39ed2123245"
     "bc1eb1f373911191a9a5735623d2aca29f0297efbb4f43b8ae9c45c1a0b3402c21a34202d88db1cec0d7a245ab52f"
     "072825bddde76eb921de6c9976515d21b7c0794f46d08764fa2d97bc36d30d4270c0d88ce4a0077e847e02aaefe55"
     "4887592d4a2b60cdd30a2b04ea3394d743a1fbf9e0e3d7926ee5a69a",
     "8a3f0e5ce8304fc3861057d6b4fc91cd58c0da0a5792d3dca8e0082af13569c84e019f5b767a796cb88d5d6d33d8c"
     "25859a6b46801c45b92e898064eddc47a56946b460476fcde7a96485df79324688b182f01068fe304db7e805f155c"
     "cccc5279b5c606db63d3f07f48c293c943fd08131edcd8d10e69aff8bb198c7d218cc1cb0686f882df19995652414"
     "a892aad17d82a54a5ca9c09d78512362db5a83fedc90cdc4d7211b58e67d22dabcc99d6891aff8d8eae22db8f4b0c"
     "588ec41426287ed209de13040e5fa5366e6d241daf7198a62bdcc9e95021bba3333c51e19600796fa12e99ea5086b"
     "c4d120a3b3d0048223856ce5a475811dac9fc91137829d6",
     "bb1a5fe466e278ffc3f08539a5f153703e68342bf84cdb1cb53d472cae83f5d911f2d84de59c396b667db890514e4"
     "445f00f32dad85bc7877b89cd3502bf0cdde3dcc49444ad66329d498bbf283df607affe167359855cf792d0de61f7"
     "d20afa646caacbee8b0ef72382008137c77e795f95074c40d54a37c79af857582b6309b5d57d975edd84717f356ed"
     "0f069472d53af6946c344b264d1b7b3838f2d28381afde707492bca68261c861855b4c0a7f0611ec6d6b5b8cec30d"
     "2a4001cd8d9219659889f30658609e6aca3c2a4fe771a101eadace2f307a0ac92aa66161642dcce67426dde3aa614"
     "163e669cc3452832ef936ae2f0f168048e468c472ffbd07",
     "b9a0b1f32d37bda352bcd5a7e25a1b1a80decdd28e4948a495019daaa3c320a79d9c97d515a8ec215567ca4cb3ebe"
     "38e84deb992f0e5a1b4e9879e09436bca5d16dbc5840505d5cd8e9489a32c8d87fff098b3616fd33e42f726fc11db"
     "f39f2a07056958671bfd175ba1e2a579f977063eb31e9b461cf6274f3c861c79f989c55ce5ff9c3e008e7068e225a"
     "b1e809779428c873e1c312cad067aecff900cc8f276cf6a162e730088aa71c18427f7681baf5ac27af5e8c02ff6d5"
     "5977fa05c66e18972f21d34a5d5dd5776fa76a1ed34c46ad8379ea128b86db32516a248abbd64e1f9964995b4eb20"
     "37a03a35c98e766a8549ee703e9f19d6d16f35f03afe933"},
    {"dc5da470cb08de406407306943b76a2da962a8ad003a14aa492d98b343327cf2bfd518b6807",
     "cff5910c1be743a99", "ffffffffffffffffffffffff", "5186dd26ec9f2590b3abb0f4"},
    {"2c122881ac07a8e6b70e264e25d3c4eba18b6d500ad2b8fec8c62cd295b59ce76ab71e2a915",
     "36b00a125c4bcc7665", "10000000000000001", "8a9b80416da6fbc9"},
    {"cee951dcda5eb5c95b00a844ee385dcd1c5b9809e9027e6126e34b473f5aba1801e02512c34",
     "3ff58a9c0fa968ddff", "ffffffffffffffff00000000", "732d80bdedfdf49400000000"},
    {"a38055df180f0c2e611bcf0427bbc05c70c7abea3ca0997a4707520465e9822d996b16059d8",
     "2e1f09bfa5f954ee5e", "3", "1"},
    {"e117b65735b6513bc21aa81a4d4020cfbd8307e89de41370f1638b98793c4a94435bddf7956",
     "2e4c7e85dd16bcca1f", "2", "0"},
    {"3662d5b3045356e1fb4a42ed2511fcac144717f5935883c9922a97076d1c4ce1c3f57842e30",
     "3683cc72c11ea27837", "ffffffff", "242d7251"},
    {"107991bdcb953741eb46a0c26c130c7829986937eed9647c19c5e0227dc41d29e576e3775ad",
     "beebeff3be54ab9f5", "100000000", "31123b3d"},
    {"577a20013831dc622fa8ad0bf7821e082cae19c3c12a357d7ed516133f08d022a83f5bead2a",
     "33225f21f8400b1deb", "6100000000000000000000000000000000000000000000000000",
     "1900000000000000000000000000000000000000000000000000"},
};

struct MulDivCase {
    const char* a;
    const char* b;
    const char* product;
    const char* quotient;
    const char* remainder;
};

// Produced once with Python 3 from the same random stream (operands of 31 to
// 2048 bits across limb boundaries, plus all-ones and power-of-two operands):
// a * b, a // b and a % b.
const MulDivCase kMulDivCases[] = {
    {"f24afb4c366e26ba", "df62869f", "d36c910552b2c2ba4fe36986", "115ab2ec8", "60f6882"},
    {"d55f08df1fb16d64", "1825a294f", "1420471379cfa243f6f6dc5dc", "8d61a6f2", "145be26b6"},
    {"8f2edf7572218aa9d5ebfc2c", "c081b77b39412af8", "6babb4d61d0fdf9a59900174a2d0aad4c72782a0",
     "be6885c2", "2cf3da2c1276943c"},
    {"a45472e184f9cc735aeca39967c2c42c09e9b1c29575fcc589", "6182b0e5316e4f3e",
     "3e97e3f6f828f59d9b4d65fa72eec6c9bac92aa57c3a7bac2a37643794ae0b1e2e",
     "1af6cbcd4c75631d9e4d711350cfc09c828", "41aa305dbda9f3d9"},
    {"9f6215ffb49803294857f3c274fcf388f799cff587803cff6438065b205a68b3ec6dd11b0a10816dc13927b92796d"
     "7e4cabd15ac30b19a33eb5c143966832c9f",
     "f2bdcfeb9482969d71efab640febfb12009d0ed2139e40d5555555a66ba22f40",
     "9720e5a8f1c9fe458d334166d538f6d51e937c723c37ccb5505e5f411dea4fae5b6faf95c18b107ff73526fe39041"
     "cd8e2dbcb645a4754c558455e99cce22a3217d021623462c18a55283303ff9eacd04993820473e325d52b9204ee67"
     "9a58c0",
     "a816b27ba9ebc1265d2d6e669a9d47cebc4242bbc86d42f7658fca57d836501b",
     "10c2205ce03f1dc92ab90db995a33ee8e96369f85fd1794b9285ef35662430df"},
    {"b87086863500496c647e825a78dbc062db05aeddeabe90370fc1cc27eb044b88eb6776f087e55ab07a6a300c1b009"
     "6488850fb943d085b1e4ec3fe99a2c09281f9a18f2b156f450a88c2125aac80330901baa105aa0659bb80b15d22f3"
     "8e9c2d4889ad0eb6c0a1d2d0d34c6922f56b458d635281fc07fa61cab0b74003",
     "4b9d83efb56c3739a7531bbbfe52816a9392ce53cc0956a3f5e1eee042d4ce68c9646dab3aec1805aa0fdae90fbbd"
     "fe8be45dcf3ea77d030b232ad771cb09ad8140ce0d43856ada9d32193e7ebdd8ba423e423034fec0cb761a66fa2d2"
     "0a5d14e091a764213f5dc620e478d076e23db3bc50532c8c0df5fd9aec2c3fe2",
     "367a737a1a6f6179c45b56eaf506da12be1f270bb711878c3edce7baa11b34ac28793eb6bfb41b133c3281b2a296c"
     "4ad6295bf511803727f3aa2802310f08905ebd2bb1e9b05001cde3f098d25da9160263c3a950b4cc8bbf8096be0b0"
     "f28dd31571b4dd54b35ff4d61fd2f716f05ec2778581226dc0d29186e59588d5be60fd2805839709a8bc13550dd6b"
     "21c7aac407038007c0fa150570389996358eee43b95af0b83398e1229fb58686fee26ca05da044ab83be3ae03e201"
     "830aca12f63cf3d52802c0cb861ffd32564bc3762462f605974fd2941ac72682821b3c17b8dcba286b0e72e3a050e"
     "880181aef32a0e90f7d2538fdbcdf0b3fa6",
     "2",
     "21357ea6ca27daf915d84ae27c36bd8db3e0123652abe2ef23fdee67655aaeb7589e9b9a120d2aa5264a7a39fb88d"
     "6770bc541ac6818babcea5ea3ab695f5cd1d187cd82a4c1e9b6e27eea8ad4c51bc0b9f25aff0a2e404cbd647ddd4f"
     "79e20387665e467441e6468f0a5ac83530efde14c2ac28e3ec0e6694d85ec03f"},
    {"d56f83287a45647a468d765f61fb077966b735bc09966a16df419433a8702860c02048525e17b616116305131c911"
     "4177b65daa1fa8ab791d097c8d9688d180d54ec9e731f03834fb4f1a9645f78d29557bbdf342829acb5ffb10dd281"
     "d63a4af08dfc47e4ea4002e483cf2bc76ded3b345476fbbc6329795bfb4ecfe3d8dbae237bf4551c061cd40cd08dd"
     "6ddc5de8882597e2a9fcdee5fab0e238baccffddc1ce254874925914c4fb23c77128a17566c2356284c7b68ce5c0b"
     "e31b0767eb687d1cbee97723d7b7bb441a336a2019be89795ce00c632f76a81b2549ad036f89c1ee372f1eaac0ffb"
     "bb68a856d668778b9fc0fb5319934841ab85350d15935d6",
     "b408df5a5dc6443e25e265c459c76a65096d9e0234ae032c5c3505edf2aa167d0db65b1f8c08365a8346d17e6c5bd"
     "f471f61166d4d3f60e42b52ee7c354fb822e661c7d3be2c2d74b28370c37a6e8e3d6b9068dd5986e63e81e72c46d3"
     "45bbf4a643b0acf30cc970faa0d1978986ec180564d3c9c65a958929e9a82c30c77c7f",
     "9619cdec09dfcb592181accc4fcc6dc061e647678609618c83c580ac31e0321a866b83585d013fb30cb669c2b1bb5"
     "c6c3728dc8e332db8323250a14f75cfba12f94f0944fd9f7937527027314ea3853d855dbca4744c5d3de639aefbc1"
     "2e0a6369edbf508e968c719c8659c326dfc6592cc2b1e823e7f5fc086ba0cb5d69e5dada0af0a90906ec49ef99b5a"
     "b6dba6b57e438443e9d3c16199932659b4564ef88e0d6d6dd96288f961a1b370f6cef80e07bcac6cb0e2398e9affb"
     "7f94e18cf97288f10cb0ca8a1f1e3fee9d20d6c58b6a3892e78e02b7f3901bc617d5e29ff32de13e8b42ec909869a"
     "8e7f619e0bb78d23d374b835437820d8244947098b7c09ce2b8678b2ca8fd50a0f031d4c2004951e1d36ee63790b7"
     "fbe04f360facb8af9c8f84856b58f751f33bf0f90cc2a698a9520ac2c361cb8bebe24294360552d8dda94ab265859"
     "b66a675fb39be56240964c47c133bb61844513828f66653f7b0df94d0d179ae4844aa699ed302866aa1dc0d974653"
     "22e4ec00414fa1b80aaf5d2a",
     "12f7e91a72b60f7b914bc3ba04a4a72f6160d84a451a730e95c18b77c4941f8210034a2bb3487dba5fb402d7ebc43"
     "ffab312d96e15801243e8fe1ebdc8a0dbed2f9d1b2731dce4f156650c93ee8f839772018c412839da994781c3107b"
     "f7512546f457e449f4975266fcbbb55b091459dffdca3a684031cc6b53e2c17905f8957",
     "702bb8271e4c375f06f1576a78c5714d9a0464f99c4f26d75c5c5ef46c25ec1fb9b0d1b401ae8fd0e41154cb5b83c"
     "2ba36753fa888223ff4296d6a3e67027090e422bbfd6d605fe6588bf9dad641d7429b9b4ad80fcd98664d53f355c5"
     "d8a42b21902942620d22dc98887471ca0fe7d263b040d745d4413ff06632b9d8ccefad"},
    {"66ece26a", "fb568025bc03a867", "650d09179aa528135d22a8a6", "0", "66ece26a"},
    {"ffffffffffffffffffffffffffffffff", "ffffffffffffffff",
     "fffffffffffffffeffffffffffffffff0000000000000001", "10000000000000001", "0"},
    {"1000000000000000000000000", "100000001", "100000001000000000000000000000000",
     "ffffffff00000000", "100000000"},
    {"ffffffffffffffff", "ffffffff", "fffffffeffffffff00000001", "100000001", "0"},
    {"ffffffff0000000000000000", "ffffffff", "fffffffe000000010000000000000000",
     "10000000000000000", "0"},
    {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     "8000000000000000000000000000000000000000000000000000000000000001",
     "80000000000000000000000000000000000000000000000000000000000000007ffffffffffffffffffffffffffff"
     "fffffffffffffffffffffffffffffffffff",
     "1", "7ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffe"},
    {"880795cc170c317e6321757eae45c33dc610c4381b53ebce854a3ccecb6b9a626730abe3ccc",
     "ffffffffffffffffffffffff",
     "880795cc170c317e6321757e263e2d71af0492b9b832764fd7047991055ad62a4bdcc0154775c3313494659d98cf5"
     "41c334",
     "880795cc170c317e6321757f364d5909dd1cf5b67e75614dbb9", "795d8a8889018e5a60d31885"},
    {"9e7525f18d6a21b1f111d384b5edf73436db8fe909f914ca97bde7e2644868c4043af1378e0",
     "fffffffffffffffb",
     "9e7525f18d6a21aed8c815ccf2db4eba81826e517c5340c585741855326b00cf0d8569cb9895f42bead949ea3a0",
     "9e7525f18d6a21b5095b913c79009fbd65a5661766fc337d93f8e657673", "56a37e81770ec91f"},
};

// a + b on limb vectors, independent of the class under test.
std::vector<uint32_t> AddLimbs(const CBigNum& a, const CBigNum& b) {
    uint32_t n = a.LimbCount() > b.LimbCount() ? a.LimbCount() : b.LimbCount();
    std::vector<uint32_t> r(n + 1, 0);
    uint64_t carry = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t s = carry;
        if (i < a.LimbCount()) s += a.Limbs()[i];
        if (i < b.LimbCount()) s += b.Limbs()[i];
        r[i] = uint32_t(s);
        carry = s >> 32;
    }
    r[n] = uint32_t(carry);
    while (!r.empty() && !r.back()) r.pop_back();
    return r;
}

}  // namespace

TEST(BigNumTest, BytesInAndOut) {
    const uint8_t five[] = {1, 2, 3, 4, 5};
    CBigNum n(5, five);
    ASSERT_EQ(n.LimbCount(), 2u);
    EXPECT_EQ(n.Limbs()[0], 0x04030201u);
    EXPECT_EQ(n.Limbs()[1], 5u);
    uint32_t size = 0;
    const uint8_t* bytes = n.GetBytes(&size);
    ASSERT_EQ(size, 8u);  // the top limb keeps its high zero bytes
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));

    const uint8_t zeros[] = {0, 0, 0, 0, 0, 0};
    CBigNum z(6, zeros);
    EXPECT_TRUE(z.IsZero());
    z.GetBytes(&size);
    EXPECT_EQ(size, 0u);
    CBigNum none(0, nullptr);
    EXPECT_TRUE(none.IsZero());
    EXPECT_TRUE(CBigNum(0u).IsZero());
}

TEST(BigNumTest, CompareDecidesByLimbCountThenLimbs) {
    struct {
        const char* a;
        const char* b;
        int32_t expected;
    } cases[] = {
        {"100000000", "ffffffff", 1},  // two limbs beat one
        {"0", "1", -1},
        {"123456789abcdef0", "123456789abcdef0", 0},
        {"123456789abcdef0", "123456799abcdef0", -1},
        {"ffffffff00000001", "ffffffff00000000", 1},
    };
    for (const auto& c : cases) {
        CBigNum a, b;
        SetHex(a, c.a);
        SetHex(b, c.b);
        EXPECT_EQ(CBigNum::Compare(a, b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CBigNum::Compare(b, a), -c.expected) << c.a << " vs " << c.b;
    }
}

TEST(BigNumTest, MultiplyAndDivideMatchReference) {
    for (const auto& c : kMulDivCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        CBigNum a, b, p, q, r, sq, sqRef;
        SetHex(a, c.a);
        SetHex(b, c.b);
        p.Multiply(a, b);
        EXPECT_EQ(Hex(p), c.product);
        ASSERT_TRUE(CBigNum::DivMod(&q, a, b, &r));
        EXPECT_EQ(Hex(q), c.quotient);
        EXPECT_EQ(Hex(r), c.remainder);
        // Squaring agrees with the general product.
        sq.Square(a);
        sqRef.Multiply(a, a);
        EXPECT_EQ(Hex(sq), Hex(sqRef));
        // The product divides back exactly.
        ASSERT_TRUE(CBigNum::DivMod(&q, p, b, &r));
        EXPECT_EQ(Hex(q), Hex(a));
        EXPECT_TRUE(r.IsZero());
    }
}

TEST(BigNumTest, OperationsMayOverwriteTheirArguments) {
    const MulDivCase& c = kMulDivCases[4];
    CBigNum a, b;
    SetHex(a, c.a);
    SetHex(b, c.b);
    a.Multiply(a, b);
    EXPECT_EQ(Hex(a), c.product);
    SetHex(a, c.a);
    b.Multiply(a, b);
    EXPECT_EQ(Hex(b), c.product);

    // Quotient into the dividend, remainder into the divisor.
    SetHex(a, c.a);
    SetHex(b, c.b);
    ASSERT_TRUE(CBigNum::DivMod(&a, a, b, &b));
    EXPECT_EQ(Hex(a), c.quotient);
    EXPECT_EQ(Hex(b), c.remainder);

    // A dividend below the divisor: quotient 0 into the dividend, remainder the dividend.
    CBigNum small(7u), big;
    SetHex(big, c.b);
    ASSERT_TRUE(CBigNum::DivMod(&small, small, big, &big));
    EXPECT_TRUE(small.IsZero());
    EXPECT_EQ(Hex(big), "7");

    SetHex(a, c.a);
    a.Square(a);
    CBigNum ref, a2;
    SetHex(a2, c.a);
    ref.Multiply(a2, a2);
    EXPECT_EQ(Hex(a), Hex(ref));
}

TEST(BigNumTest, DivisionOfRandomOperandsRecombines) {
    // a = q * b + r with r < b over seeded operands of 1 to 40 limbs, with
    // divisors whose top limb is small, all ones or random.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        uint32_t la = 1 + rng() % 40;
        uint32_t lb = 1 + rng() % la;
        std::vector<uint32_t> av(la), bv(lb);
        for (auto& v : av) v = rng();
        for (auto& v : bv) v = rng();
        switch (round % 3) {
            case 0:
                bv.back() = 1 + rng() % 3;
                break;
            case 1:
                bv.back() = 0xFFFFFFFFu;
                break;
            default:
                bv.back() |= 1;
                break;
        }
        CBigNum a(la * 4, av.data()), b(lb * 4, bv.data()), q, r, qb;
        ASSERT_TRUE(CBigNum::DivMod(&q, a, b, &r));
        EXPECT_EQ(CBigNum::Compare(r, b), -1);
        qb.Multiply(q, b);
        std::vector<uint32_t> sum = AddLimbs(qb, r);
        std::vector<uint32_t> expect(a.Limbs(), a.Limbs() + a.LimbCount());
        ASSERT_EQ(sum, expect) << "round " << round;
    }
}

TEST(BigNumTest, ZeroDivisorOrModulusIsAnErrorResult) {
    CBigNum a(12345u), zero, q(9u), r(9u), x(5u);
    EXPECT_FALSE(CBigNum::DivMod(&q, a, zero, &r));
    EXPECT_TRUE(q.IsZero());
    EXPECT_TRUE(r.IsZero());
    EXPECT_FALSE(x.Mod(a, zero));
    EXPECT_TRUE(x.IsZero());
    x.Copy(a);
    EXPECT_FALSE(x.ModExp(a, a, zero));
    EXPECT_TRUE(x.IsZero());
    // The normalised forms refuse a divisor whose top bit is clear.
    EXPECT_FALSE(CBigNum::DivModNormalized(&q, a, CBigNum(0x7FFFFFFFu), &r));
    EXPECT_FALSE(x.ModNormalized(a, zero));
    ASSERT_TRUE(x.ModNormalized(a, CBigNum(0x80000000u)));
    EXPECT_EQ(Hex(x), "3039");
}

TEST(BigNumTest, ModExpMatchesReference) {
    for (const auto& c : kPowCases) {
        SCOPED_TRACE(std::string("modulus ") + c.modulus);
        CBigNum base, exponent, modulus, result;
        SetHex(base, c.base);
        SetHex(exponent, c.exponent);
        SetHex(modulus, c.modulus);
        ASSERT_TRUE(result.ModExp(base, exponent, modulus));
        EXPECT_EQ(Hex(result), c.result);
    }
}

TEST(BigNumTest, ModExpEdgeValues) {
    const PowCase& c = kPowCases[5];  // 512-bit group
    CBigNum base, exponent, modulus, r;
    SetHex(base, c.base);
    SetHex(exponent, c.exponent);
    SetHex(modulus, c.modulus);

    ASSERT_TRUE(r.ModExp(base, CBigNum(), modulus));
    EXPECT_EQ(Hex(r), "1");
    ASSERT_TRUE(r.ModExp(CBigNum(), exponent, modulus));
    EXPECT_EQ(Hex(r), "0");
    ASSERT_TRUE(r.ModExp(CBigNum(), CBigNum(), modulus));
    EXPECT_EQ(Hex(r), "1");
    // Everything is 0 modulo 1, also a power with exponent 0.
    ASSERT_TRUE(r.ModExp(base, CBigNum(), CBigNum(1u)));
    EXPECT_EQ(Hex(r), "0");
    ASSERT_TRUE(r.ModExp(base, exponent, CBigNum(1u)));
    EXPECT_EQ(Hex(r), "0");

    // The result may overwrite the base or the exponent.
    CBigNum b2, e2;
    SetHex(b2, c.base);
    ASSERT_TRUE(b2.ModExp(b2, exponent, modulus));
    EXPECT_EQ(Hex(b2), c.result);
    SetHex(e2, c.exponent);
    ASSERT_TRUE(e2.ModExp(base, e2, modulus));
    EXPECT_EQ(Hex(e2), c.result);
}

// Values can be secrets: whatever a number or a temporary held is zero by the
// time its block goes back to the heap, whether the number is destroyed,
// outgrows its block, or an operation needed scratch space on the heap.
TEST(BigNumTest, StorageIsWipedBeforeItIsFreed) {
    std::mt19937 rng(7);
    auto fill = [&](CBigNum& n, uint32_t bytes) {
        std::vector<uint8_t> b(bytes);
        for (auto& x : b) x = uint8_t(rng() | 1);
        n.SetBytes(bytes, b.data());
    };
    struct Count {
        uint32_t freed = 0;
        uint32_t dirty = 0;
    } count;
    {
        CHeapWatch watch({});
        watch.onFreeContext = &count;
        watch.onFree = [](const uint8_t* block, uint32_t size, void* context) {
            auto* c = static_cast<Count*>(context);
            ++c->freed;
            for (uint32_t i = 0; i < size; ++i) {
                if (block[i]) {
                    ++c->dirty;
                    break;
                }
            }
        };
        CBigNum small(0x12345u), a, b, r, q;
        fill(a, 1300);  // 325 and 313 limbs: the temporaries come from the heap
        fill(b, 1250);
        small.Copy(a);  // outgrows its one-limb block
        r.Multiply(a, b);
        r.Square(r);
        ASSERT_TRUE(CBigNum::DivMod(&q, r, b, &small));
        ASSERT_TRUE(r.ModExp(a, CBigNum(65537u), b));
        r.ShiftLeft(r, 5);
        EXPECT_GT(count.freed, 3u);
        EXPECT_EQ(count.dirty, 0u);
    }
    EXPECT_GT(count.freed, 8u);  // the five numbers too
    EXPECT_EQ(count.dirty, 0u);
}

TEST(BigNumTest, ShiftsAndBitRanges) {
    CBigNum a, r;
    SetHex(a, "80000001ffffffff");
    r.ShiftLeft(a, 31);
    EXPECT_EQ(Hex(r), "40000000ffffffff80000000");
    r.ShiftRight(r, 31);
    EXPECT_EQ(Hex(r), "80000001ffffffff");
    r.ShiftRight(a, 0);
    EXPECT_EQ(Hex(r), "80000001ffffffff");
    r.ShiftRight(CBigNum(1u), 1);
    EXPECT_TRUE(r.IsZero());

    r.SetBitRange(64, 1);
    EXPECT_EQ(Hex(r), "10000000000000000");
    r.SetBitRange(30, 36);
    EXPECT_EQ(Hex(r), "3ffffffffc0000000");
    r.SetBitRange(0, 64);
    EXPECT_EQ(Hex(r), "ffffffffffffffff");
    r.SetBitRange(5, 0);
    EXPECT_TRUE(r.IsZero());
}

TEST(BigNumTest, RandomDrawsFromTheSourceState) {
    // Expected limbs from a separate Python model of the generator step.
    CBigNum source, r;
    const uint32_t seed4[] = {1, 2, 3, 4};
    source.SetBytes(sizeof(seed4), seed4);
    r.Random(512, source);
    const uint32_t expect512[] = {0x75d98282, 0xcdbb3f11, 0x259dfba0, 0xbe6fd3b7,
                                  0x651bb684, 0xb699d5cb, 0x0817f511, 0xcda61a23,
                                  0xedd2bf20, 0xaef6b812, 0x7019b104, 0x2822e267,
                                  0xf76fb998, 0xe7c973ea, 0xd8222e3b, 0x45b01601};
    ASSERT_EQ(r.LimbCount(), 16u);
    EXPECT_EQ(std::vector<uint32_t>(r.Limbs(), r.Limbs() + 16),
              std::vector<uint32_t>(expect512, expect512 + 16));
    // 16 draws over 4 source limbs end at index 0: the source is not rotated.
    EXPECT_EQ(std::vector<uint32_t>(source.Limbs(), source.Limbs() + 4),
              (std::vector<uint32_t>{0x5343f76f, 0x0635e7c9, 0x3927d822, 0x548a45b0}));

    CBigNum one(0x12345678u);
    r.Random(40, one);
    ASSERT_EQ(r.LimbCount(), 2u);
    EXPECT_EQ(r.Limbs()[0], 0x721cc3f7u);
    EXPECT_EQ(r.Limbs()[1], 0x17u);  // top limb below 256

    // Two draws from three limbs rotate the source, so the next call goes on.
    const uint32_t seed3[] = {5, 6, 7};
    source.SetBytes(sizeof(seed3), seed3);
    r.Random(64, source);
    EXPECT_EQ(std::vector<uint32_t>(r.Limbs(), r.Limbs() + 2),
              (std::vector<uint32_t>{0x16519046, 0x6e334cd5}));
    EXPECT_EQ(std::vector<uint32_t>(source.Limbs(), source.Limbs() + 3),
              (std::vector<uint32_t>{7, 0x2fa21651, 0x3a846e33}));
    r.Random(64, source);
    EXPECT_EQ(std::vector<uint32_t>(r.Limbs(), r.Limbs() + 2),
              (std::vector<uint32_t>{0xc6150964, 0xe1b30ab7}));

    r.Random(0, source);
    EXPECT_TRUE(r.IsZero());
}

TEST(BigNumDeathTest, ProgramErrorsAreFatal) {
    CBigNum a(5u), b(7u);
    EXPECT_EXIT(a.ShiftLeft(b, 32), testing::ExitedWithCode(1), "BigNum");
    EXPECT_EXIT(CBigNum::DivMod(&a, b, b, &a), testing::ExitedWithCode(1), "BigNum");
    EXPECT_EXIT(a.Random(64, a), testing::ExitedWithCode(1), "BigNum");
}
