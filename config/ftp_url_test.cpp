#include "config/ftp_url.h"

#include <gtest/gtest.h>

#include "config/command_line.h"

namespace ferrix::config {
namespace {

struct UrlCase {
  const char* argument;
  const char* host;
  int port;              // 0: none given
  const char* user;      // nullptr: none given
  const char* password;  // nullptr: none given
  const char* path;
  char type;
  int tls;  // 0: the scheme asks for none
};

TEST(FtpUrlArguments, EachFormParsesToItsParts) {
  const UrlCase cases[] = {
      {"ftp://127.0.0.1:2196/r.txt", "127.0.0.1", 2196, nullptr, nullptr, "/r.txt", 0, 0},
      {"ftp://host/pub/file.txt", "host", 0, nullptr, nullptr, "/pub/file.txt", 0, 0},
      {"FTP://Host/pub/", "Host", 0, nullptr, nullptr, "/pub/", 0, 0},
      {"ftp://host", "host", 0, nullptr, nullptr, "", 0, 0},
      {"ftp://ann@host:21/a", "host", 21, "ann", nullptr, "/a", 0, 0},
      {"ftp://ann:s3cret@host/a", "host", 0, "ann", "s3cret", "/a", 0, 0},
      {"ftp://ann:@host/a", "host", 0, "ann", "", "/a", 0, 0},
      {"ftp://a%40b.org:p%3Aw%40rd@host/a", "host", 0, "a@b.org", "p:w@rd", "/a", 0, 0},
      {"ftp://u:p@ss@host/a", "host", 0, "u", "p@ss", "/a", 0, 0},
      {"ftp://host/my%20file.txt", "host", 0, nullptr, nullptr, "/my file.txt", 0, 0},
      {"ftp://host/%2Fpub/a.txt", "host", 0, nullptr, nullptr, "/pub/a.txt", 0, 0},
      {"ftp://host/%2fpub/a.txt", "host", 0, nullptr, nullptr, "/pub/a.txt", 0, 0},
      {"ftp://[::1]:2121/pub/", "::1", 2121, nullptr, nullptr, "/pub/", 0, 0},
      {"ftp://u:p@[fe80::1%25eth0]/x", "fe80::1%eth0", 0, "u", "p", "/x", 0, 0},
      {"ftp://[::1]/x", "::1", 0, nullptr, nullptr, "/x", 0, 0},
      {"ftp://host/notes.txt;type=a", "host", 0, nullptr, nullptr, "/notes.txt", 'A', 0},
      {"ftp://host/disk.img;TYPE=I", "host", 0, nullptr, nullptr, "/disk.img", 'I', 0},
      {"ftp://host/odd;name.txt", "host", 0, nullptr, nullptr, "/odd;name.txt", 0, 0},
      {"ftps://host/a", "host", 990, nullptr, nullptr, "/a", 0, 3},
      {"ftps://host:2990/a", "host", 2990, nullptr, nullptr, "/a", 0, 3},
      {"ftpes://u@host/a", "host", 0, "u", nullptr, "/a", 0, 2},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.argument);
    const TransferArgument argument = ClassifyTransferArgument(c.argument);
    EXPECT_EQ(argument.error, "");
    EXPECT_EQ(argument.kind, ArgumentKind::kRemote);
    EXPECT_EQ(argument.host, c.host);
    EXPECT_EQ(argument.port, c.port == 0 ? std::nullopt : std::optional<int>(c.port));
    EXPECT_EQ(argument.userId, c.user ? std::optional<std::string>(c.user) : std::nullopt);
    EXPECT_EQ(argument.password,
              c.password ? std::optional<std::string>(c.password) : std::nullopt);
    EXPECT_EQ(argument.path, c.path);
    EXPECT_EQ(argument.transferType, c.type);
    EXPECT_EQ(argument.tls, c.tls == 0 ? std::nullopt : std::optional<int>(c.tls));
  }
}

TEST(FtpUrlArguments, UnusableUrlsSayWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"ftp:///pub/a", "no host name"},
      {"ftp://user@/pub/a", "no host name"},
      {"ftp://host:port/a", "the port \"port\" is not a number from 1 to 65535"},
      {"ftp://host:0/a", "the port \"0\" is not a number from 1 to 65535"},
      {"ftp://host:65536/a", "the port \"65536\" is not a number from 1 to 65535"},
      {"ftp://host:21x/a", "the port \"21x\" is not a number from 1 to 65535"},
      {"ftp://[::1/a", "an IPv6 address lacks its closing ']'"},
      {"ftp://[::1]x/a", "unexpected text after ']'"},
      {"ftp://host/a%2", "a bad %-escape in the path"},
      {"ftp://host/a%zz", "a bad %-escape in the path"},
      {"ftp://us%er@host/a", "a bad %-escape in the user name"},
      {"ftp://u:p%4@host/a", "a bad %-escape in the password"},
      {"ftp://host/a;type=d", "\";type=d\" is not type=a or type=i"},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text);
    const TransferArgument argument = ClassifyTransferArgument(text);
    EXPECT_EQ(argument.kind, ArgumentKind::kRemote);
    EXPECT_EQ(argument.error, why);
  }
}

TEST(FtpUrlArguments, OlderFormsStayAsTheyWere) {
  EXPECT_FALSE(IsFtpUrl("ftp:host:/a"));
  EXPECT_FALSE(IsFtpUrl("//host/a"));
  const TransferArgument colon = ClassifyTransferArgument("ftp:host:/in/");
  EXPECT_EQ(colon.host, "host");
  EXPECT_EQ(colon.path, "/in/");
  EXPECT_EQ(colon.error, "");
  EXPECT_EQ(ClassifyTransferArgument("-").kind, ArgumentKind::kLocal);
}

TEST(FtpUrlPassword, SpanCoversThePasswordAsWritten) {
  const std::string url = "ftp://ann:p%40ss@host:21/a:b@c";
  const std::optional<TextSpan> span = FtpUrlPasswordSpan(url);
  ASSERT_TRUE(span);
  EXPECT_EQ(url.substr(span->offset, span->length), "p%40ss");
  EXPECT_FALSE(FtpUrlPasswordSpan("ftp://ann@host/a:b@c"));
  EXPECT_FALSE(FtpUrlPasswordSpan("host:/a"));
}

}  // namespace
}  // namespace ferrix::config
