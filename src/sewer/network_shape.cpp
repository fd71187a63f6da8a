/*
 * Searches the superlink network for two layouts without a way out: a directed cycle from which no
 * outfall can be reached, and a connected group of junctions that has no outfall. Both searches
 * number junctions and superlinks from 1, leave element 0 unused, and return the first find or an
 * empty list. The first follows the superlinks' direction and returns superlinks; the second
 * ignores direction and returns junctions.
 */
#include "sewer/network_shape.h"

#include <algorithm>
#include <cstddef>

namespace {

// Superlinks leaving (out) or entering (in) each superjunction.
std::vector<std::vector<int>> links_at(int J, const std::vector<int>& from, int L) {
  std::vector<std::vector<int>> at(static_cast<std::size_t>(J) + 1);
  for (int l = 1; l <= L; ++l) at[static_cast<std::size_t>(from[static_cast<std::size_t>(l)])].push_back(l);
  return at;
}

}  // namespace

std::vector<int> cycle_without_outlet(int J, const std::vector<int>& us, const std::vector<int>& ds,
                                      const std::vector<bool>& outfall) {
  const int L = static_cast<int>(us.size()) - 1;
  const auto out = links_at(J, us, L), in = links_at(J, ds, L);
  // Junctions with a directed path to an outfall: back from the outfalls.
  std::vector<char> drains(static_cast<std::size_t>(J) + 1, 0);
  std::vector<int> todo;
  for (int j = 1; j <= J; ++j)
    if (outfall[static_cast<std::size_t>(j)]) {
      drains[static_cast<std::size_t>(j)] = 1;
      todo.push_back(j);
    }
  // The walk goes against the flow, from a junction to the upstream ends of the superlinks
  // entering it. Marking a junction before it is queued keeps it from being queued twice.
  while (!todo.empty()) {
    const int j = todo.back();
    todo.pop_back();
    for (int l : in[static_cast<std::size_t>(j)]) {
      const int u = us[static_cast<std::size_t>(l)];
      if (!drains[static_cast<std::size_t>(u)]) {
        drains[static_cast<std::size_t>(u)] = 1;
        todo.push_back(u);
      }
    }
  }
  // A directed cycle among the others, found by a depth-first search that
  // keeps the superlinks of its path (0 unseen, 1 on the path, 2 done).
  std::vector<char> state(static_cast<std::size_t>(J) + 1, 0);
  for (int start = 1; start <= J; ++start) {
    // Junctions that drain can be left out: a superlink from an undrained junction cannot lead to
    // a drained one, or its upstream end would have been marked too.
    if (drains[static_cast<std::size_t>(start)] || state[static_cast<std::size_t>(start)]) continue;
    std::vector<std::pair<int, std::size_t>> stack{{start, 0}};  // junction, next of its superlinks
    std::vector<int> path;                                       // superlinks taken to reach stack.back()
    state[static_cast<std::size_t>(start)] = 1;
    while (!stack.empty()) {
      auto& [j, next] = stack.back();
      const std::vector<int>& leaving = out[static_cast<std::size_t>(j)];
      if (next == leaving.size()) {
        state[static_cast<std::size_t>(j)] = 2;
        stack.pop_back();
        // path is one shorter than stack, as the start was reached by no superlink; it is
        // therefore already empty when the start itself is removed.
        if (!path.empty()) path.pop_back();
        continue;
      }
      // The position is advanced before anything is pushed, because j and next refer into stack
      // and emplace_back may move its elements.
      const int l = leaving[next++];
      const int d = ds[static_cast<std::size_t>(l)];
      if (d == j) continue;  // to itself: the caller's
      if (state[static_cast<std::size_t>(d)] == 1) {
        // The cycle: the superlinks of the path from d on, then l.
        std::size_t from = 0;
        while (stack[from].first != d) ++from;
        // path[i] leads from stack[i] to stack[i + 1]. With junctions 4, 7, 9 on the stack and l
        // going from 9 to 7, from is 1, so the superlink from 7 to 9 and then l are returned.
        std::vector<int> cycle(path.begin() + static_cast<std::ptrdiff_t>(from), path.end());
        cycle.push_back(l);
        return cycle;
      }
      if (state[static_cast<std::size_t>(d)] == 0) {
        state[static_cast<std::size_t>(d)] = 1;
        path.push_back(l);
        stack.emplace_back(d, 0);
      }
    }
  }
  return {};
}

std::vector<int> group_without_outfall(int J, const std::vector<int>& us, const std::vector<int>& ds,
                                       const std::vector<bool>& outfall) {
  const int L = static_cast<int>(us.size()) - 1;
  std::vector<std::vector<int>> next(static_cast<std::size_t>(J) + 1);
  for (int l = 1; l <= L; ++l) {
    const int a = us[static_cast<std::size_t>(l)], b = ds[static_cast<std::size_t>(l)];
    next[static_cast<std::size_t>(a)].push_back(b);
    next[static_cast<std::size_t>(b)].push_back(a);
  }
  std::vector<char> seen(static_cast<std::size_t>(J) + 1, 0);
  for (int start = 1; start <= J; ++start) {
    // A junction without superlinks forms no group and is not reported, even if it is no outfall.
    if (seen[static_cast<std::size_t>(start)] || next[static_cast<std::size_t>(start)].empty()) continue;
    std::vector<int> group{start}, todo{start};
    seen[static_cast<std::size_t>(start)] = 1;
    bool has_outfall = false;
    while (!todo.empty()) {
      const int j = todo.back();
      todo.pop_back();
      // The walk goes on after an outfall is found, so that the whole group is marked seen and a
      // later start cannot take its remainder for a group without one.
      has_outfall = has_outfall || outfall[static_cast<std::size_t>(j)];
      for (int k : next[static_cast<std::size_t>(j)])
        if (!seen[static_cast<std::size_t>(k)]) {
          seen[static_cast<std::size_t>(k)] = 1;
          group.push_back(k);
          todo.push_back(k);
        }
    }
    if (!has_outfall) {
      std::sort(group.begin(), group.end());
      return group;
    }
  }
  return {};
}
