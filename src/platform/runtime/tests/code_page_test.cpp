#include "platform/runtime/code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, OemToAnsiKnownLetters) {
    struct Case {
        unsigned char oem;
        unsigned char ansi;
    };
    // ç, ã, õ, é, Ç, Ã, Õ, ª, º, non-breaking space: the Portuguese letters and signs of 850.
    const Case cases[] = {{0x87, 0xE7}, {0xC6, 0xE3}, {0xE4, 0xF5}, {0x82, 0xE9},
                          {0x80, 0xC7}, {0xC7, 0xC3}, {0xE5, 0xD5}, {0xA6, 0xAA},
                          {0xA7, 0xBA}, {0xFF, 0xA0}, {0x9F, 0x83}, {0xF5, 0xA7}};
    for (const auto& c : cases)
        EXPECT_EQ(rt::oemToAnsi(std::string(1, char(c.oem))), std::string(1, char(c.ansi)))
            << std::hex << int(c.oem);
}

TEST(CodePage, OemToAnsiBestFitForWhat1252Lacks) {
    // Frame lines and blocks of 850 have no place in 1252.
    EXPECT_EQ(rt::oemToAnsi("\xC9\xCD\xBB\xBA\xB3\xC4\xDB\xD5\xF2"), "+=+||-#i_");
    EXPECT_EQ(rt::oemToAnsi("ASCII stays 0-9 ~\x01"), "ASCII stays 0-9 ~\x01");
}

TEST(CodePage, OemToAnsiKeepsEveryCharacterBothPagesHold) {
    // Through UTF-8 and back to 850 every byte returns, except the 31 that 1252 lacks.
    const std::string lacking =
        "\xB0\xB1\xB2\xB3\xB4\xB9\xBA\xBB\xBC\xBF\xC0\xC1\xC2\xC3\xC4\xC5"
        "\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xD5\xD9\xDA\xDB\xDC\xDF\xF2\xFE";
    for (int b = 0; b < 0x100; ++b) {
        const std::string oem(1, char(b));
        const bool lacks = lacking.find(char(b)) != std::string::npos;
        const std::string back = rt::utf8ToOem(rt::ansiToUtf8(rt::oemToAnsi(oem)));
        EXPECT_EQ(back == oem, !lacks) << std::hex << b;
    }
}

TEST(CodePage, AnsiToUtf8AndBack) {
    const std::string ansi = "Per\xEDodo Aten\xE7\xE3o \x80 \x93x\x94 \x81";
    const std::string utf8 = rt::ansiToUtf8(ansi);
    EXPECT_EQ(utf8, "Período Atenção € “x” \xC2\x81");
    EXPECT_EQ(rt::utf8ToAnsi(utf8), ansi);
}

TEST(CodePage, Utf8ToAnsiReplacesWhat1252LacksAndBadBytes) {
    EXPECT_EQ(rt::utf8ToAnsi("a\xE2\x95\x90"
                             "b"),
              "a?b");  // U+2550 box line
    EXPECT_EQ(rt::utf8ToAnsi("\xC3"
                             "x"),
              "?x");                                     // cut sequence
    EXPECT_EQ(rt::utf8ToAnsi("\xC0\xAF"), "??");         // overlong '/'
    EXPECT_EQ(rt::utf8ToAnsi("\xED\xA0\x80"), "???");    // surrogate
    EXPECT_EQ(rt::utf8ToAnsi("\xF0\x9F\x98\x80"), "?");  // outside the code page
}

TEST(CodePage, Utf8ToOem) {
    EXPECT_EQ(rt::utf8ToOem("Atenção ╔═╗ €"), "Aten\x87\xC6o \xC9\xCD\xBB ?");
}

TEST(CodePage, CaseChangesTouchOnlyAsciiLetters) {
    EXPECT_EQ(rt::upperAscii("abc xyz \xE7\xE3 1_z"), "ABC XYZ \xE7\xE3 1_Z");
    EXPECT_EQ(rt::lowerAscii("ABC XYZ \xC7\xC3 1_Z"), "abc xyz \xC7\xC3 1_z");
}

TEST(CodePage, TrimsBlanksOnly) {
    EXPECT_EQ(rt::trim("  a b  "), "a b");
    EXPECT_EQ(rt::rtrim("  a b  "), "  a b");
    EXPECT_EQ(rt::ltrim("  a b  "), "a b  ");
    EXPECT_EQ(rt::trim("    "), "");
    EXPECT_EQ(rt::trim(""), "");
    EXPECT_EQ(rt::trim("\ta\t"), "\ta\t");
    EXPECT_EQ(rt::trimView("  a b  "), "a b");
    EXPECT_EQ(rt::trimView("    "), "");
    EXPECT_EQ(rt::trimView("\ta\t"), "\ta\t");
}

}  // namespace
