/*
 * Checks which addresses Links::Open hands to the system and how Links::ParseUrl splits or rejects
 * them. The fixture swaps in its own opener, host list and log hook, so a call to Open ends in two
 * lists that the tests read: addresses passed on and warnings logged. An accepted address must
 * reach the opener once, unchanged and without a warning; a refused one must return false, leave
 * the opener alone and log one warning. These settings are global, so they are put back after each
 * test. The ParseUrl tests need none of them and run without the fixture.
 */
#include "engine/platform/Links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

using engine::Links;
using engine::LogLevel;

// Records what would have been opened and every warning, so nothing reaches a real browser.
class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // openerResult is read when the opener is called, so a test may still change it after SetUp.
    Links::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return openerResult;
    });
    Links::SetAllowedHosts({"play.example.com", "store.example.org"});
    engine::Log::SetHook([this](LogLevel level, std::string_view line) {
      // Other levels are dropped, so the counts in the tests are of warnings alone.
      if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
  }
  // Both lambdas hold `this`, and each test has its own fixture. Left in place, they would write
  // into an object that no longer exists.
  void TearDown() override {
    engine::Log::SetHook(nullptr);
    Links::SetAllowedHosts({});
    Links::SetOpener(nullptr);
  }
  std::vector<std::string> opened;
  std::vector<std::string> warnings;
  bool openerResult = true;
};

// Lowercasing serves the comparison only: the opener gets the address exactly as it was written.
// Port 443 may be spelled out because it is the default for https.
TEST_F(LinksTest, AcceptsHttpsOnAllowedHosts) {
  const char* accepted[] = {
      "https://play.example.com",
      "https://play.example.com/",
      "https://play.example.com/apps/details?id=42&hl=en",
      "https://store.example.org/app#reviews",
      "https://PLAY.Example.COM/Path",  // host compared lowercase
      "HTTPS://play.example.com/",      // scheme too
      "https://play.example.com:443/",
      "https://play.example.com?ref=home",
      "https://play.example.com/a@b",  // '@' outside the authority is just path
  };
  for (const char* url : accepted) {
    opened.clear();
    warnings.clear();
    EXPECT_TRUE(Links::Open(url)) << url;
    ASSERT_EQ(opened.size(), 1u) << url;
    EXPECT_EQ(opened[0], url);
    EXPECT_TRUE(warnings.empty()) << url;
  }
}

