#pragma once

#include <sys/resource.h>

#include <csignal>

namespace lumivo::testing {

/// Files of more than a few bytes cannot be written while it lives.
class SmallFileLimit {
 public:
  SmallFileLimit() {
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit small = before_;
    small.rlim_cur = LIMIT;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  SmallFileLimit(const SmallFileLimit&) = delete;
  SmallFileLimit& operator=(const SmallFileLimit&) = delete;
  ~SmallFileLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, ignored_);
  }

  static constexpr rlim_t LIMIT = 64;

 private:
  rlimit before_{};
  void (*ignored_)(int) = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails instead
};

}  // namespace lumivo::testing
