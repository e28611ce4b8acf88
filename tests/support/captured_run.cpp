// RunCaptured: runs a program with fork/exec, its output going to temporary files so that
// neither side can block on a full pipe.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "test_server.hpp"

// The process environment, walked by ChildEnvironment to build the child's environment.
extern char** environ;

namespace kestrel::testing {
namespace {

// Lets the unique_ptr close each tmpfile on every way out of RunCaptured, throws included; a
// tmpfile is removed once it is closed.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TempFile = std::unique_ptr<std::FILE, FileCloser>;

TempFile OpenTempFile() {
  TempFile file(std::tmpfile());
  if (!file) throw std::runtime_error(std::string("tmpfile: ") + std::strerror(errno));
  return file;
}

// The child wrote through the same open file, so the offset sits at its end; the rewind makes the
// read start from the first byte.
std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[8192];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  return text;
}

// An entry with no '=' gives the whole entry, because find returns npos and substr then runs to
// the end.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Matches on the name plus '=', so an extra "MYSQL_PWD=x" drops our "MYSQL_PWD=..." entry but not
// a longer name such as "MYSQL_PWDX=...".
bool IsReplaced(const char* entry, const std::vector<std::string>& extra_env) {
  for (const std::string& extra : extra_env) {
    const std::string prefix = NameOf(extra) + "=";
    if (std::strncmp(entry, prefix.c_str(), prefix.size()) == 0) return true;
  }
  return false;
}

// The environment for the child: ours without the replaced names, plus extra_env.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra_env) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsReplaced(*entry, extra_env)) entries.emplace_back(*entry);
  }
  // The extra entries go last, after ours of the same names were dropped, so each replaced name
  // appears only once.
  entries.insert(entries.end(), extra_env.begin(), extra_env.end());
  return entries;
}

// The pointers stay valid only while `strings` lives and is not resized; the final nullptr ends
// the array, as exec requires.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Death by a signal maps to 128 plus its number, as shells report it: SIGKILL (9) gives 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(int in, int out, int err, char* const* argv, char* const* envp) {
  // Points the child's standard streams at the temp files; if that fails, the child exits 127
  // without a message.
  if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
    _exit(127);
  }
  // execvpe searches PATH for argv[0] and returns only when it fails.
  execvpe(argv[0], argv, envp);
  static const char message[] = "RunCaptured: exec failed\n";
  (void)!write(STDERR_FILENO, message, sizeof message - 1);
  _exit(127);
}

}  // namespace

CapturedRun RunCaptured(const std::vector<std::string>& argv, const std::string& input,
                        const std::vector<std::string>& extra_env) {
  if (argv.empty()) throw std::runtime_error("RunCaptured: no program given");
  TempFile in = OpenTempFile(), out = OpenTempFile(), err = OpenTempFile();
  // Flushing puts the input in the file rather than the stdio buffer before the fork, so the child
  // can read all of it.
  if (std::fwrite(input.data(), 1, input.size(), in.get()) != input.size() ||
      std::fflush(in.get()) != 0) {
    throw std::runtime_error("RunCaptured: cannot write the program's input");
  }
  // The child shares this file offset, so rewinding here makes it read its input from the start.
  std::rewind(in.get());

  // Copied because PointersTo needs writable strings and `argv` is const.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment(extra_env);
  // Built before the fork, so the child needs no allocation before exec.
  std::vector<char*> arg_pointers = PointersTo(args), env_pointers = PointersTo(env);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    ExecChild(fileno(in.get()), fileno(out.get()), fileno(err.get()), arg_pointers.data(),
              env_pointers.data());
  }
  int status = 0;
  // Retried when a signal interrupts the wait; any other error throws.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
  }
  CapturedRun run{ExitCodeOf(status), ReadAll(out.get()), ReadAll(err.get())};
  if (run.exit_code == 127 && run.err.starts_with("RunCaptured: exec failed")) {
    throw std::runtime_error("RunCaptured: cannot run " + argv[0]);
  }
  return run;
}

}  // namespace kestrel::testing
