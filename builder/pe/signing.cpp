#include "builder/pe/signing.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

std::string Password(const SigningOptions& o) {
  if (o.passwordEnv.empty()) return std::string();
  const char* value = std::getenv(o.passwordEnv.c_str());
  if (!value) throw std::runtime_error("signing: environment variable " + o.passwordEnv + " is not set");
  return value;
}

std::vector<std::string> Arguments(const SigningOptions& o, const std::string& passwordFile, const std::string& in,
                                   const std::string& out) {
  std::vector<std::string> a = {"osslsigncode", "sign"};
  if (!o.pkcs12.empty()) a.insert(a.end(), {"-pkcs12", o.pkcs12});
  else a.insert(a.end(), {"-certs", o.certificate, "-key", o.key});
  if (!passwordFile.empty()) a.insert(a.end(), {"-readpass", passwordFile});
  a.insert(a.end(), {"-h", "sha256"});
  if (!o.description.empty()) a.insert(a.end(), {"-n", o.description});
  if (!o.url.empty()) a.insert(a.end(), {"-i", o.url});
  if (!o.timestampUrl.empty()) a.insert(a.end(), {"-ts", o.timestampUrl});
  a.insert(a.end(), {"-in", in, "-out", out});
  return a;
}

#ifndef _WIN32
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (pipe(fd) != 0) throw std::runtime_error("signing: no pipe");
  }
  ~Pipe() { Close(0), Close(1); }
  void Close(int i) {
    if (fd[i] >= 0) close(fd[i]);
    fd[i] = -1;
  }
};

// Runs osslsigncode with its output captured; the password pipe's read end is
// the one descriptor it inherits besides the standard ones.
void Run(const SigningOptions& o, const std::string& in, const std::string& out) {
  const std::string password = Password(o);
  Pipe secret, output;
  fcntl(secret.fd[1], F_SETFD, FD_CLOEXEC);
  fcntl(output.fd[0], F_SETFD, FD_CLOEXEC);
  // A password is far below the pipe's buffer, so this never blocks.
  if (!password.empty() && write(secret.fd[1], password.data(), password.size()) != ssize_t(password.size()))
    throw std::runtime_error("signing: cannot pass the password");
  secret.Close(1);
  std::string passwordFile = password.empty() ? std::string() : "/dev/fd/" + std::to_string(secret.fd[0]);
  std::vector<std::string> args = Arguments(o, passwordFile, in, out);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, output.fd[1], 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  output.Close(1);
  secret.Close(0);
  if (rc != 0) throw std::runtime_error("signing: cannot run osslsigncode (install it: apt-get install osslsigncode)");
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = read(output.fd[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    while (!report.empty() && (report.back() == '\n' || report.back() == '\r')) report.pop_back();
    throw std::runtime_error("signing " + in + " failed: " + report);
  }
}
#else
void Run(const SigningOptions&, const std::string&, const std::string&) {
  throw std::runtime_error("signing: this build of keelhold-build cannot sign; sign with the Linux builder");
}
#endif

}  // namespace

void SignFile(const SigningOptions& options, const std::string& input, const std::string& output) {
  CheckSigningOptions(options);
  Run(options, input, output);
}
