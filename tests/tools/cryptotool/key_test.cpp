#include "tests/tools/cryptotool/key_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ccrypto;

namespace {

/// The text with all blanks and line ends gone.
std::string Packed(std::string text)
{
    std::erase_if(text, [](char character) { return character == ' ' || character == '\n'; });
    return text;
}

class CryptotoolKey : public KeyFolder {};

TEST_F(CryptotoolKey, EveryKeyIsTheSameInEveryForm)
{
    const struct {
        const char* algorithm;
        const char* size;
        Words forms;
    } cases[] = {
        {"Rsa", "1024", {"pkcs1", "encrypted", "pkcs8"}},
        {"secp112r1", "112", {"sec1", "pkcs8"}},
        {"P-256", "256", {"sec1", "encrypted", "pkcs8"}},
        {"brainpoolP384r1", "384", {"sec1", "pkcs8"}},
        {"secp521r1", "521", {"sec1", "pkcs8"}},
        {"X25519", "255", {"encrypted", "pkcs8"}},
        {"x448", "448", {"pkcs8"}},
    };
    const std::string password = Put(u8"password", "päss\n");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.algorithm);
        std::string key = Generate(test.algorithm);
        const std::string before = GetFile(key);
        const ToolResult half = RunTool({"key", "public", key});
        EXPECT_TRUE(half.output.starts_with("-----BEGIN PUBLIC KEY-----\n")) << half.error;
        EXPECT_NE(RunTool({"key", "show", "--json", "-"}, half.output).output.find("\"size\":" + std::string(test.size) + ","),
                  std::string::npos);
        for (const std::string& form : test.forms) {
            for (const char* const encoding : {"der", "pem"}) {
                SCOPED_TRACE(form + " " + encoding);
                Words words = {"key",          "convert", "--form",          form,    "--outform", encoding, "-o",
                               File(u8"next"), key,       "--password-file", password};
                if (form == "encrypted")
                    words = Joined(words, {"--new-password-file", password, "--iterations", "1000"});
                const ToolResult result = RunTool(words);
                EXPECT_EQ(result.code, exitDone) << result.error;
                key = File(u8"next");
                EXPECT_EQ(GetFile(key).starts_with("-----BEGIN "), encoding == std::string("pem"));
                EXPECT_EQ(RunTool({"key", "public", "--password-file", password, key}).output, half.output);
            }
        }
        EXPECT_EQ(GetFile(key), before);
    }
}

TEST_F(CryptotoolKey, ShowsNumbersAndKeepsTheSecretOnesUnlessAsked)
{
    const std::string key = Put(u8"key", publishedKey);
    const std::string shown = RunTool({"key", "show", key}).output;
    EXPECT_TRUE(
        shown.starts_with("type              EC\nsize              256\ncurve             prime256v1\nform              ECPriv"));
    EXPECT_NE(Packed(shown).find(publishedPoint), std::string::npos);
    EXPECT_EQ(Packed(shown).find(publishedScalar), std::string::npos);
    EXPECT_NE(RunTool({"key", "show", "--private", key}).output.find(publishedScalar), std::string::npos);
    const ToolResult half = RunTool({"key", "show", "--private", "-"}, RunTool({"key", "public", key}).output);
    EXPECT_EQ(half.code, exitRefused);
    EXPECT_EQ(half.error, "cryptotool: -: it holds no private key\n");

    const std::string rsa = RunTool({"key", "show", "--json", Generate("rsa", u8"rsa")}).output;
    EXPECT_EQ(rsa.find("prime1"), std::string::npos);
    const std::string all = RunTool({"key", "show", "--private", "--json", File(u8"rsa")}).output;
    for (const char* const name : {"modulus", "publicExponent", "privateExponent", "prime1", "prime2", "exponent1", "exponent2",
                                   "coefficient", "fingerprint"})
        EXPECT_NE(all.find("\"" + std::string(name) + "\":\""), std::string::npos) << name;
}

