#include "update/VersionFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hg {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The text in UTF-16 with its byte-order mark.
std::string Utf16(std::wstring_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::optional<VersionFileContent> Parse(std::string_view text) { return ParseVersionFile(Bytes(text), L"Hueglass"); }

constexpr std::string_view kFull = "[CurrentVersions]\r\n"
                                   "Hueglass=2.0.2.0\r\n"
                                   "Other=9.9.9.9\r\n"
                                   "[DownloadURL]\r\n"
                                   "Hueglass=https://www.brenmoor.com/Hueglass.php\r\n"
                                   "[DateReleased]\r\n"
                                   "Date=1 March 2026\r\n"
                                   "[BetaVersions]\r\n"
                                   "Hueglass=2.1 beta\r\n"
                                   "[CurrentHistory]\r\n"
                                   "1=Faster\r\n"
                                   "2=Smaller\r\n";

TEST(ParseVersionFile, AllEntries) {
    const auto content = Parse(kFull);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->CurrentVersion, L"2.0.2.0");
    EXPECT_EQ(content->DownloadURL, L"https://www.brenmoor.com/Hueglass.php");
    EXPECT_EQ(content->ReleaseDate, L"1 March 2026");
    EXPECT_EQ(content->BetaVer, L"2.1 beta");
    EXPECT_EQ(content->Changes, (std::vector<std::wstring>{L"Faster", L"Smaller"}));
}

TEST(ParseVersionFile, NotAVersionFileOfTheProgram) {
    const std::string big = "[CurrentVersions]\nHueglass=2.0.2.0\n" + std::string(kMaxVersionFileBytes, ';');
    const std::string binary = std::string("[CurrentVersions]\nHueglass=2.0.2.0\n\0\x01\x02", 38);
    const std::string_view cases[] = {
        "",
        "<html><body><h1>404 Not Found</h1></body></html>",
        "[CurrentVersions]\nOther=2.0.2.0\n",
        "[CurrentVersions]\nHueglass=\n",
        "Hueglass=2.0.2.0\n",                       // outside any section
        "[DownloadURL]\nHueglass=2.0.2.0\n",        // another section
        big,
        binary,
        "\xFF\xFE" "[\0C\0",                         // UTF-16 text cut short, no entry
    };
    for (std::string_view text : cases)
        EXPECT_FALSE(Parse(text)) << text.substr(0, 60);
    EXPECT_FALSE(ParseVersionFile(Bytes(kFull), L"")); // no program name
}

TEST(ParseVersionFile, TextForms) {
    struct Case {
        std::string text;
        std::wstring_view version;
    };
    const std::wstring_view text = L"[currentversions]\nHueglass=3.0.0.0";
    const std::string utf16le = Utf16(text, false);
    const std::string utf16be = Utf16(text, true);
    const Case cases[] = {
        {"\xEF\xBB\xBF[CurrentVersions]\nHueglass=2.0.2.0", L"2.0.2.0"},     // UTF-8 mark
        {"[CURRENTVERSIONS]\r\nHUEGLASS = 2.0.2.0 \r\n", L"2.0.2.0"},         // other case, blanks
        {"  [ currentversions ]  \rhueglass=2.0.2.0\r", L"2.0.2.0"},          // CR only
        {"[CurrentVersions]\nHueglass=2.0.2.0\nHueglass=9.0.0.0\n", L"2.0.2.0"}, // first key counts
        {"[CurrentVersions]\nHueglass=2.0.2.0\n[CurrentVersions]\nHueglass=9.0.0.0\n", L"2.0.2.0"},
        {"; comment\n[CurrentVersions]\n;Hueglass=1.0.0.0\nHueglass=2.0.2.0", L"2.0.2.0"},
        {"[CurrentVersions]\nHueglass=2.0.2.0 \xE9t\xE9", L"2.0.2.0 \u00E9t\u00E9"}, // single-byte text
        {"[CurrentVersions]\nHueglass=\xC3\xA9", L"\u00E9"},                        // UTF-8
        {utf16le, L"3.0.0.0"},
        {utf16be, L"3.0.0.0"},
    };
    for (const Case& c : cases) {
        const auto content = Parse(c.text);
        ASSERT_TRUE(content) << c.text;
        EXPECT_EQ(content->CurrentVersion, c.version) << c.text;
    }
}

