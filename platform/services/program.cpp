#include "platform/services/program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "platform/system/ascii.h"
#include "platform/system/file.h"
#include "platform/system/module.h"

namespace kestrune::platform {

std::optional<Program> Program::Start(const std::string& path,
                                      const std::vector<std::string>& arguments) {
  return Spawn(path, arguments, nullptr);
}

std::optional<Program> Program::StartDetached(const std::string& path,
                                              const std::vector<std::string>& arguments,
                                              const std::string& output_file) {
  return Spawn(path, arguments, &output_file);
}

std::optional<Program> Program::Spawn(const std::string& path,
                                      const std::vector<std::string>& arguments,
                                      const std::string* output_file) {
  std::vector<char*> words = {const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments)
    words.push_back(const_cast<char*>(argument.c_str()));
  words.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | (output_file ? POSIX_SPAWN_SETSID : 0));

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (output_file != nullptr) {
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output_file->c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, S_IRUSR | S_IWUSR);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  }

  pid_t id;
  const int error = posix_spawn(&id, path.c_str(), &files, &attributes, words.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  errno = error;
  if (error != 0) return std::nullopt;
  return Program(id);
}

std::string Program::PathOfSibling(const std::string& name) {
  return (std::filesystem::path(OwnModulePath()).parent_path() / "../bin" / name)
      .lexically_normal();
}

std::string Program::Locate(const std::string& path) {
  std::filesystem::path file = path;
  if (FileExists(path)) return path;
  return file.replace_filename(ToLowerAscii(file.stem().string()));
}

void Program::Reap(int options) {
  if (exit_status_) return;
  int status = 0;
  const pid_t ended = TEMP_FAILURE_RETRY(waitpid(id_, &status, options));
  if (ended != 0) exit_status_ = ended == id_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Program::IsRunning() {
  Reap(WNOHANG);
  return !exit_status_;
}

void Program::Terminate() {
  if (IsRunning()) kill(id_, SIGTERM);
}

int Program::Wait() {
  Reap(0);
  return *exit_status_;
}

}  // namespace kestrune::platform
