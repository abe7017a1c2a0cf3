/*
 * Runs the real CLI in a child process for the tests and gives back what it did. Scratch makes a
 * temporary root holding a work folder, where the CLI runs, and a capture folder for its output.
 * StartCli forks and sends standard input, output and error to files. It may drop to another user
 * and set limits, then execs the Linux program or the Windows one under wine. WaitForCli reaps
 * that child and reads its peak memory, processor time, exit status and captured output. RunCli
 * joins the two steps, and other helpers hold files, feed standard input through a FIFO and build
 * pictures with Qt.
 */
#include "tests/cli/cli_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

// StartCli walks this to copy the test's own environment into the child's.
extern char** environ;

namespace tonquil::test {
namespace fs = std::filesystem;

Scratch::Scratch() {
  std::string pattern = (fs::temp_directory_path() / "tonquil-cli-test-XXXXXX").string();
  // mkdtemp rewrites the six X's in place, so it needs the string's own writable buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  // Work and capture are siblings, so Snapshot of work never sees the captured stdout and stderr.
  work_ = root_ / "work";
  capture_ = root_ / "capture";
  fs::create_directory(work_);
  fs::create_directory(capture_);
}

Scratch::~Scratch() {
  std::error_code ignored;
  // A test may have taken write permission away; removal needs it back.
  for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
    // Links are skipped because permissions follows them and could change a folder outside the
    // scratch root; is_directory follows links too, hence the second test.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  // Every error is ignored, since a destructor must not throw.
  fs::remove_all(root_, ignored);
}

std::map<std::string, std::string> Scratch::Snapshot() const {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(work_)) {
    const std::string name = entry.path().lexically_relative(work_).string();
    // Links come first because is_directory follows them; the iterator does not descend into a
    // linked folder, so a link to "sub" is kept as "<link> sub".
    if (entry.is_symlink()) {
      entries[name] = "<link> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "<dir>";
    } else if (entry.is_fifo()) {
      entries[name] = "<fifo>";
    } else {
      entries[name] = ReadBytes(entry.path());
    }
  }
  return entries;
}

void Scratch::HandTo(uid_t uid, gid_t gid) const {
  // lchown changes a link itself, never its target; the first failure throws and leaves the rest
  // unchanged.
  if (lchown(root_.c_str(), uid, gid) != 0) throw std::runtime_error("chown failed");
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (lchown(entry.path().c_str(), uid, gid) != 0) throw std::runtime_error("chown failed");
  }
}

std::optional<TestUser> UnprivilegedUser() {
  // Only root gets a user back; anyone else runs the CLI as themselves.
  if (geteuid() != 0) return std::nullopt;
  const passwd* user = getpwnam("nobody");
  const group* users = getgrnam("nogroup");
  if (user == nullptr || users == nullptr) throw std::runtime_error("no user nobody:nogroup");
  return TestUser{user->pw_uid, users->gr_gid};
}

namespace {

std::string StandardOutputPath(const CliSettings& settings) {
  // When standardOutput names a file, that file takes stdout and WaitForCli does not read it back.
  return settings.standardOutput.value_or((settings.captureDirectory / "stdout").string());
}

std::string StandardErrorPath(const CliSettings& settings) {
  return (settings.captureDirectory / "stderr").string();
}

// Another user may not enter the folders above the build (a clone under /root, a home folder of
// mode 700): that user runs a copy of the program in a folder open to all.
class ProgramCopy {
 public:
  explicit ProgramCopy(const fs::path& program) {
    std::string pattern = (fs::temp_directory_path() / "tonquil-cli-program-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    path_ = folder_ / program.filename();
    // The folder is fresh, so copy_file cannot meet an existing file.
    fs::copy_file(program, path_);
    const auto openToAll = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder_, openToAll);
    fs::permissions(path_, openToAll);
  }
  ~ProgramCopy() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path folder_;
  fs::path path_;
};

std::string LinuxProgramFor(const std::optional<TestUser>& user) {
  if (!user) return TONQUIL_CLI_PATH;
  // A function-local static: the first run as another user makes one copy, every later run reuses
  // it, and it is removed when the test binary exits.
  static const ProgramCopy copy{fs::path(TONQUIL_CLI_PATH)};
  return copy.path().string();
}

}  // namespace

