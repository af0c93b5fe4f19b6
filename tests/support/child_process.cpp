/*
 * Forks a child that runs a test body and reports through its exit status, with a socket pair
 * between the two for taking turns. Wait reaps the child once and remembers the result.
 */
#include "tests/support/child_process.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace kestrune::test {
namespace {

[[noreturn]] void RunChild(const std::function<void(Peer&)>& body, Peer parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  try {
    body(parent);
  } catch (const std::exception& error) {
    ADD_FAILURE() << "The child process threw: " << error.what();
  } catch (...) {
    ADD_FAILURE() << "The child process threw.";
  }
  // _exit skips the flushing of buffers, and also keeps the child from going on with the parent's
  // tests.
  std::fflush(nullptr);
  _exit(testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace

void Peer::Signal() { send(socket_.Number(), "!", 1, MSG_NOSIGNAL); }

bool Peer::Await() {
  char signal;
  return TEMP_FAILURE_RETRY(recv(socket_.Number(), &signal, 1, 0)) == 1;
}

ChildProcess::ChildProcess(const std::function<void(Peer&)>& body) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::runtime_error("cannot make a socket pair");
  }
  socket_ = platform::Descriptor(ends[0]);
  platform::Descriptor child_end(ends[1]);

  // Output still buffered at the fork would be printed by both processes.
  std::fflush(nullptr);
  id_ = fork();
  if (id_ < 0) throw std::runtime_error("cannot fork");
  if (id_ == 0) {
    // With a copy of the parent's end still open here, Await would never notice that the parent
    // has ended.
    socket_.Close();
    RunChild(body, Peer(std::move(child_end)));
  }
}

int ChildProcess::Wait() {
  int status;
  if (id_ > 0 && TEMP_FAILURE_RETRY(waitpid(id_, &status, 0)) == id_ && WIFEXITED(status)) {
    status_ = WEXITSTATUS(status);
  }
  // A later Wait repeats the stored status, and a later Kill cannot hit a reused process ID.
  id_ = 0;
  return status_;
}

void ChildProcess::Kill() {
  if (id_ > 0) kill(id_, SIGKILL);
  Wait();
}

}  // namespace kestrune::test
