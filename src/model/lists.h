// List helpers shared by the whole game: the one stable merge sort, dedupe, join and field splitting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vaurel {

// Bottom-up merge sort. The exact order of comparisons is part of the game: the
// shuffle of the start stations sorts with a random predicate, so a seed only
// replays a game if pairs are formed from the head and runs are merged two by
// two from the head, an odd last element or run passing unchanged.
template <class T, class Before>
std::vector<T> merge_sort(const std::vector<T>& list, Before&& before) {
  std::vector<std::vector<T>> runs;
  runs.reserve(list.size() / 2 + 1);
  for (std::size_t i = 0; i < list.size(); i += 2) {
    if (i + 1 < list.size()) {
      if (before(list[i], list[i + 1])) {
        runs.push_back({list[i], list[i + 1]});
      } else {
        runs.push_back({list[i + 1], list[i]});
      }
    } else {
      runs.push_back({list[i]});
    }
  }
  while (runs.size() > 1) {
    std::vector<std::vector<T>> merged;
    merged.reserve(runs.size() / 2 + 1);
    for (std::size_t r = 0; r < runs.size(); r += 2) {
      if (r + 1 == runs.size()) {
        merged.push_back(std::move(runs[r]));
        continue;
      }
      const std::vector<T>& left = runs[r];
      const std::vector<T>& right = runs[r + 1];
      std::vector<T> out;
      out.reserve(left.size() + right.size());
      std::size_t li = 0;
      std::size_t ri = 0;
      while (li < left.size() && ri < right.size()) {
        if (before(left[li], right[ri])) {
          out.push_back(left[li++]);
        } else {
          out.push_back(right[ri++]);
        }
      }
      out.insert(out.end(), left.begin() + static_cast<std::ptrdiff_t>(li), left.end());
      out.insert(out.end(), right.begin() + static_cast<std::ptrdiff_t>(ri), right.end());
      merged.push_back(std::move(out));
    }
    runs = std::move(merged);
  }
  return runs.empty() ? std::vector<T>{} : std::move(runs.front());
}

// Removes repetitions, keeping the last occurrence of each value, survivors in order.
template <class T>
std::vector<T> dedupe_keep_last(const std::vector<T>& list) {
  std::vector<T> out;
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    bool again = false;
    for (std::size_t j = i + 1; j < list.size() && !again; ++j) again = list[j] == list[i];
    if (!again) out.push_back(list[i]);
  }
  return out;
}

// No element: empty; one: itself; more: separated by the separator.
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// Splits at every separator: a trailing separator gives no empty last field,
// two in a row give an empty field, a leading one an empty first field, an empty text no field.
std::vector<std::string> split_fields(char separator, std::string_view text);

}  // namespace vaurel