fs::path WindowsProgram(const char* name) {
  const char* bin = std::getenv("TONQUIL_WINDOWS_BIN");
  // An empty variable counts as unset.
  return fs::path(bin != nullptr && *bin != '\0' ? bin : TONQUIL_WINDOWS_BIN) / name;
}

CliBuild DefaultCliBuild() {
#ifdef TONQUIL_CLI_UNDER_WINE
  return CliBuild::kWindows;
#else
  return CliBuild::kLinux;
#endif
}

namespace {

// LSAN_OPTIONS with its suppressions file copied where another user may read it: the sanitizer
// reads that file only once it has leaks to report, and a file under root's home is out of reach.
std::optional<std::string> LeakOptionsForAnyUser() {
  const char* options = std::getenv("LSAN_OPTIONS");
  if (options == nullptr) return std::nullopt;
  std::string text(options);
  const std::string key = "suppressions=";
  const std::size_t start = text.find(key);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t from = start + key.size();
  // Example: "suppressions=/root/a.supp:verbosity=1" gives from just past '=' and end at ':', so
  // the path is "/root/a.supp"; with no ':' find gives npos and min gives the string's end.
  const std::size_t end = std::min(text.find(':', from), text.size());
  const fs::path copy = fs::temp_directory_path() / "tonquil-lsan.supp";
  std::error_code error;
  fs::copy_file(text.substr(from, end - from), copy, fs::copy_options::overwrite_existing, error);
  // On failure the caller keeps the inherited LSAN_OPTIONS unchanged.
  if (error) return std::nullopt;
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  // The example becomes "suppressions=<temp>/tonquil-lsan.supp:verbosity=1", the rest of the
  // options kept.
  return text.replace(from, end - from, copy.string());
}

}  // namespace

