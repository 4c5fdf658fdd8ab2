// The built ferrixgui as scripts use it: FTP URLs with port, user and
// password, pipes on standard input and output, a JSON listing read back by
// Python, argument errors with exit status 2, and passwords kept out of
// /proc/PID/cmdline. Runs against pyftpdlib and vsftpd on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "testing/file_digest.h"
#include "testing/real_ftp_servers.h"

namespace ferrix::shell {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// "a b" as 'a b' for /bin/sh.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class FerrixguiScriptTest : public ::testing::TestWithParam<testing::FtpServerKind> {
 protected:
  FerrixguiScriptTest() : server_(GetParam()) {
    work_ = server_.servedFolder().parent_path() / "work";
    std::filesystem::create_directories(work_);
    // One retry, so that a refused logon fails fast.
    writeFile(work_ / "test.ini", "[_config_]\ndolog=1\nSESSION=script\n[script]\nRETRIES=1\n");
  }

  // ftp://user:password@127.0.0.1:port/<served folder>/<name>, the user
  // part as given.
  std::string url(const std::string& name, const std::string& userPart) const {
    std::string folder = server_.remoteServedFolder();
    if (folder.back() != '/') folder += '/';
    return "ftp://" + userPart + "127.0.0.1:" + std::to_string(server_.port()) + folder + name;
  }
  std::string userAndPassword() const {
    return server_.login().user + ":" + server_.login().password + "@";
  }