TEST_F(CryptotoolKey, ReadsBase64AndPemAmongOtherText)
{
    const std::string base64 = publishedKey.substr(31, publishedKey.size() - 31 - 29);
    const std::string half = RunTool({"key", "public", Put(u8"key", publishedKey)}).output;
    const std::string bag = std::string("Bag Attributes\r\n").append(publishedKey).append(half);
    // ASN1 SEQUENCE { INTEGER 1, OCTET STRING, [0] prime256v1 }
    const std::string hex = "30:31:02:01:01:04:20 c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721\n"
                            "0xa0 0x0a 06082A8648CE3D030107\n";
    for (const std::string& input : {hex, base64, bag, "\xEF\xBB\xBF" + base64, "\xEF\xBB\xBF" + publishedKey})
        EXPECT_EQ(RunTool({"key", "public", "-"}, input).output, half) << input;
}

TEST_F(CryptotoolKey, EncryptsInEveryWay)
{
    const std::string key = Put(u8"key", publishedKey);
    const std::string half = RunTool({"key", "public", key}).output;
    std::vector<Words> ways = {{}};
    for (const char* const cipher : {"aes-128-cbc", "AES-192-CBC", "aes-256-cbc", "des-ede3-cbc"})
        ways.push_back({"--cipher", cipher});
    for (const char* const scheme : {"SHA1-3DES", "sha1-2des", "sha1-rc2-128", "sha1-rc2-40", "sha1-rc4-128", "sha1-rc4-40"})
        ways.push_back({"--scheme", scheme});
    for (const Words& way : ways) {
        SCOPED_TRACE(testing::PrintToString(way));
        const Words convert = Joined({"key", "convert", "--form", "encrypted", "--iterations", "1000", key}, way);
        const ToolResult made = RunTyping(convert, {"salainen", "salainen"});
        EXPECT_EQ(made.code, exitDone);
        EXPECT_TRUE(made.output.starts_with("-----BEGIN ENCRYPTED PRIVATE KEY-----\n"));
        EXPECT_EQ(made.error.find("is weak") != std::string::npos, !way.empty() && way[0] == "--scheme") << made.error;
        const std::string encrypted = Put(u8"encrypted", made.output);
        EXPECT_EQ(RunTyping({"key", "public", encrypted}, {"salainen"}).output, half);
        EXPECT_EQ(RunTyping({"key", "public", encrypted}, {"Salainen"}).code, exitRefused);
    }
}

TEST_F(CryptotoolKey, PasswordsAreAskedForAndCompared)
{
    const std::string out = File(u8"out");
    const Words make = {"key", "gen", "P-256", "--form", "encrypted", "--iterations", "1000", "-o", out};
    EXPECT_EQ(RunTyping(make, {"a", "b"}).error, "cryptotool: password: the two lines differ\n");
    EXPECT_EQ(RunTyping(make, {"", ""}).error, "cryptotool: password: it is empty\n");
    EXPECT_EQ(RunTool(make).code, exitRefused);
    EXPECT_FALSE(std::filesystem::exists(FilePath(out)));
    EXPECT_EQ(RunTyping(make, {"old", "old"}).code, exitDone);
    // One password to read the key, another one, twice, to write it.
    EXPECT_EQ(
        RunTyping({"key", "convert", "--form", "encrypted", "--iterations", "1000", "-o", out, out}, {"old", "new", "new"}).code,
        exitDone);
    const ToolResult wrong = RunTyping({"key", "show", out}, {"old"});
    EXPECT_EQ(wrong.code, exitRefused);
    EXPECT_NE(wrong.error.find("out: the password is wrong"), std::string::npos) << wrong.error;
    EXPECT_EQ(RunTyping({"key", "show", out}, {"new"}).code, exitDone);
}