TEST_F(LinksTest, RefusesEverythingElseWithOneWarning) {
  struct Case {
    std::string url;
    // Looked for inside the warning, so the rest of its wording may change freely.
    std::string reason;  // part of the logged reason
  };
  const std::vector<Case> refused = {
      {"", "empty"},
      {"http://play.example.com/", "scheme 'http'"},
      {"file:///etc/passwd", "scheme 'file'"},
      {"javascript:alert(1)", "scheme 'javascript'"},
      {"market://details?id=42", "scheme 'market'"},
      {"intent://play.example.com/#Intent;end", "scheme 'intent'"},
      {"play.example.com/path", "malformed"},
      {"//play.example.com/", "malformed"},
      {"https://evil.example.net/", "host 'evil.example.net'"},
      {"https://play.example.com.evil.net/", "not allowed"},
      {"https://evil.net/play.example.com", "not allowed"},
      {"https://evil.net?play.example.com", "not allowed"},
      {"https://evil.net#play.example.com", "not allowed"},
      {"https://example.com/", "not allowed"},
      {"https://play.example.com./", "not allowed"},
      {"https://xplay.example.com/", "not allowed"},
      {"https://user@play.example.com/", "user info"},
      {"https://user:pw@play.example.com/", "user info"},
      {"https://@play.example.com/", "user info"},
      {"https://play.example.com@evil.net/", "user info"},
      {"https://play.example.com:8443/", "port 8443"},
      {"https://play.example.com:80/", "port 80"},
      {"https://play.example.com:/", "malformed"},
      {"https://play.example.com:99999/", "malformed"},
      {"https://play.example.com:44x/", "malformed"},
      {"https:///play.example.com/", "empty host"},
      {"https://", "empty host"},
      {"https:play.example.com", "empty host"},
      {"https://play.example.com/a b", "space"},
      {" https://play.example.com/", "space"},
      {"https://play.example.com/\n", "control"},
      {"https://play.example.com/\t", "control"},
      {std::string("https://play.example.com/\0x", 27), "control"},
      {"https://play.example.com/\x7f", "control"},
      {"https://play.ex\xc3\xa4mple.com/", "non-ASCII"},
      {"https://evil.net\\@play.example.com/", "backslash"},
      {"https://play.example.com\\.evil.net/", "backslash"},
      {"https://pl%61y.example.com/", "malformed"},
      {"https://[::1]/", "malformed"},
      {"https://127.0.0.1/", "numeric host"},
      {"https://2130706433/", "numeric host"},
      {"https://0x7f000001/", "numeric host"},
      {"https://xn--ply-9la.example.com/", "internationalised host"},
      {"https://play.xn--xample-9ua.com/", "internationalised host"},
      {"https://play.example.com/" + std::string(3000, 'a'), "longer"},
  };
  for (const auto& c : refused) {
    opened.clear();
    warnings.clear();
    EXPECT_FALSE(Links::Open(c.url)) << c.url;
    EXPECT_TRUE(opened.empty()) << c.url;
    ASSERT_EQ(warnings.size(), 1u) << c.url;
    // rfind with position 0 looks at the very start only, so this tests for a prefix.
    EXPECT_EQ(warnings[0].rfind("Refused to open link: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << c.url << " -> " << warnings[0];
  }
}

// An empty list means that no host is allowed, not that there is no limit.
TEST_F(LinksTest, EmptyAllowListRefusesEverything) {
  Links::SetAllowedHosts({});
  EXPECT_FALSE(Links::Open("https://play.example.com/"));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(LinksTest, AllowListIsStoredLowercaseWithoutEmptyEntries) {
  // Entries are lowercased when stored because a parsed host is lowercase too; kept as
  // "Shop.Example.COM" the entry would match nothing.
  Links::SetAllowedHosts({"Shop.Example.COM", ""});
  EXPECT_EQ(Links::AllowedHosts(), std::vector<std::string>{"shop.example.com"});
  EXPECT_TRUE(Links::Open("https://shop.example.com/"));
  // The previous list is replaced, not extended.
  EXPECT_FALSE(Links::Open("https://play.example.com/"));
}

// Unlike a refusal, the address did reach the opener here; false only passes on the opener's own
// answer.
TEST_F(LinksTest, OpenerFailureIsReportedAsFalse) {
  openerResult = false;
  EXPECT_FALSE(Links::Open("https://play.example.com/"));
  EXPECT_EQ(opened.size(), 1u);
}

// Parsing accepts more than Open does: other schemes, user info, numeric hosts and even an empty
// host. A missing port becomes 443 for https, 80 for http and -1 for the others shown. The
// fragment is dropped, and an address without "//" has no host, so the rest of it is the path.
TEST(LinksParseUrl, SplitsTheParts) {
  struct Case {
    std::string url, scheme, userInfo, host;
    int port;
    std::string pathAndQuery;
  };
  const std::vector<Case> cases = {
      {"https://Example.COM", "https", "", "example.com", 443, ""},
      {"HTTP://example.com/a/b?c=d#frag", "http", "", "example.com", 80, "/a/b?c=d"},
      {"https://example.com:8443/x", "https", "", "example.com", 8443, "/x"},
      {"https://u:p@example.com:1/x", "https", "u:p", "example.com", 1, "/x"},
      {"https://example.com?q=1", "https", "", "example.com", 443, "?q=1"},
      {"https://10.0.0.1/", "https", "", "10.0.0.1", 443, "/"},
      {"mailto:someone@example.com", "mailto", "", "", -1, "someone@example.com"},
      {"ftp://example.com/f", "ftp", "", "example.com", -1, "/f"},
      {"https:///x", "https", "", "", 443, "/x"},
  };
  for (const auto& c : cases) {
    auto parsed = Links::ParseUrl(c.url);
    // Has to stop the test, since the lines below read through the result.
    ASSERT_TRUE(parsed) << c.url;
    EXPECT_EQ(parsed->scheme, c.scheme) << c.url;
    EXPECT_EQ(parsed->userInfo, c.userInfo) << c.url;
    EXPECT_EQ(parsed->host, c.host) << c.url;
    EXPECT_EQ(parsed->port, c.port) << c.url;
    EXPECT_EQ(parsed->pathAndQuery, c.pathAndQuery) << c.url;
  }
}

// A scheme must be present and start with a letter, and a colon after the host needs a port no
// higher than 65535, which rules out 70000. Underscores, percent escapes and brackets in the host
// make the whole address fail.
TEST(LinksParseUrl, RejectsMalformedAddresses) {
  for (const char* url : {"", "no-scheme", ":nothing", "1http://example.com", "ht tp://x",
                          "https://example.com:", "https://example.com:70000", "https://example.com:123456",
                          "https://exa_mple.com/", "https://[::1]:443/", "https://ex%41mple.com/"}) {
    EXPECT_FALSE(Links::ParseUrl(url)) << url;
  }
}

}  // namespace