  // Runs `command` with /bin/sh in the work folder, ferrixgui standing for
  // the program with its INI file and no display; returns its exit status.
  int runShell(const std::string& command) {
    const std::string program =
        std::string(FERRIXGUI_PATH) + " -i " + shellQuoted((work_ / "test.ini").string());
    std::string script = "cd " + shellQuoted(work_.string()) +
                         " && unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM && ferrixgui() { " +
                         program + " \"$@\"; } && " + command;
    const int status = std::system(("/bin/sh -c " + shellQuoted(script)).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testing::RealFtpServer server_;
  std::filesystem::path work_;
};

TEST_P(FerrixguiScriptTest, UrlsWithPortAndUserDownloadAndUpload) {
  ASSERT_EQ(server_.startError(), "");
  writeFile(server_.servedFolder() / "my report.txt", "North 1200\r\n");
  EXPECT_EQ(runShell("ferrixgui " + shellQuoted(url("my%20report.txt", userAndPassword())) +
                     " local:./ > out.txt 2>&1"),
            0)
      << readFile(work_ / "out.txt");
  EXPECT_EQ(readFile(work_ / "my report.txt"), "North 1200\r\n");

  // The user in the URL, the password from "-w".
  writeFile(work_ / "up.bin", std::string("\0\1\2\r\n\3", 6));
  EXPECT_EQ(runShell("ferrixgui -quiet -w " + shellQuoted(server_.login().password) +
                     " local:up.bin " + shellQuoted(url("in.bin", server_.login().user + "@"))),
            0);
  EXPECT_EQ(readFile(server_.servedFolder() / "in.bin"), std::string("\0\1\2\r\n\3", 6));

  EXPECT_EQ(runShell("ferrixgui " + shellQuoted(url("my%20report.txt;type=a", userAndPassword())) +
                     " local:ascii.txt > ascii.log 2>&1"),
            0);
  EXPECT_THAT(readFile(work_ / "ascii.log"), HasSubstr("TYPE A"));
}

TEST_P(FerrixguiScriptTest, PipesCarryAHundredMegabytesBothWays) {
  ASSERT_EQ(server_.startError(), "");
  constexpr std::size_t kBytes = 100u << 20;
  {
    std::ofstream source(work_ / "source.bin", std::ios::binary);
    std::mt19937_64 random(23);
    std::vector<std::uint64_t> block(1 << 16);
    for (std::size_t written = 0; written < kBytes; written += block.size() * 8) {
      for (std::uint64_t& word : block) word = random();
      source.write(reinterpret_cast<const char*>(block.data()),
                   static_cast<std::streamsize>(block.size() * 8));
    }
  }
  const std::string sent = testing::sha256Of(work_ / "source.bin");
  EXPECT_EQ(runShell("cat source.bin | ferrixgui - " +
                     shellQuoted(url("piped.bin;type=i", userAndPassword())) + " > up.log 2>&1"),
            0)
      << readFile(work_ / "up.log");
  EXPECT_EQ(testing::sha256Of(server_.servedFolder() / "piped.bin"), sent);

  // Only the file reaches standard output; the dialogue goes to standard error.
  EXPECT_EQ(runShell("{ ferrixgui " + shellQuoted(url("piped.bin", userAndPassword())) +
                     " - 2> down.log; echo $? > status.txt; } | cat > received.bin"),
            0);
  EXPECT_EQ(readFile(work_ / "status.txt"), "0\n") << readFile(work_ / "down.log");
  EXPECT_EQ(testing::sha256Of(work_ / "received.bin"), sent);
  EXPECT_THAT(readFile(work_ / "down.log"), HasSubstr("Successful transfer"));

  // A missing remote file through a pipe fails as a file would.
  EXPECT_EQ(runShell("ferrixgui -quiet " + shellQuoted(url("absent.bin", userAndPassword())) +
                     " - > absent.bin"),
            1);
  EXPECT_EQ(readFile(work_ / "absent.bin"), "");
}

TEST_P(FerrixguiScriptTest, JsonListingReadsBackInPython) {
  ASSERT_EQ(server_.startError(), "");
  std::filesystem::create_directories(server_.servedFolder() / "pub" / "sub folder");
  writeFile(server_.servedFolder() / "pub" / "say \"hi\".txt", "12345");
  EXPECT_EQ(runShell("ferrixgui --json " + shellQuoted(url("pub/", userAndPassword())) +
                     " > listing.jsonl 2> dialogue.log"),
            0)
      << readFile(work_ / "dialogue.log");
  const std::string check =
      "import json, sys\n"
      "entries = {}\n"
      "for line in open(sys.argv[1]):\n"
      "    entry = json.loads(line)\n"
      "    entries[entry['name']] = entry\n"
      "assert entries['say \"hi\".txt']['kind'] == 'file', entries\n"
      "assert entries['say \"hi\".txt']['size'] == 5, entries\n"
      "assert entries['sub folder']['kind'] == 'folder', entries\n"
      "assert all(set(e) >= {'name', 'kind', 'size', 'date'} for e in entries.values())\n";
  writeFile(work_ / "check.py", check);
  EXPECT_EQ(runShell("/usr/bin/python3 check.py listing.jsonl > check.log 2>&1"), 0)
      << readFile(work_ / "check.log") << readFile(work_ / "listing.jsonl");
}

TEST_P(FerrixguiScriptTest, PasswordFromStandardInputAndNetrc) {
  ASSERT_EQ(server_.startError(), "");
  writeFile(server_.servedFolder() / "report.txt", "numbers\r\n");
  writeFile(work_ / "password.txt", server_.login().password + "\n");
  EXPECT_EQ(runShell("ferrixgui -quiet -w - " +
                     shellQuoted(url("report.txt", server_.login().user + "@")) +
                     " local:from-stdin.txt < password.txt"),
            0);
  EXPECT_EQ(readFile(work_ / "from-stdin.txt"), "numbers\r\n");

  writeFile(work_ / ".netrc", "machine 127.0.0.1 login " + server_.login().user + " password " +
                                  server_.login().password + "\n");
  ::chmod((work_ / ".netrc").c_str(), 0600);
  EXPECT_EQ(runShell("HOME=. ferrixgui " + shellQuoted(url("report.txt", "")) +
                     " local:from-netrc.txt > netrc.log 2>&1"),
            0)
      << readFile(work_ / "netrc.log");
  EXPECT_EQ(readFile(work_ / "from-netrc.txt"), "numbers\r\n");
  EXPECT_THAT(readFile(work_ / "netrc.log"), HasSubstr("USER " + server_.login().user));

  ::chmod((work_ / ".netrc").c_str(), 0644);
  runShell("HOME=. ferrixgui " + shellQuoted(url("report.txt", "")) +
           " local:refused.txt > refused.log 2>&1");
  EXPECT_THAT(readFile(work_ / "refused.log"),
              HasSubstr("! ./.netrc is readable or writable by others: not used"));
  EXPECT_THAT(readFile(work_ / "refused.log"), Not(HasSubstr("USER " + server_.login().user)));
}

INSTANTIATE_TEST_SUITE_P(Servers, FerrixguiScriptTest,
                         ::testing::Values(testing::FtpServerKind::kPyftpdlib,
                                           testing::FtpServerKind::kVsftpd),
                         [](const auto& info) {
                           return info.param == testing::FtpServerKind::kPyftpdlib
                                      ? std::string("Pyftpdlib")
                                      : std::string("Vsftpd");
                         });

// Arguments that cannot be used end the run before any connection.
class FerrixguiArgumentTest : public ::testing::Test {
 protected:
  FerrixguiArgumentTest() {
    char pattern[] = "/tmp/ferrix-arguments-XXXXXX";
    work_ = mkdtemp(pattern);
    writeFile(work_ / "test.ini", "[_config_]\ndolog=1\n");
  }
  ~FerrixguiArgumentTest() override { std::filesystem::remove_all(work_); }

  // Runs ferrixgui with `arguments`; its output and errors in output.txt.
  int run(const std::string& arguments) {
    const std::string script = "cd '" + work_.string() +
                               "' && unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM && " +
                               FERRIXGUI_PATH + " " + arguments + " > output.txt 2>&1";
    const int status = std::system(("/bin/sh -c \"" + script + "\"").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output() const { return readFile(work_ / "output.txt"); }

  std::filesystem::path work_;
};

TEST_F(FerrixguiArgumentTest, WrongArgumentsAreNamedAndExitWithTwo) {
  struct Case {
    const char* arguments;
    const char* said;
  };
  const Case cases[] = {
      {"-i test.ini ftp://127.0.0.1:99999/a local:./",
       "source \"ftp://127.0.0.1:99999/a\": the port \"99999\" is not a number from 1 to 65535"},
      {"-i test.ini local:a ftp://u:secret@127.0.0.1/b%zz",
       "destination \"ftp://u:***@127.0.0.1/b%zz\": a bad %-escape in the path"},
      {"-i test.ini - ftp://127.0.0.1/in/",
       "standard input needs a remote file name, not a folder"},
      {"-i missing.ini ftp://127.0.0.1/a", "-i missing.ini: no such file"},
      {"-i /tmp ftp://127.0.0.1/a", "-i /tmp: is a folder, not a file"},
      {"-i test.ini -p nosuch ftp://127.0.0.1/a", "-p nosuch: no such site in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), 2);
    EXPECT_THAT(output(), HasSubstr(c.said));
    EXPECT_THAT(output(), Not(HasSubstr("connecting to")));
    EXPECT_THAT(output(), Not(HasSubstr("secret")));
  }
}

// A listener that never greets keeps the program waiting while its command
// line is read from /proc.
TEST_F(FerrixguiArgumentTest, PasswordsAreHiddenFromProcCmdline) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));

  std::vector<std::string> arguments = {FERRIXGUI_PATH,
                                        "-i",
                                        (work_ / "test.ini").string(),
                                        "-quiet",
                                        "-w",
                                        "flagpassword",
                                        "ftp://anne:urlpassword@127.0.0.1:" + port + "/a.txt",
                                        "local:" + work_.string() + "/"};
  const pid_t child = fork();
  if (child == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string cmdline;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cmdline = readFile("/proc/" + std::to_string(child) + "/cmdline");
  } while (cmdline.find("password") != std::string::npos &&
           std::chrono::steady_clock::now() < deadline);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(listener);
  EXPECT_THAT(cmdline, Not(HasSubstr("flagpassword")));
  EXPECT_THAT(cmdline, Not(HasSubstr("urlpassword")));
  EXPECT_THAT(cmdline, HasSubstr(std::string("-w\0xxxxxxxxxxxx\0", 16)));
  EXPECT_THAT(cmdline, HasSubstr("ftp://anne:xxxxxxxxxxx@127.0.0.1:" + port + "/a.txt"));
}

}  // namespace
}  // namespace ferrix::shell
