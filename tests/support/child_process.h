// Runs part of a test in a child process of its own (to limit its memory, give up root, or mount
// a file system that goes with it) and brings back what it said and the status it ended with.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

// AddressSanitizer reserves terabytes of address space and makes every fork slow.
#include "sanitizer.h"

namespace vaurel::testing {

struct ChildReport {
  int status = 0;  // the exit status; -1 when the child did not exit by itself
  std::string text;
};

inline ChildReport run_in_child(const std::function<ChildReport()>& part) {
  int channel[2];
  if (::pipe(channel) != 0) return {-1, "no pipe"};
  const pid_t child = ::fork();
  if (child < 0) return {-1, "no fork"};
  if (child == 0) {
    ::close(channel[0]);
    ChildReport report;
    try {
      report = part();
    } catch (const std::exception& e) {
      report = {1, std::string("exception: ") + e.what()};
    }
    for (std::size_t done = 0; done < report.text.size();) {
      const ssize_t put = ::write(channel[1], report.text.data() + done, report.text.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::_exit(report.status);  // no exit handlers: they belong to the parent
  }
  ::close(channel[1]);
  ChildReport report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    report.text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  report.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return report;
}

}  // namespace vaurel::testing
