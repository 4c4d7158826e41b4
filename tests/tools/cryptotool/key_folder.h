#pragma once

#include "tests/support/temporary_directory.h"
#include "tests/tools/cryptotool/memory_console.h"
#include "tests/tools/cryptotool/small_files.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ccrypto {

/// Of RFC 6979, A.2.5.
inline constexpr const char* publishedScalar = "c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721";
inline constexpr const char* publishedPoint = "0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
                                              "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299";
inline const std::string publishedKey = "-----BEGIN EC PRIVATE KEY-----\n"
                                        "MHcCAQEEIMmvqdhFunUWa1whV2ex1pNOUMPbNuibEnuKYisSD2choAoGCCqGSM49\n"
                                        "AwEHoUQDQgAEYP7UuiVanTHJYet0xjVtaMBJuJI7Yfps5mliLmDyn7Z5A/4QCLi8\n"
                                        "maQa6elWKLxk8vGyDC1+n1F3o8KU1EYimQ==\n"
                                        "-----END EC PRIVATE KEY-----\n";

using Words = std::vector<std::string>;

inline Words Joined(Words words, const Words& more)
{
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

/// A folder of keys.
class KeyFolder : public ::testing::Test {
protected:
    std::string File(std::u8string_view name) const { return folder_ / name; }
    std::string Put(std::u8string_view name, std::string_view bytes) const
    {
        PutFile(File(name), bytes);
        return File(name);
    }
    /// A new key; of RSA a short one, since long ones take long.
    std::string Generate(const std::string& algorithm, std::u8string_view name = u8"key") const
    {
        Words words = {"key", "gen", algorithm, "-o", File(name)};
        if (algorithm == "rsa" || algorithm == "Rsa")
            words = Joined(words, {"--bits", "1024"});
        const ToolResult made = RunTool(words);
        EXPECT_EQ(made.code, exitDone) << made.error;
        return File(name);
    }

    TemporaryDirectory folder_;
};

} // namespace ccrypto
