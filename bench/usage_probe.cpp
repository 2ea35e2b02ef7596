// Prints one GetCPUUsage reading per line, back to back, for the accuracy benchmark:
// "<unix seconds at the end of the interval> <average>".
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pkg/sys/stats.h"

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10;
  const auto stats = std::make_shared<sys::Stats>();
  for (int i = 0; i < count; ++i) {
    const auto reading = stats->GetCPUUsage();
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::printf("%.3f %lld\n", now, reading ? static_cast<long long>(reading->Average) : -1LL);
    std::fflush(stdout);
  }
}
