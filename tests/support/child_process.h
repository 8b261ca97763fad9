// Runs part of a test in a child process of its own (to measure its memory, give up root, or mount
// a file system that goes with it) and brings back what it said and the status it ended with.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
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

// How far the process's peak resident memory rose while `part` ran, in bytes; -1 when the peak
// could not be reset first. Meant for a child of run_in_child, since it resets the process's peak.
// Memory freed earlier but kept by the allocator goes back to the system first: taken again by
// `part`, it would not show.
inline long long peak_memory_growth(const std::function<void()>& part) {
  ::malloc_trim(0);
  // Writing 5 sets the peak to what the process now holds.
  const int clear_refs = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  const bool reset = clear_refs >= 0 && ::write(clear_refs, "5", 1) == 1;
  if (clear_refs >= 0) ::close(clear_refs);
  if (!reset) return -1;
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  part();
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  return (static_cast<long long>(after.ru_maxrss) - before.ru_maxrss) * 1024;  // counted in KiB
}

}  // namespace vaurel::testing