TEST_F(CryptotoolKey, APasswordIsAFileLessTheEndOfItsLine)
{
    const std::string key = Put(u8"key", publishedKey);
    const std::string password = File(u8"password");
    const std::string locked = File(u8"locked");
    const std::string longest(65536, 'p');
    const Words lock = {"key",    "convert", "--form", "encrypted", "--iterations", "1000", "--new-password-file",
                        password, "-o",      locked,   key};
    const struct {
        std::string content;
        std::string typed; ///< what else opens the key; empty when it is refused
    } cases[] = {
        {"word", "word"},
        {"word\n", "word"},
        {"word\r\n", "word"},
        {"word\n\n", "word\n"},
        {" word ", " word "},
        {std::string("w\0rd\n", 5), std::string("w\0rd", 4)},
        {longest, longest},
        {longest + "\r\n", longest},
        {longest + "p", ""},
        {longest + "\n\n", ""},
        {std::string(1 << 20, 'p'), ""},
        {"", ""},
        {"\n", ""},
        {"\r\n", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.content.substr(0, 10)) + std::to_string(test.content.size()));
        PutFile(password, test.content);
        const ToolResult made = RunTool(lock);
        EXPECT_EQ(made.code, test.typed.empty() ? exitRefused : exitDone) << made.error;
        if (!test.typed.empty()) {
            EXPECT_EQ(RunTyping({"key", "show", locked}, {test.typed}).code, exitDone);
        }
    }
    EXPECT_EQ(RunTyping({"key", "show", locked}, {longest + "p"}).error, "cryptotool: password: it is longer than 65536 bytes\n");
}

TEST_F(CryptotoolKey, SignsAndVerifies)
{
    const std::string rsa = Generate("rsa", u8"rsa");
    const std::string curve = Generate("secp521r1", u8"curve");
    const std::string text(200000, 'x');
    const std::string file = Put(u8"text", text);
    const struct {
        std::string key;
        Words options;
    } cases[] = {
        {rsa, {}},
        {rsa, {"--hash", "sha512"}},
        {rsa, {"--hash", "md5-sha1"}},
        {rsa, {"--pss"}},
        {rsa, {"--pss", "--hash", "sha1", "--salt-length", "0"}},
        {curve, {}},
        {curve, {"--hash", "sha384"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.options));
        const Words sign = Joined({"key", "sign", test.key}, test.options);
        const std::string signature = Put(u8"signature", RunTool(Joined(sign, {file})).output);
        const std::string half = Put(u8"half", RunTool({"key", "public", test.key}).output);
        for (const std::string& key : {test.key, half}) {
            const Words verify = Joined({"key", "verify", key, File(u8"signature")}, test.options);
            const ToolResult right = RunTool(verify, text);
            EXPECT_EQ(right.code, exitDone) << right.error;
            EXPECT_EQ(right.output, "OK\n");
            const ToolResult wrong = RunTool(verify, text + "x");
            EXPECT_EQ(wrong.code, exitRefused);
            EXPECT_EQ(wrong.output, "FAILED\n");
        }
        EXPECT_EQ(RunTool(Joined({"key", "verify", half, File(u8"signature"), file, "--hash", "sha224"}, {})).output, "FAILED\n");
        PutFile(File(u8"signature"), signature.substr(1));
        EXPECT_EQ(RunTool(Joined({"key", "verify", half, File(u8"signature"), file}, test.options)).output, "FAILED\n");
    }
    for (const char* const name : {"Ed25519", "ed448"}) {
        SCOPED_TRACE(name);
        const std::string key = Generate(name, u8"edwards");
        const ToolResult shown = RunTool({"key", "show", key});
        EXPECT_NE(shown.output.find("publicKey"), std::string::npos) << shown.output;
        EXPECT_EQ(shown.output.find("seed"), std::string::npos);
        EXPECT_NE(RunTool({"key", "show", "--private", key}).output.find("seed"), std::string::npos);
        const std::string half = Put(u8"half", RunTool({"key", "public", key}).output);
        Put(u8"signature", RunTool({"key", "sign", key, file}).output);
        EXPECT_EQ(RunTool({"key", "verify", half, File(u8"signature"), file}).output, "OK\n");
        EXPECT_EQ(RunTool({"key", "verify", half, File(u8"signature")}, text + "x").output, "FAILED\n");
        EXPECT_EQ(RunTool({"key", "sign", "--hash", "sha512", key, file}).code, exitRefused);
        EXPECT_EQ(RunTool({"key", "convert", "--form", "sec1", key}).code, exitUsage);
    }
    // A salt of any length is right unless one is asked for.
    const std::string salted = Put(u8"signature", RunTool({"key", "sign", "--pss", "--salt-length", "7", rsa, file}).output);
    EXPECT_EQ(RunTool({"key", "verify", "--pss", rsa, File(u8"signature"), file}).output, "OK\n");
    EXPECT_EQ(RunTool({"key", "verify", "--pss", "--salt-length", "8", rsa, File(u8"signature"), file}).output, "FAILED\n");
}