pid_t StartCli(const std::vector<std::string>& arguments, const CliSettings& settings) {
  const bool wine = settings.build == CliBuild::kWindows;
  // Under wine the program run is the wine launcher, and the .exe becomes its first argument.
  const std::string program =
      wine ? TONQUIL_WINE : settings.program.value_or(LinuxProgramFor(settings.user)).string();
  std::vector<std::string> argumentStore{program};
  if (wine) {
    argumentStore.push_back(settings.program.value_or(WindowsProgram("tonquil-cli.exe")).string());
  }
  argumentStore.insert(argumentStore.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // Pointers are taken only after the last insertion: a later push_back could move the strings and
  // leave argv dangling.
  for (std::string& argument : argumentStore) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // No display of any kind: the CLI must not need one.
  std::map<std::string, std::string> set = settings.environment;
  if (!set.contains("XDG_CONFIG_HOME")) {
    // The folder is never created, so the CLI finds no settings at all.
    set["XDG_CONFIG_HOME"] = (settings.captureDirectory / "no-settings").string();
  }
  if (settings.user && !set.contains("LSAN_OPTIONS")) {
    if (const std::optional<std::string> options = LeakOptionsForAnyUser()) {
      set["LSAN_OPTIONS"] = *options;
    }
  }
  std::vector<std::string> setEntries;
  for (const auto& [name, value] : set) setEntries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("QT_QPA_PLATFORM=")) {
      continue;
    }
    const std::string_view name = entry.substr(0, entry.find('='));
    // Inherited entries that `set` overrides are dropped, so each name appears once in envp.
    if (set.contains(std::string(name))) continue;
    envp.push_back(*variable);
  }
  for (std::string& entry : setEntries) envp.push_back(entry.data());
  // Without it wine's launcher tells on standard error that 32-bit wine is missing.
  std::string quietWine = "WINEDEBUG=-all";
  if (wine && std::getenv("WINEDEBUG") == nullptr) envp.push_back(quietWine.data());
  envp.push_back(nullptr);

  // Every string is built before fork: the child may make only async-signal-safe calls, and
  // allocating there is not one.
  const std::string outPath =
      settings.standardOutput.value_or((settings.captureDirectory / "stdout").string());
  const std::string errPath = (settings.captureDirectory / "stderr").string();
  const std::string directory = settings.workingDirectory.string();
  const std::string inPath = settings.standardInput.value_or("/dev/null").string();

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    // Close-on-exec, so that only the copies on 0, 1 and 2 reach the CLI.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    // dup2's copies do not carry O_CLOEXEC, so 0, 1 and 2 survive execve while the originals
    // close; 127 marks a setup failure, just as a failed execve does.
    if (out < 0 || err < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(127);
    }
    // Group first: once the user is changed, the group can no longer be.
    if (settings.user && (setgroups(0, nullptr) != 0 || setgid(settings.user->gid) != 0 ||
                          setuid(settings.user->uid) != 0)) {
      _exit(127);
    }
    if (chdir(directory.c_str()) != 0) _exit(127);
    // This runs after the dup2 calls; for example closedStandardDescriptors = 2 (bit 1) starts the
    // CLI with stdout closed.
    for (int fd = 0; fd < 3; ++fd) {
      if (settings.closedStandardDescriptors & (1 << fd)) close(fd);
    }
    umask(settings.umask);
    // The Linux CLI ignores it itself; wine would die of it instead of failing the write.
    if (wine) signal(SIGXFSZ, SIG_IGN);
    if (settings.fileSizeLimit) {
      // Soft and hard limits are equal, so the CLI cannot raise its own.
      const rlimit limit{*settings.fileSizeLimit, *settings.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    if (settings.addressSpaceLimit) {
      const rlimit limit{*settings.addressSpaceLimit, *settings.addressSpaceLimit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    // The child gets only envp, not the test's environment as such.
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return child;
}

CliResult WaitForCli(pid_t child, const CliSettings& settings) {
  int status = 0;
  // wait4 gives the usage of this one child; on Linux ru_maxrss is in kilobytes, which peakKiB
  // takes as it stands.
  struct rusage usage {};
  // A signal interrupting the wait is retried; any other error throws.
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("wait4 failed");
  }
  CliResult result;
  result.peakKiB = usage.ru_maxrss;
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // A child ended by a signal keeps exitCode at -1 and records the signal.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (!settings.standardOutput) result.out = ReadBytes(StandardOutputPath(settings));
  result.err = ReadBytes(StandardErrorPath(settings));
  return result;
}

namespace {

// What wine prints, whatever WINEDEBUG says, when its server did not start or stopped answering
// before the program ran: then the program is started once more. Every line of tonquil-cli's own
// starts "tonquil-cli: ", and a silent failure of the program is a failure of the test.
bool WineFailedToStart(const CliResult& result) {
  static constexpr std::string_view kWineStartFailures[] = {
      "wine: for some mysterious reason, the wine server",
      "wine: a wine server seems to be running, but I cannot connect to it",
      "wine client error:",
  };
  // A success, or any standard output, means the program itself ran.
  if (result.exitCode == 0 || !result.out.empty()) return false;
  return std::any_of(std::begin(kWineStartFailures), std::end(kWineStartFailures),
                     [&](std::string_view message) { return result.err.starts_with(message); });
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& arguments, const CliSettings& settings) {
  CliResult result = WaitForCli(StartCli(arguments, settings), settings);
  // At most one retry, and only for the Windows build.
  if (settings.build == CliBuild::kWindows && WineFailedToStart(result)) {
    result = WaitForCli(StartCli(arguments, settings), settings);
  }
  return result;
}

CliSettings SettingsFor(const Scratch& scratch) {
  CliSettings settings;
  settings.workingDirectory = scratch.work();
  settings.captureDirectory = scratch.capture();
  return settings;
}

CliResult RunCli(const std::vector<std::string>& arguments, const Scratch& scratch) {
  return RunCli(arguments, SettingsFor(scratch));
}

HeldByAnotherProgram::HeldByAnotherProgram(const fs::path& path, CliBuild build) {
  if (build == CliBuild::kLinux) {
    // The Linux CLI meets the exclusive lock that HeldLock takes on the path.
    lock_.emplace(path.string());
    return;
  }
  // The helper opens the file, says "held" and keeps it until its standard input closes.
  int input[2];
  int output[2];
  // Close-on-exec keeps the helper from inheriting the parent's ends of the pipes; dup2 onto 0 and
  // 1 clears it for the ends it needs.
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const std::string helper = WindowsProgram("tonquil-hold-file.exe").string();
  helper_ = fork();
  if (helper_ < 0) throw std::runtime_error("fork failed");
  if (helper_ == 0) {
    dup2(input[0], 0);
    dup2(output[1], 1);
    const char* argv[] = {TONQUIL_WINE, helper.c_str(), path.c_str(), nullptr};
    execv(argv[0], const_cast<char**>(argv));
    _exit(127);
  }
  // The parent closes the child's ends, so the read below sees end-of-file if the helper dies.
  close(input[0]);
  close(output[1]);
  helperInput_ = input[1];
  std::string said;
  char c;
  while (said.size() < 64 && read(output[0], &c, 1) == 1 && c != '\n') said += c;
  close(output[0]);
  // find returning 0 means the line starts with "held"; anything else, empty included, throws.
  if (said.find("held") != 0) throw std::runtime_error("the helper did not hold the file: " + said);
}

HeldByAnotherProgram::~HeldByAnotherProgram() {
  // Closing the helper's input tells it to let go; waitpid then waits until it has, so the file is
  // free once the destructor returns.
  if (helperInput_ >= 0) close(helperInput_);
  if (helper_ > 0) waitpid(helper_, nullptr, 0);
}

FedInput::FedInput(const Scratch& scratch) : path_(scratch.capture() / "input") {
  // The FIFO sits in the capture folder, so Snapshot of work never lists it.
  if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  // A CLI that ends early must fail the test, not kill it.
  signal(SIGPIPE, SIG_IGN);
}

FedInput::~FedInput() {
  if (fd_ >= 0) close(fd_);
  unlink(path_.c_str());
}

void FedInput::Write(std::string_view bytes) {
  // Opening without a reader fails at once (ENXIO): tried until the CLI has opened its end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (fd_ < 0) {
    // Non-blocking, so the open fails with ENXIO instead of hanging until the CLI opens its end;
    // retried every millisecond for at most a minute.
    fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) break;
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the CLI never opened its standard input");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Back to blocking, so write waits while the pipe is full rather than failing with EAGAIN.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  while (!bytes.empty()) {
    const ssize_t done = write(fd_, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    // A zero write or any error other than EINTR throws; an interrupted write is tried again.
    if (done <= 0) throw std::runtime_error("the CLI stopped reading its standard input");
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

void FedInput::Close() {
  // Closing gives the CLI end-of-file; fd_ = -1 keeps the destructor from closing it twice.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool AwaitFileStartingWith(const Scratch& scratch, const std::string& prefix) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    // directory_iterator is not recursive: only the top level of the work folder is searched,
    // every 2 milliseconds.
    for (const auto& entry : fs::directory_iterator(scratch.work())) {
      if (entry.path().filename().string().starts_with(prefix)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // The whole file, bytes as they are, since the stream is binary.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A failed open or write shows up here, when the flush fails.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

QImage WorkedExamplePicture() {
  // Fixed colours, one per pixel, read by the worked-example tests against kWorkedExampleTable and
  // kWorkedExampleText.
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(0, 0, 0));
  picture.setPixel(1, 0, qRgb(255, 0, 0));
  picture.setPixel(2, 0, qRgb(255, 255, 255));
  picture.setPixel(0, 1, qRgb(255, 255, 255));
  picture.setPixel(1, 1, qRgb(128, 128, 128));
  picture.setPixel(2, 1, qRgb(48, 32, 16));
  return picture;
}

QImage NoisePicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  // A linear congruential generator with a fixed seed, so every run makes the same noise.
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      // The top 24 bits of the state are the colour, and alpha is forced opaque.
      row[x] = 0xff000000u | (state >> 8);
    }
  }
  return picture;
}

std::string PngFileBytes(const QImage& picture) {
  QByteArray bytes;
  // The QBuffer writes straight into bytes, which is returned once save succeeds.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) throw std::runtime_error("Qt cannot write a PNG");
  return bytes.toStdString();
}

void SavePicture(const QImage& picture, const fs::path& path, const char* format) {
  // ASSERT_TRUE fails the test and returns from this function only; callers carry on unless they
  // check for a fatal failure.
  ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), format)) << path;
}

}  // namespace tonquil::test