TEST(ParseVersionFile, HistoryInTheOrderOfItsNumbers) {
    struct Case {
        std::string_view section;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {"1=a\n2=b\n4=d\n", {L"a", L"b", L""}},       // a gap gives an empty line
        {"2=b\n1=a\n", {L"a", L"b"}},                 // file order does not count
        {"1=a\n1=again\n", {L"a", L""}},              // a repeated key counts once, its line stays
        {"one=a\n", {L""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const auto content = Parse("[CurrentVersions]\nHueglass=2.0.2.0\n[CurrentHistory]\n" + std::string(c.section));
        ASSERT_TRUE(content);
        EXPECT_EQ(content->Changes, c.lines) << c.section;
    }
}

TEST(ParseVersionFile, OnlyWebAddressesAreKept) {
    struct Case {
        std::string_view address;
        bool kept;
    };
    const Case cases[] = {
        {"https://www.brenmoor.com/Hueglass.php", true},
        {"HTTP://www.brenmoor.com/", true},
        {"javascript:alert(1)", false},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"\\\\server\\share\\setup.exe", false},
        {"C:\\Windows\\notepad.exe", false},
        {"https://", false},
        {"https:///path", false},
        {"https:\\\\server\\share", false},
        {"https://host/a b", false},
        {"https://host/\"x", false},
        {"ms-settings:display", false},
    };
    for (const Case& c : cases) {
        const auto content =
            Parse("[CurrentVersions]\nHueglass=2.0.2.0\n[DownloadURL]\nHueglass=" + std::string(c.address) + "\n");
        ASSERT_TRUE(content);
        EXPECT_EQ(content->DownloadURL.empty(), !c.kept) << c.address;
    }
}

TEST(SplitWebAddress, PartsForTheRequest) {
    const struct {
        const wchar_t* address;
        std::optional<WebAddressParts> parts;
    } cases[] = {
        {L"https://www.brenmoor.com/hueglass.upd", WebAddressParts{true, L"www.brenmoor.com", 443, L"/hueglass.upd"}},
        {L"HTTP://127.0.0.1:8080/a/b.upd?x=1&y#top", WebAddressParts{false, L"127.0.0.1", 8080, L"/a/b.upd?x=1&y"}},
        {L"http://example.com", WebAddressParts{false, L"example.com", 80, L"/"}},
        {L"https://example.com:?q", WebAddressParts{true, L"example.com", 443, L"/?q"}},
        {L"http://example.com:65535/", WebAddressParts{false, L"example.com", 65535, L"/"}},
        {L"http://example.com#/elsewhere", WebAddressParts{false, L"example.com", 80, L"/"}},
        {L"http://example.com:0/", std::nullopt},
        {L"http://example.com:65536/", std::nullopt},
        {L"http://example.com:99999999999999999999/", std::nullopt},
        {L"http://example.com:8o/", std::nullopt},
        {L"http://user:secret@example.com/", std::nullopt},
        {L"http://[::1]:80/", std::nullopt},
        {L"http://:80/", std::nullopt},
        {L"ftp://example.com/", std::nullopt},
        {L"https:///path", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitWebAddress(c.address), c.parts) << std::wstring(c.address);
}

TEST(IsNewerVersion, PartByPart) {
    struct Case {
        std::wstring_view newer, current;
        bool expected;
    };
    const Case cases[] = {
        {L"2.0.2.0", L"2.0.1.1", true},
        {L"2.0.1.1", L"2.0.1.1", false},
        {L"2.0.1.0", L"2.0.1.1", false},
        {L"3.0.0.0", L"2.9.9.9", true},
        {L"2.1.0.0", L"2.0.10.0", true},
        {L"2.0.10.0", L"2.1.0.0", false},
        {L"2.0.1.200", L"2.0.2.0", false}, // the sums of weighted parts would call this newer
        {L"65535.65535.65535.65535", L"2.0.1.1", true},
        // Anything malformed is not newer.
        {L"", L"2.0.1.1", false},
        {L"2.0.2", L"2.0.1.1", false},
        {L"2.0.2.0.1", L"2.0.1.1", false},
        {L"+3.0.0.0", L"2.0.1.1", false},
        {L"-3.0.0.0", L"2.0.1.1", false},
        {L"99999999999.0.0.0", L"2.0.1.1", false},
        {L"3.0.0.0", L"", false},
        {L"3.0.0.0", L"GetFileVersionInfo failed: (2) x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(c.newer, c.current), c.expected)
            << std::wstring(c.newer).c_str() << " against " << std::wstring(c.current).c_str();
}

} // namespace
} // namespace hg
