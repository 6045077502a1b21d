#include "ranking/classifier.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include <unicode/unistr.h>

namespace zerlith::Classifier {
namespace {

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(ClassifierHost, DropsWwwAndDefaultPortsAndKeepsOthers) {
    const struct {
        std::string url;
        std::string host;
    } cases[] = {
        {"http://localhost:3000/app", "localhost:3000"},
        {"https://www.figma.com:443/file/x", "figma.com"},
        {"http://example.com:80/", "example.com"},
        {"http://example.com:0080/", "example.com"},
        {"https://example.com:08443/", "example.com:8443"},
        {"https://example.com:/", "example.com"},
        {"https://WWW.Example.com/", "WWW.Example.com"},
        {"https://www.github.com/o/r", "github.com"},
        {"https://user:secret@example.com/", "example.com"},
        {"http://[::1]:8080/", "[::1]:8080"},
        {"file:///tmp/notes.txt", ""},
        {"mailto:someone@example.com", ""},
        {"not a url", ""},
        {"", ""},
        {"http://exa mple.com/", ""},
        {"http://exa\xffmple.com/", ""},
        {"http://example.com/\x01", ""},
        {std::string("http://example.com/\0x", 21), ""},
        {"http://example.com/" + repeated("a", 3 << 20), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host(c.url), c.host) << c.url.substr(0, 60);
    }
}

TEST(ClassifierCategory, FirstMatchingRuleDecides) {
    const struct {
        std::string url;
        Category category;
    } cases[] = {
        {"http://localhost:3000/", Category::localhost},
        {"http://127.0.0.1:8000/pull/1", Category::localhost},
        {"http://0.0.0.0/", Category::localhost},
        {"http://192.168.1.20/", Category::localhost},
        {"http://10.0.0.7:9000/", Category::localhost},
        {"http://100.64.0.1/", Category::other},
        {"https://localhost.example.com/", Category::other},
        {"https://github.com/owner/repo/pull/98765", Category::pullRequest},
        {"https://gitlab.com/group/proj/-/merge_requests/7", Category::pullRequest},
        {"https://github.com/o/r/Pull/1", Category::pullRequest},
        {"https://mygithub.com/o/r/pull/1", Category::pullRequest},
        {"https://github.com/o/r/issues/3", Category::issue},
        {"https://github.com/o/r/pulls", Category::other},
        {"https://github.com/o/r", Category::other},
        {"https://github.com/docs/guide", Category::docs},
        {"https://mail.google.com/mail/u/0/", Category::mail},
        {"https://outlook.office.com/mail/", Category::mail},
        {"https://outlook.live.com/", Category::mail},
        {"https://Mail.Google.com/", Category::other},
        {"https://calendar.google.com/r/week", Category::calendar},
        {"https://meet.google.com/abc-defg-hij", Category::meeting},
        {"https://zoom.us/j/123", Category::meeting},
        {"https://us02web.zoom.us/j/123", Category::other},
        {"https://teams.microsoft.com/", Category::meeting},
        {"https://www.figma.com/file/abc", Category::design},
        {"https://developer.apple.com/documentation/swift", Category::docs},
        {"https://docs.python.org/3/", Category::docs},
        {"https://requests.readthedocs.io/en/latest/", Category::docs},
        {"https://example.com/docs/intro", Category::docs},
        {"https://example.com/docsify", Category::docs},
        {"https://example.com/documentation", Category::other},
        {"https://example.com/DOCS", Category::docs},
        {"https://example.com/a/docs", Category::other},
        {"not a url", Category::other},
        {"", Category::other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(category(c.url, host(c.url))), rawValue(c.category)) << c.url;
    }
}

TEST(ClassifierCategory, ReadsTheGivenHostWithoutItsPort) {
    EXPECT_EQ(category("https://www.figma.com/file/abc", "www.figma.com"), Category::design);
    EXPECT_EQ(category("http://localhost:3000/", "localhost:3000"), Category::localhost);
    EXPECT_EQ(category("", "github.com:8080"), Category::other);
    EXPECT_EQ(category("https://x/o/r/pull/2", "github.com:8080"), Category::pullRequest);
    EXPECT_EQ(category("", ":"), Category::other);
    EXPECT_EQ(category("", "::zoom.us"), Category::meeting) << "the first non-empty piece";
}

TEST(ClassifierPathHint, DropsIdentifiersCollectionNamesAndIndexPages) {
    const struct {
        std::string path;
        std::optional<std::string> hint;
    } cases[] = {
        {"/owner/repo/pull/98765", "owner/repo"},
        {"/docs/index.html", "docs"},
        {"/Index.HTML", std::nullopt},
        {"/a/default.aspx", "a"},
        {"/commit/0123456789abcdef0123", "commit"},
        {"/98765", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
        {"/users/1234/profile", "users/1234/profile"},
        {"/blog/2024/post", "blog/2024/post"},
        {"/a//b/", "a/b"},
        // Unicode digits are numeric too: Arabic-Indic and full-width.
        {"/orders/%D9%A1%D9%A2%D9%A3%D9%A4%D9%A5", "orders"},
        {"/orders/%EF%BC%91%EF%BC%92%EF%BC%93%EF%BC%94%EF%BC%95/items", "items"},
        {"/a/%EF%BC%92%EF%BC%90%EF%BC%92%EF%BC%94", "a/２０２４"},
        // Hexadecimal ids need 12 characters and a digit.
        {"/commit/abcdef012345", "commit"},
        {"/x/abcdef01234", "x/abcdef01234"},
        {"/x/abcdefabcdef", "x/abcdefabcdef"},
        {"/item/123e4567-e89b-12d3-a456-426614174000/edit", "edit"},
        // Random tokens need 16 characters with a digit, an upper-case and a lower-case letter.
        {"/s/aB3dEfGhIjKlMnOp", "s"},
        {"/s/aB3dEfGhIjKlMnO", "s/aB3dEfGhIjKlMnO"},
        {"/s/abcdefghijklmnop1", "s/abcdefghijklmnop1"},
        {"/s/%C3%84%C3%B6%C3%BC3defghijklmnop", "s"},
        {"/wiki/K%C3%B6ln", "wiki/Köln"},
        {"/a/%FF%FE", "a/%FF%FE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathHint("https://example.com" + c.path), c.hint) << c.path;
    }
    EXPECT_EQ(pathHint("not a url"), std::nullopt);
    EXPECT_EQ(pathHint("mailto:someone@example.com"), "someone@example.com");
}

TEST(ClassifierPathHint, LongPathsKeepTheirTailWithinThirtyFourCharacters) {
    const std::string a16 = repeated("a", 16);
    const std::string a15 = repeated("a", 15);
    const std::string b16 = repeated("b", 16);
    const std::string b17 = repeated("b", 17);
    const std::string b18 = repeated("b", 18);
    const struct {
        std::string path;
        std::string hint;
    } cases[] = {
        {"/projects/engineering-handbook/chapters/getting-started/setup", "…/chapters/getting-started/setup"},
        {"/" + a16 + "/" + b17, a16 + "/" + b17},             // 34 characters stay whole
        {"/" + a16 + "/" + b18, "…/" + b18},                  // 35 do not
        {"/xxx/" + a15 + "/" + b16, "…/" + a15 + "/" + b16},  // a tail of exactly 32 fits
        {"/abc/" + repeated("c", 33), repeated("c", 33)},
        {"/" + repeated("d", 53), repeated("d", 34)},
        // Characters, not bytes: an accented e written with a combining mark counts once.
        {"/" + repeated("e%CC%81", 34), repeated("e\xCC\x81", 34)},
        {"/" + repeated("e%CC%81", 40), repeated("e\xCC\x81", 34)},
        {"/" + repeated("%F0%9F%91%A9%E2%80%8D%F0%9F%92%BB", 36), repeated("👩‍💻", 34)},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> hint = pathHint("https://example.com" + c.path);
        ASSERT_TRUE(hint.has_value()) << c.path;
        EXPECT_EQ(*hint, c.hint) << c.path;
    }
}

TEST(ClassifierHostileInput, NeverCrashes) {
    const std::string manySegments = "http://h/" + repeated("a/", 200000);
    EXPECT_EQ(pathHint(manySegments), "…/" + repeated("a/", 15) + "a");
    const std::string huge = "http://example.com/" + repeated("x", 3 << 20);
    EXPECT_EQ(pathHint(huge), std::nullopt);
    EXPECT_EQ(category(huge, "github.com"), Category::other);
    EXPECT_EQ(pathHint("http://h/a%00b/c%0Ad"), "a%00b/c%0Ad") << "escaped control characters stay escaped";
    EXPECT_EQ(host("\xC0\x80://x"), "");

    // Random URL-ish bytes, escapes that decode to anything included: every answer stays readable.
    std::mt19937 random(5);
    const std::string pieces[] = {"http://", "h", ".com", ":", "8", "/", "%", "C3", "A9", "FF", "0A",
                                  "\xC3", "\xFF", "\x00", "www.", "?", "#", "a", "1", "Z", "-", "\xE2\x80\xA6"};
    for (int n = 0; n < 2000; ++n) {
        std::string url;
        for (int k = std::uniform_int_distribution<int>(0, 12)(random); k > 0; --k) {
            url += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
        }
        const std::string h = host(url);
        category(url, h);
        const std::optional<std::string> hint = pathHint(url);
        if (!hint) continue;
        EXPECT_EQ(icu::UnicodeString::fromUTF8(*hint).indexOf(u'\uFFFD'), -1) << url;
        EXPECT_EQ(hint->find_first_of(std::string("\0\n", 2)), std::string::npos) << url;
    }
}

}  // namespace
}  // namespace zerlith::Classifier
