#include "asn1/der/der_parser.h"
#include "asn1/parser/parser.h"
#include "asn1/types/algorithm_table.h"
#include "asn1/types/asn1_values.h"
#include "crypto/hash/hash.h"
#include "pki/keys/ec_key_pair.h"
#include "pki/keys/eddsa_key_pair.h"
#include "pki/keys/key_encoding.h"
#include "pki/keys/key_file.h"
#include "pki/keys/key_objects.h"
#include "pki/keys/password_objects.h"
#include "pki/keys/rsa_key_pair.h"
#include "tests/pki/keys/test_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

using namespace ccrypto;

namespace {

std::span<const std::uint8_t> Octets(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

CCryptoKeyFile::PasswordSource Password(std::string_view text)
{
    return [text](element& password) {
        password = element(text);
        return true;
    };
}

Bytes BytesOfHex(std::string_view digits)
{
    Bytes bytes;
    for (; digits.size() >= 2; digits.remove_prefix(2))
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(std::string(digits.substr(0, 2)), nullptr, 16)));
    return bytes;
}

template <algorithm::Id id>
ElementNodePtr OidTree()
{
    return CCryptoASN1ObjectIdentifier(CCryptoString(OidOfAlgorithm(id))).BuildTree();
}

ElementNodePtr Null()
{
    return elementNode::Make(ElementType::asn1Null);
}

ElementNodePtr Nothing()
{
    return {};
}

} // namespace

TEST(KeyFile, EveryFormIsReadAndWrittenTheSame)
{
    for (const TestVector& vector : ReadVectors("key_files.txt")) {
        SCOPED_TRACE(vector.place());
        const bool isRsa = vector.number("Kind") == algorithm::rsaEncryption;
        struct {
            const char* field;
            KeyForm form;
        } const rows[] = {
            {"PrivateKeyInfo", KeyForm::privateKeyInfo},
            {"PublicKeyInfo", KeyForm::publicKeyInfo},
            {"Private", isRsa ? KeyForm::rsaPrivateKey : KeyForm::ecPrivateKey},
            {"Public", KeyForm::rsaPublicKey},
        };
        for (const auto& row : rows) {
            if (!vector.has(row.field))
                continue;
            SCOPED_TRACE(row.field);
            const Bytes der = vector.bytes(row.field);
            CCryptoKeyFile file;
            const std::unique_ptr<ICryptoKeyPair> key = file.Load(der);
            ASSERT_NE(key, nullptr) << ReasonOfFailure().c_str();
            EXPECT_EQ(file.form(), row.form);
            EXPECT_EQ(key->keySize(), vector.number("Size"));
            EXPECT_EQ(isRsa ? key->algorithmId() : key->curveId(), vector.number("Kind"));
            EXPECT_EQ(key->hasPrivate(), std::string_view(row.field).starts_with("Private"));
            EXPECT_EQ(HexOf(key->publicKeyInfo()), vector.text("PublicKeyInfo"));
            EXPECT_EQ(HexOf(file.Save(*key, row.form)), vector.text(row.field));

            const CCryptoString pem = "before\n" + CCryptoKeyFile::ToPem(row.form, ElementOf(der)) + "after\n";
            const std::unique_ptr<ICryptoKeyPair> again = file.Load(Octets(pem.view()));
            ASSERT_NE(again, nullptr) << ReasonOfFailure().c_str();
            EXPECT_EQ(HexOf(again->publicKeyInfo()), vector.text("PublicKeyInfo"));
            EXPECT_FALSE(again->publicHalf()->hasPrivate());
        }
    }
}

TEST(KeyFile, ReadsEveryEncryption)
{
    for (const TestVector& vector : ReadVectors("encrypted_keys.txt")) {
        SCOPED_TRACE(vector.text("Name"));
        const Bytes der = vector.bytes("Encrypted");
        const Bytes password = vector.bytes("Password");
        const std::string_view text(reinterpret_cast<const char*>(password.data()), password.size());
        CCryptoKeyFile file;
        const std::unique_ptr<ICryptoKeyPair> key = file.Load(der, Password(text));
        ASSERT_NE(key, nullptr) << ReasonOfFailure().c_str();
        EXPECT_EQ(HexOf(key->privateKeyInfo()), vector.text("PrivateKeyInfo"));

        EXPECT_EQ(file.Load(der, Password("other")), nullptr);
        EXPECT_EQ(file.Load(der), nullptr);
        EXPECT_STREQ(ReasonOfFailure().c_str(), "it is encrypted, and there is no password");
    }
}

