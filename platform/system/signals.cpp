#include "platform/system/signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kestrune::platform {

SignalQueue::SignalQueue() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigaddset(&signals, signal);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  source_ = Descriptor(signalfd(-1, &signals, SFD_CLOEXEC));
}

Signal SignalQueue::Wait() {
  signalfd_siginfo received = {};
  TEMP_FAILURE_RETRY(read(source_.Number(), &received, sizeof received));
  switch (received.ssi_signo) {
    case SIGHUP: return Signal::HANG_UP;
    case SIGUSR1: return Signal::USER;
    default: return Signal::TERMINATE;
  }
}

void SignalQueue::PostTerminate() { kill(getpid(), SIGTERM); }

bool SignalQueue::HoldsTerminate() {
  sigset_t waiting;
  sigpending(&waiting);
  return sigismember(&waiting, SIGTERM) == 1 || sigismember(&waiting, SIGINT) == 1;
}

}  // namespace kestrune::platform
