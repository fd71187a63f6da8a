/*
 * Estimates how much processor time other programs take on the processors this process may use, by
 * differencing two snapshots of /proc/stat and of the process's own time. The meter keeps two past
 * snapshots, which step() rolls forward; crowded() takes a fresh one and compares it with the
 * older. If the two cannot be compared, the last verdict stands.
 */
#include "base/mask_load.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// The fewest ticks a processor must count between two readings to be judged
// (the kernel counts 100 a second: a twentieth of a second).
constexpr long long fewest_ticks = 5;

double steady_now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double process_cpu_s() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

double others_on_mask(const mask_reading& before, const mask_reading& after) {
  if (before.cpus.empty() || before.cpus.size() != after.cpus.size()) return -1.0;
  const double wall = after.wall_s - before.wall_s;
  if (!(wall > 0.0)) return -1.0;
  double busy = 0.0;
  for (std::size_t i = 0; i < after.cpus.size(); ++i) {
    const long long total = after.cpus[i].total - before.cpus[i].total;
    const long long used = after.cpus[i].busy - before.cpus[i].busy;
    if (total < fewest_ticks || used < 0) return -1.0;
    // Capped at one whole processor: idle or iowait counts that step back would make used exceed
    // total.
    busy += static_cast<double>(used > total ? total : used) / static_cast<double>(total);
  }
  const double own = (after.own_cpu_s - before.own_cpu_s) / wall;
  // Over 1 s, four processors busy for 75 of 100 ticks each give 3.0; 1.5 s of own time leaves
  // 1.5.
  const double others = busy - own;
  return others > 0.0 ? others : 0.0;
}

bool mask_crowded(double others, int mask_cpus, int team) {
  const int free_cpus = mask_cpus > team ? mask_cpus - team : 0;
  // With 8 processors and a team of 6, two stay free, so others must exceed 2.5; a team filling
  // the mask tolerates 0.5.
  return others > free_cpus + 0.5;
}

bool read_mask(const cpu_set_t& mask, mask_reading& reading) {
  reading.cpus.clear();
  std::FILE* f = std::fopen("/proc/stat", "r");
  if (f == nullptr) return false;
  char line[512];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "cpu", 3) != 0) break;  // the processor lines come first
    int cpu = -1;
    long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    if (std::sscanf(line, "cpu%d %lld %lld %lld %lld %lld %lld %lld %lld", &cpu, &user, &nice, &system, &idle,
                    &iowait, &irq, &softirq, &steal) < 5)
      continue;  // the machine's total line ("cpu  ...") has no number
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &mask)) continue;
    const long long busy = user + nice + system + irq + softirq + steal;
    reading.cpus.push_back({busy, busy + idle + iowait});
  }
  std::fclose(f);
  reading.own_cpu_s = process_cpu_s();
  reading.wall_s = steady_now_s();
  // A processor of the mask that has no line, say one taken offline since, leaves the count short
  // and the reading unusable.
  return static_cast<int>(reading.cpus.size()) == CPU_COUNT(&mask) && !reading.cpus.empty();
}

mask_load_meter::mask_load_meter(int team) : team_(team) {
  CPU_ZERO(&mask_);
  if (sched_getaffinity(0, sizeof mask_, &mask_) != 0) return;
  mask_cpus_ = CPU_COUNT(&mask_);
  readable_ = read_mask(mask_, newer_);
  older_ = newer_;
}

void mask_load_meter::step() {
  if (!readable_ || steady_now_s() - newer_.wall_s < spacing_s) return;
  mask_reading next;
  if (!read_mask(mask_, next)) return;
  older_ = std::move(newer_);
  newer_ = std::move(next);
}

bool mask_load_meter::crowded() {
  if (!readable_) return false;  // nothing to judge by: the governor's timing alone decides
  mask_reading now;
  if (!read_mask(mask_, now)) return last_;
  // Measured from older_, since newer_ may be only moments old and span too few ticks to judge.
  const double others = others_on_mask(older_, now);
  if (others >= 0.0) last_ = mask_crowded(others, mask_cpus_, team_);
  return last_;
}