TEST(KeyFile, WritesEveryEncryption)
{
    const std::unique_ptr<ICryptoKeyPair> key = KeyOf(algorithm::prime256v1);
    ASSERT_NE(key, nullptr);
    SCryptoPasswordEncryption encryption;
    encryption.iterations = 100;
    std::vector<SCryptoPasswordEncryption> all;
    for (const algorithm::Id scheme :
         {algorithm::pkcs12Sha1Rc4_128, algorithm::pkcs12Sha1Rc4_40, algorithm::pkcs12Sha1TripleDes3Key,
          algorithm::pkcs12Sha1TripleDes2Key, algorithm::pkcs12Sha1Rc2_128, algorithm::pkcs12Sha1Rc2_40}) {
        encryption.scheme = scheme;
        all.push_back(encryption);
    }
    encryption.scheme = algorithm::pbes2;
    for (const algorithm::Id cipher : {algorithm::aes128Cbc, algorithm::aes192Cbc, algorithm::aes256Cbc, algorithm::tripleDesCbc})
        for (const algorithm::Id prf :
             {algorithm::hmacSha1, algorithm::hmacSha224, algorithm::hmacSha256, algorithm::hmacSha384, algorithm::hmacSha512}) {
            encryption.cipher = cipher;
            encryption.prf = prf;
            all.push_back(encryption);
        }
    for (const SCryptoPasswordEncryption& row : all) {
        SCOPED_TRACE(testing::Message() << row.scheme << ' ' << row.cipher << ' ' << row.prf);
        CCryptoKeyFile file;
        const element first = file.Save(*key, KeyForm::encryptedPrivateKey, "päss", row);
        const element second = file.Save(*key, KeyForm::encryptedPrivateKey, "päss", row);
        ASSERT_FALSE(first.isEmpty()) << ReasonOfFailure().c_str();
        EXPECT_NE(HexOf(first), HexOf(second)) << "the salt is fresh";
        const std::unique_ptr<ICryptoKeyPair> again = file.Load(first.bytes(), Password("päss"));
        ASSERT_NE(again, nullptr) << ReasonOfFailure().c_str();
        EXPECT_EQ(HexOf(again->privateKeyInfo()), HexOf(key->privateKeyInfo()));
    }

    const struct {
        const char* name;
        SCryptoPasswordEncryption parameters;
    } refused[] = {
        {"an unknown scheme", {.scheme = static_cast<algorithm::Id>(7), .iterations = 100}},
        {"GCM", {.cipher = algorithm::aes128Gcm, .iterations = 100}},
        {"a signature as PRF", {.prf = algorithm::sha256WithRsa, .iterations = 100}},
        {"a plain hash as PRF", {.prf = algorithm::sha256, .iterations = 100}},
        {"no iteration", {.iterations = 0}},
        {"more iterations than any", {.iterations = 0xFFFFFFFF}},
    };
    for (const auto& row : refused)
        EXPECT_TRUE(CCryptoKeyFile().Save(*key, KeyForm::encryptedPrivateKey, "x", row.parameters).isEmpty()) << row.name;
}