TEST_F(CryptotoolKey, RefusesWithAReason)
{
    const std::string curve = Put(u8"curve", publishedKey);
    const std::string half = Put(u8"half", RunTool({"key", "public", curve}).output);
    const std::string agreeing = Generate("x25519", u8"agreeing");
    const std::string rsa = Generate("rsa", u8"rsa");
    const std::string missing = File(u8"missing");
    const std::string junk = Put(u8"junk", "just words, no key\n");
    const std::string password = Put(u8"password", "x");
    const std::string encrypted = File(u8"encrypted");
    EXPECT_EQ(RunTool({"key", "convert", "--form", "encrypted", "--iterations", "1000", "--new-password-file", password, "-o",
                       encrypted, curve})
                  .code,
              exitDone);
    const struct {
        Words words;
        std::string reason;
    } cases[] = {
        {{"key", "show", missing}, missing + ": "},
        {{"key", "show", junk}, junk + ": it is neither DER nor PEM of a key"},
        {{"key", "show", Put(u8"empty", "")}, File(u8"empty") + ": it is empty"},
        {{"key", "show", Put(u8"cut", publishedKey.substr(0, 150))}, File(u8"cut") + ": "},
        {{"key", "show", Put(u8"small", "MAcCAQECAgEB")},
         File(u8"small") + ": it is not a valid key of a supported algorithm: Not an RSA key"},
        {{"key", "show", Put(u8"unknown", "MCowBQYDK2VyAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=")},
         File(u8"unknown") + ": it is not a valid key of a supported algorithm: Unsupported algorithm: 1.3.101.114\n"},
        {{"key", "show", ""}, "the name of a file is empty"},
        {{"key", "show", encrypted}, "password: no line came from a terminal"},
        {{"key", "show", encrypted, "--password-file", missing}, missing + ": "},
        {{"key", "show", encrypted, "--password-fd", "4000000000"}, "descriptor 4000000000: no such descriptor"},
        {{"key", "show", encrypted, "--password-file", curve}, encrypted + ": the password is wrong"},
        {{"key", "convert", half}, half + ": it holds no private key"},
        {{"key", "sign", half, junk}, half + ": it holds no private key"},
        {{"key", "sign", agreeing, junk}, agreeing + ": X25519 keys do not sign"},
        {{"key", "sign", curve, junk, "--pss"}, curve + ": not an RSA key; --pss requires one"},
        {{"key", "sign", rsa, missing}, missing + ": "},
        {{"key", "sign", rsa, junk, "--pss", "--salt-length", "100"}, rsa + ": "},
        {{"key", "verify", curve, missing, junk}, missing + ": "},
        {{"key", "verify", curve, junk, missing}, missing + ": "},
        // Before minutes go by with looking for primes.
        {{"key", "gen", "rsa", "--bits", "8192", "-o", File(u8"missing/key")}, File(u8"missing/key") + ": "},
    };
    for (const auto& test : cases) {
        const ToolResult result = RunTool(test.words);
        SCOPED_TRACE(result.error);
        EXPECT_EQ(result.code, exitRefused);
        EXPECT_EQ(result.output, "");
        EXPECT_TRUE(result.error.starts_with("cryptotool: " + test.reason)) << test.reason;
        EXPECT_EQ(result.error.find('\n'), result.error.size() - 1);
    }
}

