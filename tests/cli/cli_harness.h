#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <QImage>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_files.h"

namespace tonquil::test {

// The address-space limits of some tests leave AddressSanitizer too little to start.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TONQUIL_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TONQUIL_ADDRESS_SANITIZER)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A fresh folder to run the CLI in, removed at the end; what the CLI prints is kept outside it.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& work() const { return work_; }
  const std::filesystem::path& capture() const { return capture_; }
  std::filesystem::path operator/(const std::string& name) const { return work_ / name; }

  // Every entry below work(), by relative name: file contents, "<link> target", "<dir>", "<fifo>".
  std::map<std::string, std::string> Snapshot() const;

  // Gives the whole scratch folder, as it is now, to `uid` and `gid`, so a CLI run as that user
  // can reach it.
  void HandTo(uid_t uid, gid_t gid) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path work_;
  std::filesystem::path capture_;
};

struct TestUser {
  uid_t uid;
  gid_t gid;
};

// Root may write any file and replace files in any folder, so permission cases run the CLI as
// nobody:nogroup when the tests run as root; nullopt for anyone else, whose own rights apply.
std::optional<TestUser> UnprivilegedUser();

// Which tonquil-cli a test runs: the Linux one, or tonquil-cli.exe under wine, of the windows-x64
// build or of the one TONQUIL_WINDOWS_BIN names (a test binary built with TONQUIL_CLI_UNDER_WINE
// runs that one unless told otherwise).
enum class CliBuild { kLinux, kWindows };
CliBuild DefaultCliBuild();
// A program of the Windows build under test: TONQUIL_WINDOWS_BIN, or the windows-x64 build's.
std::filesystem::path WindowsProgram(const char* name);

struct CliSettings {
  CliBuild build = DefaultCliBuild();
  std::filesystem::path workingDirectory;
  std::filesystem::path captureDirectory;
  std::optional<std::string> standardOutput;  // a file to send stdout to instead of capturing it
  std::optional<std::filesystem::path> standardInput;  // default: /dev/null
  std::optional<rlim_t> fileSizeLimit;                 // RLIMIT_FSIZE in bytes
  std::optional<rlim_t> addressSpaceLimit;             // RLIMIT_AS in bytes
  mode_t umask = 022;
  std::optional<TestUser> user;       // run as this user, with no supplementary groups
  int closedStandardDescriptors = 0;  // bit n: start with descriptor n closed
  // Set in the CLI's environment over what the test has. Unless named here, XDG_CONFIG_HOME is
  // an empty folder of the scratch's, so that no table of the user's running the tests is found.
  std::map<std::string, std::string> environment;
  // Another copy of the program to run (Linux: tonquil-cli, Windows: tonquil-cli.exe).
  std::optional<std::filesystem::path> program;
};

struct CliResult {
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string out;
  std::string err;
  long peakKiB = 0;       // the program's peak resident memory
  double cpuSeconds = 0;  // the processor time it took, user and system
};

// Runs the real tonquil-cli with `arguments`, without a display in its environment.
CliResult RunCli(const std::vector<std::string>& arguments, const CliSettings& settings);
// The same in two steps, for a test that acts while the CLI runs.
pid_t StartCli(const std::vector<std::string>& arguments, const CliSettings& settings);
CliResult WaitForCli(pid_t child, const CliSettings& settings);
CliResult RunCli(const std::vector<std::string>& arguments, const Scratch& scratch);
CliSettings SettingsFor(const Scratch& scratch);

// Holds a file the way another program would while it exists: an exclusive lock for the Linux
// CLI, a second wine process that opened it with share mode 0 for the Windows one.
class HeldByAnotherProgram {
 public:
  HeldByAnotherProgram(const std::filesystem::path& path, CliBuild build);
  ~HeldByAnotherProgram();
  HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
  HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;

 private:
  std::optional<HeldLock> lock_;  // for the Linux CLI
  int helperInput_ = -1;
  pid_t helper_ = -1;
};

// Standard input from a FIFO that the test feeds by hand: a CLI that has read all it was given
// waits for the rest, so the test acts while the program provably has not finished.
class FedInput {
 public:
  explicit FedInput(const Scratch& scratch);  // the FIFO lies outside the work folder
  ~FedInput();
  FedInput(const FedInput&) = delete;
  FedInput& operator=(const FedInput&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Once the CLI has opened its end; blocks until the CLI has taken all but a pipe's worth.
  void Write(std::string_view bytes);
  // Ends the input: the CLI reads to its end.
  void Close();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Waits until a file of the work folder whose name starts with `prefix` exists; false after a
// minute without one.
bool AwaitFileStartingWith(const Scratch& scratch, const std::string& prefix);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The worked example: a 3 x 2 picture, a four-code table and the 16 bytes they give.
QImage WorkedExamplePicture();
inline constexpr char kWorkedExampleTable[] = "##\r\n++\r\n..\r\n  \r\n";
inline const std::string kWorkedExampleText("##++  \r\n  ++##\r\n", 16);

// A picture of noise, which no format compresses: its file is about 3 bytes a pixel.
QImage NoisePicture(int width, int height);
// `picture` as a PNG file's bytes.
std::string PngFileBytes(const QImage& picture);

// Saves `picture` as `format` (default: the one its extension names); fails the test if Qt cannot.
void SavePicture(const QImage& picture, const std::filesystem::path& path,
                 const char* format = nullptr);

}  // namespace tonquil::test