TEST(KeyFile, AsksForNoPasswordThatCannotHelp)
{
    using Parameters = CCryptoPBES2Parameters;
    const struct {
        const char* name;
        void (*spoil)(Parameters&);
        algorithm::Id scheme;
        bool asks;
    } cases[] = {
        {"right but for the password", [](Parameters&) {}, algorithm::pbes2, true},
        {"another scheme", [](Parameters&) {}, algorithm::sha256WithRsa, false},
        {"parameters of another scheme", [](Parameters&) {}, algorithm::pkcs12Sha1TripleDes3Key, false},
        {"no iterations", [](Parameters& p) { p.iterations = 0; }, algorithm::pbes2, false},
        {"too many", [](Parameters& p) { p.iterations = 50'000'001; }, algorithm::pbes2, false},
        {"too many for two digests",
         [](Parameters& p) {
             p.iterations = 25'000'001;
             p.cipher = algorithm::aes256Cbc;
             p.prf = algorithm::hmacSha1;
         },
         algorithm::pbes2, false},
        {"a salt too long", [](Parameters& p) { p.salt = ElementOf(Bytes(65537, 1)); }, algorithm::pbes2, false},
        {"a hash as pseudorandom function", [](Parameters& p) { p.prf = algorithm::sha256; }, algorithm::pbes2, false},
        {"a short vector", [](Parameters& p) { p.iv = ElementOf(Bytes(15, 2)); }, algorithm::pbes2, false},
        {"a cipher with another mode", [](Parameters& p) { p.cipher = algorithm::aes128Gcm; }, algorithm::pbes2, false},
        {"RC2 without a version", [](Parameters& p) { p.cipher = algorithm::rc2Cbc; }, algorithm::pbes2, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Parameters parameters;
        parameters.salt = ElementOf(Bytes(8, 1));
        parameters.iterations = 1;
        parameters.cipher = algorithm::aes128Cbc;
        parameters.prf = algorithm::hmacSha256;
        parameters.iv = ElementOf(Bytes(16, 2));
        test.spoil(parameters);
        CCryptoEncryptedPrivateKeyInfo info;
        info.algorithm.setId(static_cast<algorithm::Id>(test.scheme));
        info.algorithm.setNullParameters(false);
        info.algorithm.setParameters(parameters.BuildTree().get());
        info.encryptedData = ElementOf(Bytes(32, 3));
        const element der = info.BuildDer();
        ASSERT_FALSE(der.isEmpty());
        bool asked = false;
        CCryptoKeyFile file;
        EXPECT_EQ(file.Load(der.bytes(), [&](element&) { return asked = true; }), nullptr);
        EXPECT_EQ(asked, test.asks);
        EXPECT_STREQ(ReasonOfFailure().c_str(),
                     test.asks ? "the password is wrong, or what is encrypted is damaged" : "its encryption is not supported");
    }
}

TEST(KeyFile, AlgorithmsHaveTheirOwnParametersAlone)
{
    const struct {
        const char* name;
        algorithm::Id kind;
        algorithm::Id algorithm;
        ElementNodePtr (*parameters)();
        bool isKey;
    } cases[] = {
        {"RSA with NULL", algorithm::rsaEncryption, algorithm::rsaEncryption, Null, true},
        {"RSA with none", algorithm::rsaEncryption, algorithm::rsaEncryption, Nothing, true},
        {"RSA with a curve", algorithm::rsaEncryption, algorithm::rsaEncryption, OidTree<algorithm::prime256v1>, false},
        {"RSA for signatures of one kind", algorithm::rsaEncryption, algorithm::sha256WithRsa, Null, false},
        {"a curve by its name", algorithm::prime256v1, algorithm::ecPublicKey, OidTree<algorithm::prime256v1>, true},
        {"another curve", algorithm::prime256v1, algorithm::ecPublicKey, OidTree<algorithm::brainpoolP256r1>, false},
        {"no curve", algorithm::prime256v1, algorithm::ecPublicKey, Nothing, false},
        {"a curve that is implied", algorithm::prime256v1, algorithm::ecPublicKey, Null, false},
        {"a curve that is an algorithm", algorithm::x25519, algorithm::ecPublicKey, OidTree<algorithm::x25519>, false},
        {"a curve that is none", algorithm::prime256v1, algorithm::prime256v1, Nothing, false},
        {"X25519 with none", algorithm::x25519, algorithm::x25519, Nothing, true},
        {"X25519 with NULL", algorithm::x25519, algorithm::x25519, Null, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::unique_ptr<ICryptoKeyPair> key = KeyOf(test.kind);
        ASSERT_NE(key, nullptr);
        CCryptoSubjectPublicKeyInfo half;
        CCryptoPrivateKeyInfo whole;
        ASSERT_TRUE(half.ParseDer(key->publicKeyInfo()) && whole.ParseDer(key->privateKeyInfo()));
        for (CCryptoAlgorithmIdentifier* const identifier : {&half.algorithm, &whole.algorithm}) {
            identifier->setId(static_cast<algorithm::Id>(test.algorithm));
            identifier->setNullParameters(false);
            identifier->setParameters(test.parameters().get());
        }
        EXPECT_EQ(LoadPublicKeyInfo(half.BuildDer()) != nullptr, test.isKey);
        EXPECT_EQ(LoadPrivateKeyInfo(whole.BuildDer()) != nullptr, test.isKey);
    }
}

TEST(KeyFile, ScalarsMayLackTheirLeadingZeros)
{
    for (const algorithm::Id curve : {algorithm::prime256v1, algorithm::secp521r1}) {
        const std::uint32_t length = FindCurve(curve)->orderBytes;
        element padded;
        padded.resize(length);
        padded.data()[length - 1] = 5;
        const std::unique_ptr<CCryptoEC> key = CCryptoEC::FromPrivate(curve, padded.bytes());
        ASSERT_NE(key, nullptr);
        CCryptoECPrivateKeyObject object;
        for (std::uint32_t zeros = 0; zeros < length; ++zeros) {
            ASSERT_TRUE(object.ParseDer(ECPrivateKeyOf(*key)));
            object.scalar = element(padded.data() + zeros, length - zeros);
            const std::unique_ptr<ICryptoKeyPair> sec1 = LoadECPrivateKey(object.BuildDer());
            ASSERT_NE(sec1, nullptr) << zeros;
            EXPECT_EQ(HexOf(sec1->privateKeyInfo()), HexOf(PrivateKeyInfoOf(*key)));
            CCryptoPrivateKeyInfo info;
            ASSERT_TRUE(info.ParseDer(PrivateKeyInfoOf(*key)));
            info.privateKey = object.BuildDer();
            EXPECT_NE(LoadPrivateKeyInfo(info.BuildDer()), nullptr) << zeros;
        }
        for (const Bytes& wrong : {Bytes{0}, Joined({Bytes{0}, BytesOf(padded)})}) {
            object.scalar = ElementOf(wrong);
            EXPECT_EQ(LoadECPrivateKey(object.BuildDer()), nullptr) << wrong.size();
        }
    }
}

TEST(KeyFile, KeysLimitedToPssStaySo)
{
    for (const TestVector& vector : ReadVectors("rsa_pss_keys.txt")) {
        SCOPED_TRACE(vector.text("Name"));
        CCryptoKeyFile file;
        const std::unique_ptr<ICryptoKeyPair> key = file.Load(vector.bytes("PrivateKeyInfo"));
        const std::unique_ptr<ICryptoKeyPair> half = file.Load(vector.bytes("PublicKeyInfo"));
        ASSERT_TRUE(key != nullptr && half != nullptr) << ReasonOfFailure().c_str();
        EXPECT_EQ(HexOf(key->privateKeyInfo()), vector.text("PrivateKeyInfo"));
        EXPECT_EQ(HexOf(half->publicKeyInfo()), vector.text("PublicKeyInfo"));
        EXPECT_EQ(HexOf(key->publicHalf()->publicKeyInfo()), vector.text("PublicKeyInfo"));
        for (const KeyForm form : {KeyForm::rsaPrivateKey, KeyForm::rsaPublicKey})
            EXPECT_TRUE(file.Save(*key, form).isEmpty());
        const auto free = file.Load(RSAPrivateKeyOf(static_cast<const CCryptoRSAKeyPair&>(*key).key()).bytes());
        EXPECT_TRUE(IsSameKey(*key, *half));
        EXPECT_FALSE(IsSameKey(*free, *half)) << "it would sign otherwise";

        const auto hash = static_cast<algorithm::Id>(vector.number("Hash"));
        const std::int32_t minSalt = static_cast<std::int32_t>(vector.number("MinSalt"));
        const element digest = ICryptoHash::Create(hash)->digestOf(vector.bytes("Message"));
        SCryptoPadding padding;
        padding.scheme = SCryptoPadding::Scheme::masked;
        EXPECT_TRUE(half->signer()->verify(hash, digest.bytes(), vector.bytes("Signature"), padding));
        EXPECT_TRUE(
            half->signer()->verify(hash, digest.bytes(), key->signer()->sign(hash, digest.bytes(), padding).bytes(), padding));
        padding.masking.saltLength = minSalt;
        EXPECT_FALSE(key->signer()->sign(hash, digest.bytes(), padding).isEmpty());
        if (minSalt != 0) {
            padding.masking.saltLength = minSalt - 1;
            EXPECT_TRUE(key->signer()->sign(hash, digest.bytes(), padding).isEmpty()) << "the salt is too short";
            padding.masking.saltLength = minSalt;
            padding.masking.maskHash = algorithm::sha384;
            EXPECT_TRUE(key->signer()->sign(hash, digest.bytes(), padding).isEmpty()) << "another hash in the mask";
            EXPECT_TRUE(key->signer()->sign(algorithm::sha224, Bytes(28, 1), padding).isEmpty()) << "another hash";
            // A verifier that takes a salt of any length takes none that is too short for the key.
            padding.masking = {.saltLength = CCryptoRSAPadding::saltOfAnyLength};
            const CCryptoRSA& unlimited = static_cast<const CCryptoRSAKeyPair&>(*key).key();
            for (const std::int32_t length : {0, minSalt - 1, minSalt, minSalt + 1}) {
                const element signature = unlimited.signPSS({.hash = hash, .saltLength = length}, digest.bytes());
                EXPECT_EQ(half->signer()->verify(hash, digest.bytes(), signature.bytes(), padding), length >= minSalt) << length;
            }
            padding.masking = {};
        }
        EXPECT_TRUE(key->signer()->sign(hash, digest.bytes()).isEmpty()) << "PKCS#1";
        EXPECT_EQ(key->decrypter(), nullptr);
        EXPECT_EQ(half->decrypter(), nullptr);
    }
}

TEST(KeyFile, ParametersOfPssAreChecked)
{
    // AlgorithmIdentifier of id-RSASSA-PSS with these parameters, in front of the key of a vector.
    const struct {
        const char* name;
        const char* parameters;
        bool isKey;
    } cases[] = {
        {"none", "", true},
        {"all defaults", "3000", true},
        {"NULL", "0500", false},
        {"SHA-256 without NULL", "300fa00d300b0609608648016503040201", true},
        {"a hash that is a cipher", "300fa00d300b0609608648016503040102", false},
        {"an unknown hash", "3009a007300506032a0304", false},
        {"another mask function", "3018a116301406092a864886f70d010107300706052b0e03021a", false},
        {"a salt below zero", "3005a2030201ff", false},
        {"a salt longer than any", "3006a20402020401", false},
        {"a number of five bytes", "3009a20702050100000014", false},
        {"the trailer 1", "3005a303020101", true},
        {"another trailer", "3005a303020102", false},
        {"an item too many", "3005a403020101", false},
    };
    CCryptoSubjectPublicKeyInfo info;
    ASSERT_TRUE(info.ParseDer(KeyOf(algorithm::rsaEncryption)->publicKeyInfo()));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes inner = BytesOfHex("06092a864886f70d01010a");
        for (const std::uint8_t byte : BytesOfHex(test.parameters))
            inner.push_back(byte);
        inner.insert(inner.begin(), {0x30, static_cast<std::uint8_t>(inner.size())});
        ASSERT_TRUE(info.algorithm.ParseDer(ElementOf(inner)));
        EXPECT_EQ(LoadPublicKeyInfo(info.BuildDer()) != nullptr, test.isKey);
    }
}

/// PrivateKeyInfo with a public key after it (RFC 5958, 2): the BIT STRING's content under the tag [1].
Bytes OneAsymmetricKey(const ICryptoKeyPair& key, const Bytes& bits)
{
    CCryptoParser tree;
    EXPECT_TRUE(tree.Load_DER_Memory(key.privateKeyInfo()));
    Bytes tagged = {0x81};
    if (bits.size() > 127)
        tagged.push_back(0x81);
    tagged.push_back(static_cast<std::uint8_t>(bits.size()));
    tagged.insert(tagged.end(), bits.begin(), bits.end());
    tree.root()->content()->last()->set(LinkKind::sibling, CCryptoDERParser().Decode(tagged));
    return BytesOf(tree.ToDer());
}

TEST(KeyFile, ThePublicKeyBesideAPrivateOneBelongsToIt)
{
    for (const auto& key : KeysOfEveryClass()) {
        ASSERT_NE(key, nullptr);
        SCOPED_TRACE(key->name());
        CCryptoSubjectPublicKeyInfo info;
        ASSERT_TRUE(info.ParseDer(key->publicKeyInfo()));
        const Bytes bits = Joined({Bytes{0}, BytesOf(info.publicKey)});
        const std::unique_ptr<ICryptoKeyPair> whole = Load(OneAsymmetricKey(*key, bits));
        ASSERT_NE(whole, nullptr) << ReasonOfFailure();
        EXPECT_EQ(HexOf(whole->privateKeyInfo()), HexOf(key->privateKeyInfo()));
        // Of another key, malformed, not whole bytes, and empty.
        Bytes other = bits;
        other[bits.size() / 2] ^= 4;
        Bytes notWhole = bits;
        notWhole[0] = 1;
        for (const Bytes& wrong : {other, Bytes(bits.begin(), bits.end() - 1), notWhole, Bytes{0}, Bytes{}}) {
            EXPECT_EQ(Load(OneAsymmetricKey(*key, wrong)), nullptr) << Hex(wrong);
            EXPECT_FALSE(ReasonOfFailure().empty());
        }
    }
    const std::unique_ptr<ICryptoKeyPair> onCurve = KeyOf(algorithm::prime256v1);
    ASSERT_NE(onCurve, nullptr);
    const auto& curveKey = static_cast<const CCryptoECKeyPair&>(*onCurve).key();
    EXPECT_NE(Load(OneAsymmetricKey(*onCurve, Joined({Bytes{0}, BytesOf(curveKey.publicPoint(true))}))), nullptr) << "compressed";
}

TEST(KeyFile, NothingFollowsTheItemsOfAKey)
{
    const element more = CCryptoASN1OctetStringObject(element("more")).BuildDer();
    for (const algorithm::Id kind : {algorithm::rsaEncryption, algorithm::prime256v1, algorithm::x25519}) {
        const std::unique_ptr<ICryptoKeyPair> key = KeyOf(kind);
        ASSERT_NE(key, nullptr);
        for (const KeyForm form : {KeyForm::publicKeyInfo, KeyForm::rsaPublicKey, KeyForm::privateKeyInfo,
                                   KeyForm::encryptedPrivateKey, KeyForm::rsaPrivateKey, KeyForm::ecPrivateKey}) {
            SCOPED_TRACE(CCryptoKeyFile::Label(form));
            SCryptoPasswordEncryption encryption;
            encryption.iterations = 1;
            CCryptoKeyFile file;
            const element der = file.Save(*key, form, "x", encryption);
            if (der.isEmpty())
                continue;
            CCryptoParser tree;
            ASSERT_TRUE(tree.Load_DER_Memory(der));
            ASSERT_NE(file.Load(tree.ToDer().bytes(), Password("x")), nullptr);
            elementNode* const last = tree.root()->content()->last();
            last->set(LinkKind::sibling, CCryptoDERParser().Decode(more.bytes()));
            EXPECT_EQ(file.Load(tree.ToDer().bytes(), Password("x")), nullptr);
        }
    }
}

TEST(KeyFile, DamagedKeysAreRefusedWithAReason)
{
    for (const TestVector& vector : ReadVectors("key_files.txt")) {
        const std::size_t step = vector.number("Kind") == algorithm::rsaEncryption ? 61 : 1;
        const Bytes whole = vector.bytes("PrivateKeyInfo");
        for (std::size_t length = 0; length < whole.size(); length += step) {
            CCryptoKeyFile file;
            EXPECT_EQ(file.Load({whole.data(), length}), nullptr) << vector.place() << " cut at " << length;
            EXPECT_NE(ReasonOfFailure(), "");
        }
    }
    CCryptoKeyFile file;
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "it is neither DER nor PEM of a key"},
        {"\x30\x80", "it is neither DER nor PEM of a key"},
        {"-----BEGIN PRIVATE KEY-----\n", "PEM block 1 (PRIVATE KEY): its END line is missing"},
        {"-----BEGIN PRIVATE KEY-----\nAA!A\n-----END PRIVATE KEY-----\n",
         "PEM block 1 (PRIVATE KEY): base64 holds the byte 0x21, which does not belong there"},
        {"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", "it holds no key that can be read"},
        {"-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n\nAAAA\n-----END RSA PRIVATE KEY-----\n",
         "PEM block 1 (RSA PRIVATE KEY): it is encrypted by its headers (RFC 1421), which is not supported"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(file.Load(Octets(test.text)), nullptr) << test.text;
        EXPECT_STREQ(ReasonOfFailure().c_str(), test.reason);
    }
}
