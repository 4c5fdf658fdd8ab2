#include "config/quick_connect.h"

#include <gtest/gtest.h>

#include "config/ftp_url.h"
#include "config/scratch_configuration.h"
#include "config/site_profile_store.h"

namespace ferrix::config {
namespace {

struct ReadCase {
  QuickConnectEntries entries;
  std::string host;
  int port;
  std::string userId;
  std::string password;
  std::string path;
  int tls;
};

TEST(QuickConnect, ReadsFieldsAndUrls) {
  const ReadCase cases[] = {
      {{" files.example.org ", "anne", "pw", ""}, "files.example.org", 21, "anne", "pw", "", 1},
      {{"127.0.0.1", "", "", "2121"}, "127.0.0.1", 2121, "", "", "", 1},
      {{"ftp://bob:s%40cret@host:2100/pub/x", "anne", "pw", "21"},
       "host",
       2100,
       "bob",
       "s@cret",
       "/pub/x",
       1},
      {{"ftp://host/", "anne", "pw", "2121"}, "host", 2121, "anne", "pw", "/", 1},
      {{"ftps://host", "", "", ""}, "host", 990, "", "", "", SiteProfile::kTlsImplicit},
      {{"ftps://host", "", "", "2990"}, "host", 2990, "", "", "", SiteProfile::kTlsImplicit},
      {{"ftps://host:3990", "", "", "2990"}, "host", 3990, "", "", "", SiteProfile::kTlsImplicit},
      {{"FTPES://joe@[::1]:2121/home", "", "pw", ""},
       "::1",
       2121,
       "joe",
       "pw",
       "/home",
       SiteProfile::kTlsRequired},
  };
  for (const ReadCase& c : cases) {
    const QuickConnectReading reading = ReadQuickConnectEntries(c.entries);
    ASSERT_TRUE(reading.connection) << c.entries.host << ": " << reading.error;
    const QuickConnection& got = *reading.connection;
    EXPECT_EQ(got.host, c.host) << c.entries.host;
    EXPECT_EQ(got.port, c.port) << c.entries.host;
    EXPECT_EQ(got.userId, c.userId) << c.entries.host;
    EXPECT_EQ(got.password, c.password) << c.entries.host;
    EXPECT_EQ(got.path, c.path) << c.entries.host;
    EXPECT_EQ(got.tls, c.tls) << c.entries.host;
  }
}

TEST(QuickConnect, RefusesWhatNamesNoServer) {
  const QuickConnectEntries refused[] = {
      {"", "anne", "", ""},      {"host", "", "", "0"},     {"host", "", "", "65536"},
      {"host", "", "", "21x"},   {"ftp://", "", "", ""},    {"ftp://host/%zz", "", "", ""},
      {"host name", "", "", ""}, {"user@host", "", "", ""},
  };
  for (const QuickConnectEntries& entries : refused) {
    const QuickConnectReading reading = ReadQuickConnectEntries(entries);
    EXPECT_FALSE(reading.connection) << entries.host << " port " << entries.port;
    EXPECT_FALSE(reading.error.empty()) << entries.host;
  }
}

TEST(QuickConnect, AnEmptyUserLogsOnAnonymouslyAndAUrlPathBecomesTheRemoteFolder) {
  SiteProfile profile;
  profile.remoteFolder = "/site/default";
  profile.account = "acct";
  ApplyQuickConnection({"host", 2121, "", "", "/pub", 1}, "me@example.org", profile);
  EXPECT_EQ(profile.hostName, "host");
  EXPECT_EQ(profile.port, 2121);
  EXPECT_EQ(profile.userId, "anonymous");
  EXPECT_EQ(profile.password, "me@example.org");
  EXPECT_EQ(profile.account, "");
  EXPECT_EQ(profile.remoteFolder, "/pub");

  ApplyQuickConnection({"host", 21, "anne", "pw", "", SiteProfile::kTlsImplicit}, "me@example.org",
                       profile);
  EXPECT_EQ(profile.userId, "anne");
  EXPECT_EQ(profile.password, "pw");
  EXPECT_EQ(profile.tls, SiteProfile::kTlsImplicit);
  EXPECT_EQ(profile.remoteFolder, "/pub");
}

TEST(QuickConnect, HistoryKeepsTheNewestFirstWithoutPasswordsUnlessAsked) {
  testing::ScratchConfiguration configuration;
  RememberQuickConnection(*configuration, {"one", 21, "anne", "secret1", "", 1}, false);
  RememberQuickConnection(*configuration, {"two", 2121, "bob", "secret2", "/pub", 1}, true);
  RememberQuickConnection(*configuration, {"ONE", 21, "anne", "secret3", "/x", 1}, false);
  const std::string ini = configuration.readIni();
  EXPECT_EQ(ini.find("secret"), std::string::npos);

  configuration.reopen();
  const std::vector<QuickConnection> history = LoadQuickConnectHistory(*configuration);
  ASSERT_EQ(history.size(), 2U);
  EXPECT_EQ(history[0].host, "ONE");
  EXPECT_EQ(history[0].path, "/x");
  EXPECT_EQ(history[0].password, "");
  EXPECT_EQ(history[1].host, "two");
  EXPECT_EQ(history[1].port, 2121);
  EXPECT_EQ(history[1].password, "secret2");
  EXPECT_EQ(QuickConnectionLabel(history[1]), "bob@two:2121/pub");

  for (int i = 0; i < 15; ++i) {
    RememberQuickConnection(*configuration, {"h" + std::to_string(i), 21, "", "", "", 1}, false);
  }
  const std::vector<QuickConnection> full = LoadQuickConnectHistory(*configuration);
  ASSERT_EQ(full.size(), kQuickConnectHistoryLength);
  EXPECT_EQ(full.front().host, "h14");
}

TEST(QuickConnect, TheHistorySectionIsNoSite) {
  testing::ScratchConfiguration configuration;
  RememberQuickConnection(*configuration, {"one", 21, "anne", "", "", 1}, false);
  SiteProfileStore store(*configuration, {});
  EXPECT_TRUE(store.listSites().empty());
  EXPECT_TRUE(SiteProfileStore::isReservedSection("_QUICK_"));
}

}  // namespace
}  // namespace ferrix::config
