#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrune::platform {

// Another program, started without a shell. It runs on when this object goes.
class Program {
 public:
  // It shares this process's terminal. Nothing when it cannot be started: see LastSystemError().
  static std::optional<Program> Start(const std::string& path,
                                      const std::vector<std::string>& arguments);
  // It has no terminal and outlives this one's; what it prints is appended to `output_file`.
  static std::optional<Program> StartDetached(const std::string& path,
                                              const std::vector<std::string>& arguments,
                                              const std::string& output_file);

  // The path of one of the system's programs, which stand side by side.
  static std::string PathOfSibling(const std::string& name);
  // The program that a path such as "tools/RENDLE.EXE" stands for: that very file if it exists,
  // else "tools/rendle".
  static std::string Locate(const std::string& path);

  int Id() const { return id_; }
  bool IsRunning();
  // Asks it to end.
  void Terminate();
  // Waits for its end. Answers its exit status, or -1 when a signal ended it.
  int Wait();

 private:
  explicit Program(int id) : id_(id) {}
  static std::optional<Program> Spawn(const std::string& path,
                                      const std::vector<std::string>& arguments,
                                      const std::string* output_file);
  void Reap(int options);

  int id_;
  std::optional<int> exit_status_;
};

}  // namespace kestrune::platform