TEST_F(CryptotoolKey, WrongWordsAreMisuse)
{
    const std::string curve = Put(u8"curve", publishedKey);
    const std::string agreeing = Generate("x448", u8"agreeing");
    const std::vector<Words> cases = {
        {"key"},
        {"key", "nonsense"},
        {"key", "gen"},
        {"key", "gen", "dsa"},
        {"key", "gen", "P-256", "--bits", "1024"},
        {"key", "gen", "rsa", "--bits", "1022"},
        {"key", "gen", "rsa", "--bits", "2049"},
        {"key", "gen", "rsa", "--bits", "8194"},
        {"key", "gen", "rsa", "--form", "sec1"},
        {"key", "gen", "x25519", "--form", "sec1"},
        {"key", "gen", "P-256", "--form", "pkcs1"},
        {"key", "gen", "P-256", "--form", "pkcs12"},
        {"key", "gen", "P-256", "--outform", "text"},
        {"key", "gen", "P-256", "--cipher", "aes-128-cbc"},
        {"key", "gen", "P-256", "--iterations", "5000"},
        {"key", "gen", "P-256", "--password-file", curve},
        {"key", "gen", "P-256", "--form", "sec1", "--password-fd", "0"},
        {"key", "convert", "--new-password-file", curve, curve},
        {"key", "gen", "P-256", "--form", "encrypted", "--iterations", "999"},
        {"key", "gen", "P-256", "--form", "encrypted", "--iterations", "50000001"},
        {"key", "gen", "P-256", "--form", "encrypted", "--cipher", "aes-128-gcm"},
        {"key", "gen", "P-256", "--form", "encrypted", "--scheme", "md5-des"},
        {"key", "gen", "P-256", "--form", "encrypted", "--scheme", "sha1-3des", "--cipher", "aes-128-cbc"},
        {"key", "gen", "P-256", "--form", "encrypted", "--password-file", "a", "--password-fd", "1"},
        {"key", "convert", "--form", "pkcs1", curve},
        {"key", "convert", "--form", "sec1", agreeing},
        {"key", "convert", "--password-file", "-", "-"},
        {"key", "convert", "--password-fd", "0", "-"},
        {"key", "convert", "--form", "encrypted", "--new-password-file", "-", "--password-file", "-", curve},
        {"key", "public", "--form", "pkcs1", curve},
        {"key", "sign", curve, "a", "b"},
        {"key", "sign", "-"},
        {"key", "sign", "--hash", "md4", curve},
        {"key", "sign", "--hash", "sha3", curve},
        {"key", "sign", "--hash", "sha3", "a key that nobody looks for"},
        {"key", "sign", "--salt-length", "1", curve},
        {"key", "sign", "--pss", "--hash", "md5-sha1", curve},
        {"key", "sign", "--pss", "--salt-length", "1025", curve},
        {"key", "verify", curve},
        {"key", "verify", curve, "-"},
    };
    for (const Words& words : cases) {
        const ToolResult result = RunTool(words);
        SCOPED_TRACE(testing::PrintToString(words) + result.error);
        EXPECT_EQ(result.code, exitUsage);
        EXPECT_EQ(result.output, "");
        EXPECT_TRUE(result.error.starts_with("cryptotool: ") && result.error.ends_with("--help)\n"));
        EXPECT_EQ(result.error.find('\n'), result.error.size() - 1);
    }
}

TEST_F(CryptotoolKey, SecretsInDerDoNotGoToATerminal)
{
    const std::string key = Put(u8"key", publishedKey);
    const struct {
        Words words;
        bool refused;
    } cases[] = {
        {{"key", "gen", "P-256", "--outform", "der"}, true}, {{"key", "gen", "P-256"}, false},
        {{"key", "convert", "--outform", "der", key}, true}, {{"key", "convert", key}, false},
        {{"key", "public", "--outform", "der", key}, true},  {{"key", "sign", key}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.words));
        const ToolResult result = RunTool(test.words, "x", true);
        EXPECT_EQ(result.code, test.refused ? exitRefused : exitDone);
        EXPECT_EQ(result.output.empty(), test.refused);
    }
}

} // namespace
