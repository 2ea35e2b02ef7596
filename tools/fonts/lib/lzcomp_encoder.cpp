/*
 * Compresses a block into an LZCOMP stream. The data is appended to the preload, and MatchFinder
 * lists candidate copies at each data position; greedy_parse builds a first parse from them. In
 * optimal mode, price turns a parse into estimated code lengths and optimal_parse finds the
 * cheapest parse under those lengths. This runs for several passes, each priced from the previous
 * pass. emit writes tokens with the models the decoder builds, and the smallest emitted stream is
 * kept.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "format_error.h"
#include "lzcomp.h"
#include "lzcomp_model.h"

namespace tarnwick::fonts {
namespace {

using namespace lzcomp;

// Limits on the search: chain steps per position, bytes per copy, and repricing passes.
constexpr int kMaxChain = 8192;
constexpr std::size_t kMaxCopy = 4096;
constexpr int kOptimalPasses = 6;
constexpr std::size_t kStretch = 64;  // bytes of data priced with the same costs

struct Match {
  std::size_t length;
  std::size_t distance;
};

// One step of a parse: a literal (length 0), a one-byte copy from 2, 4 or 6 back (length 1),
// or a copy.
struct Token {
  std::size_t length;
  std::size_t distance;
};

// A copy can be coded only if it does not overlap its source and meets the minimum length for its
// gap. Length 2 from 600 back has gap 599, which needs length 3, so it is refused.
bool usable(std::size_t length, std::size_t distance) {
  return length <= distance && length >= min_copy_length(gap_for(distance, length));
}

// The spelling of one copy: length groups, the number of distance symbols, and the gap less
// kMinDistance, which those symbols carry three bits at a time.
struct CopyCode {
  std::vector<int> groups;
  int digits;
  std::size_t gap_value;
};

// Length groups of two bits, most significant first; the first one rides in the symbol.
std::vector<int> length_groups(std::size_t value) {
  // Value 9 gives groups [1,2] low first, then [2,1], then [6,1] with the continue flag set; the
  // decoder rebuilds (2<<2)|1 = 9.
  std::vector<int> groups;
  do {
    groups.push_back(static_cast<int>(value & 3));
    value >>= 2;
  } while (value != 0);
  std::reverse(groups.begin(), groups.end());
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 4;
  return groups;
}

// Length 4 from 10 back gives gap 7, value 2, groups [2], one digit and gap_value 6, which emit
// writes as symbol 258.
CopyCode copy_code(std::size_t length, std::size_t distance) {
  const std::size_t gap = gap_for(distance, length);
  return {length_groups(length - min_copy_length(gap)), distance_digits(gap), gap - kMinDistance};
}

// For each position of the data, the nearest copy source for each reachable length, found on
// hash chains over the preload and the data.
class MatchFinder {
 public:
  // Every preload position is put on the chains first, so copies can take their source from the
  // preload.
  MatchFinder(std::span<const std::uint8_t> window, std::size_t start, std::size_t max_distance)
      : window_(window),
        start_(start),
        max_distance_(max_distance),
        head_(65536, kNone),
        prev_(window.size(), kNone) {
    for (std::size_t p = 0; p < start_; ++p) insert(p);
  }

  // Call for every data position in order.
  std::vector<Match> find(std::size_t p) {
    // Chains list the newest positions first, so distances grow along the walk. An entry is
    // recorded only when its usable length beats all before it. The list therefore rises in
    // length, and each entry is the nearest source for the lengths above the previous entry's, up
    // to its own.
    std::vector<Match> found;
    const std::size_t remaining = window_.size() - p;
    if (remaining >= 2) {
      std::size_t best = 1;
      std::size_t candidate = head_[key(p)];
      for (int steps = 0; candidate != kNone && steps < kMaxChain; ++steps) {
        const std::size_t distance = p - candidate;
        // Sources farther than the stream's distance symbols can express end the walk, since later
        // entries are only farther.
        if (distance > max_distance_) break;
        const std::size_t limit = std::min(remaining, kMaxCopy);
        std::size_t length = 0;
        while (length < limit && window_[candidate + length] == window_[p + length]) ++length;
        // A copy cannot overlap its source, so a near source gives at most `distance` bytes.
        const std::size_t usable_length = std::min(length, distance);
        if (usable_length > best) {
          best = usable_length;
          found.push_back({usable_length, distance});
          if (usable_length == limit) break;
        }
        candidate = prev_[candidate];
      }
    }
    // The position is inserted only after its own search, so it never matches itself.
    insert(p);
    return found;
  }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  // The key is the position's two bytes, one of 65536 buckets. insert skips the final byte, which
  // has no second byte.
  std::size_t key(std::size_t p) const { return (std::size_t{window_[p]} << 8) | window_[p + 1]; }
  void insert(std::size_t p) {
    if (p + 1 >= window_.size()) return;
    prev_[p] = head_[key(p)];
    head_[key(p)] = p;
  }

  std::span<const std::uint8_t> window_;
  std::size_t start_;
  std::size_t max_distance_;
  // head_ holds the newest position for each key; prev_ links each position to the previous one
  // with the same key, ending at kNone.
  std::vector<std::size_t> head_;
  std::vector<std::size_t> prev_;
};

// Estimated code lengths of the three models, from the symbol counts of an earlier parse.
struct Costs {
  std::vector<double> symbol;
  std::vector<double> length;
  std::vector<double> distance;
  int dup2;

  // Adds the bits of the symbol that carries the digit count and the first group, then each
  // further length group and each distance digit, in the order emit writes them.
  double copy(std::size_t copy_length, std::size_t distance_back) const {
    const CopyCode code = copy_code(copy_length, distance_back);
    double bits = symbol[static_cast<std::size_t>(256 + (code.digits - 1) * 8 + code.groups[0])];
    for (std::size_t i = 1; i < code.groups.size(); ++i) {
      bits += length[static_cast<std::size_t>(code.groups[i])];
    }
    for (int i = code.digits - 1; i >= 0; --i) {
      bits += distance[(code.gap_value >> (kDistanceWidth * i)) & 7];
    }
    return bits;
  }
};

// Returns 0, 1 or 2 for a repeat from 2, 4 or 6 back, nearest first. p is at least the preload
// size, so p - 6 is inside the window.
int dup_index(std::span<const std::uint8_t> window, std::size_t p) {
  for (int k = 0; k < 3; ++k) {
    const std::size_t back = static_cast<std::size_t>(2 * (k + 1));
    if (window[p] == window[p - back]) return k;
  }
  return -1;
}

// No look-ahead: at each position it takes the longest match if it can be coded, else a one-byte
// repeat, else a literal.
std::vector<Token> greedy_parse(std::span<const std::uint8_t> window, std::size_t start,
                                const std::vector<std::vector<Match>>& matches) {
  std::vector<Token> tokens;
  std::size_t p = start;
  while (p < window.size()) {
    const auto& here = matches[p - start];
    if (!here.empty() && usable(here.back().length, here.back().distance)) {
      tokens.push_back({here.back().length, here.back().distance});
      p += here.back().length;
    } else if (const int k = dup_index(window, p); k >= 0) {
      tokens.push_back({1, static_cast<std::size_t>(2 * (k + 1))});
      p += 1;
    } else {
      tokens.push_back({0, 0});
      p += 1;
    }
  }
  return tokens;
}

// Symbol counts along a parse. An adaptive model gives a symbol about log2(total / count) bits
// of the counts seen so far; pricing with half those and half the whole parse's counts follows
// the models' adaptation without trusting the early, sparse counts too much.
class Tally {
 public:
  // Every symbol starts at count 1, and every length and distance value at 3.
  explicit Tally(int dup2)
      : symbol_(static_cast<std::size_t>(dup2 + 3), 1.0),
        length_(8, 3.0),
        distance_(8, 3.0),
        dup2_(dup2) {
    // The symbol model starts with these counts raised (see AdaptiveHuffman).
    symbol_[256] += 1;
    symbol_[257] += 1;
    symbol_[static_cast<std::size_t>(dup2)] += 12;
    symbol_[static_cast<std::size_t>(dup2) + 1] += 6;
  }

  // Counts the same symbols emit would write for this token.
  void add(const Token& t, std::uint8_t literal) {
    if (t.length == 0) {
      symbol_[literal] += 1;
    } else if (t.length == 1) {
      symbol_[static_cast<std::size_t>(dup2_) + t.distance / 2 - 1] += 1;
    } else {
      const CopyCode code = copy_code(t.length, t.distance);
      symbol_[static_cast<std::size_t>(256 + (code.digits - 1) * 8 + code.groups[0])] += 1;
      for (std::size_t i = 1; i < code.groups.size(); ++i) {
        length_[static_cast<std::size_t>(code.groups[i])] += 1;
      }
      for (int i = code.digits - 1; i >= 0; --i) {
        distance_[(code.gap_value >> (kDistanceWidth * i)) & 7] += 1;
      }
    }
  }

  // Costs from the average of these counts and `whole`'s.
  Costs blended_with(const Tally& whole) const {
    return {bits(symbol_, whole.symbol_), bits(length_, whole.length_),
            bits(distance_, whole.distance_), dup2_};
  }

 private:
  // Each entry adds its own count to the whole parse's count. A combined count of 4 in a combined
  // total of 64 prices at log2(16) = 4 bits.
  static std::vector<double> bits(const std::vector<double>& counts,
                                  const std::vector<double>& whole) {
    double total = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) total += counts[i] + whole[i];
    std::vector<double> out(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i)
      out[i] = std::log2(total / (counts[i] + whole[i]));
    return out;
  }

  std::vector<double> symbol_;
  std::vector<double> length_;
  std::vector<double> distance_;
  int dup2_;
};

// Costs for every stretch of the data, from the counts of `tokens`.
std::vector<Costs> price(const std::vector<Token>& tokens, std::span<const std::uint8_t> window,
                         std::size_t start, int dup2) {
  // First pass: counts for the whole parse. Second pass: a snapshot of the counts so far at each
  // stretch start.
  Tally whole(dup2);
  std::size_t p = start;
  for (const Token& t : tokens) {
    whole.add(t, window[p]);
    p += std::max<std::size_t>(t.length, 1);
  }
  Tally so_far(dup2);
  std::vector<Costs> stretches;
  p = start;
  for (const Token& t : tokens) {
    // A long token can cross several stretch starts; all of them get the same snapshot. A 200-byte
    // copy at offset 0 leads to the next token pushing stretches for 64, 128 and 192.
    while (stretches.size() * kStretch <= p - start)
      stretches.push_back(so_far.blended_with(whole));
    so_far.add(t, window[p]);
    p += std::max<std::size_t>(t.length, 1);
  }
  // Empty data has no tokens, so one stretch is added to keep optimal_parse's lookup valid.
  if (stretches.empty()) stretches.push_back(so_far.blended_with(whole));
  return stretches;
}

// Shortest path over data offsets. best[i] is the fewest estimated bits that cover the first i
// bytes, and step[i] is the token that reaches i at that cost. Each position relaxes a literal,
// any of the three one-byte repeats, and every codable copy length.
std::vector<Token> optimal_parse(std::span<const std::uint8_t> window, std::size_t start,
                                 const std::vector<std::vector<Match>>& matches,
                                 const std::vector<Costs>& stretches) {
  const std::size_t n = window.size() - start;
  std::vector<double> best(n + 1, std::numeric_limits<double>::infinity());
  std::vector<Token> step(n + 1, Token{0, 0});
  best[0] = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t p = start + i;
    const double base = best[i];
    // Positions past the last stretch use its costs.
    const Costs& costs = stretches[std::min(i / kStretch, stretches.size() - 1)];
    if (base + costs.symbol[window[p]] < best[i + 1]) {
      best[i + 1] = base + costs.symbol[window[p]];
      step[i + 1] = {0, 0};
    }
    for (int k = 0; k < 3; ++k) {
      const std::size_t back = static_cast<std::size_t>(2 * (k + 1));
      if (window[p] != window[p - back]) continue;
      const double c = base + costs.symbol[static_cast<std::size_t>(costs.dup2 + k)];
      if (c < best[i + 1]) {
        best[i + 1] = c;
        step[i + 1] = {1, back};
      }
    }
    // Each match prices the lengths from one more than the previous match's length up to its own,
    // because for those lengths it is the nearest source found. Lengths start at kMinLength.
    std::size_t from = kMinLength;
    for (const Match& m : matches[i]) {
      for (std::size_t len = from; len <= m.length; ++len) {
        if (!usable(len, m.distance)) continue;
        const double c = base + costs.copy(len, m.distance);
        if (c < best[i + len]) {
          best[i + len] = c;
          step[i + len] = {len, m.distance};
        }
      }
      from = m.length + 1;
    }
  }
  std::vector<Token> tokens;
  // Walks back from the end along step, one token at a time; literals and one-byte repeats move
  // back one position.
  for (std::size_t i = n; i > 0;) {
    const Token t = step[i];
    tokens.push_back(t);
    i -= std::max<std::size_t>(t.length, 1);
  }
  std::reverse(tokens.begin(), tokens.end());
  return tokens;
}

Bytes emit(const std::vector<Token>& tokens, std::span<const std::uint8_t> window,
           std::size_t start, std::size_t length) {
  // The models must be sized from the same length the decoder reads from the header.
  Models models(length);
  BitWriter out;
  out.bit(false);  // no run-length stage
  out.bits(static_cast<std::uint32_t>(length), 24);
  std::size_t p = start;
  for (const Token& t : tokens) {
    if (t.length == 0) {
      models.symbols.encode(window[p], out);
      p += 1;
    } else if (t.length == 1) {
      models.symbols.encode(models.dup2 + static_cast<int>(t.distance / 2) - 1, out);
      p += 1;
    } else {
      const CopyCode code = copy_code(t.length, t.distance);
      models.symbols.encode(256 + (code.digits - 1) * 8 + code.groups[0], out);
      for (std::size_t i = 1; i < code.groups.size(); ++i)
        models.lengths.encode(code.groups[i], out);
      for (int i = code.digits - 1; i >= 0; --i) {
        models.distances.encode(static_cast<int>((code.gap_value >> (kDistanceWidth * i)) & 7),
                                out);
      }
      p += t.length;
    }
  }
  return out.finish();
}

}  // namespace

Bytes lzcomp_compress(std::span<const std::uint8_t> data, LzcompSearch search) {
  // The length travels in 24 bits.
  if (data.size() > kMaxLength) throw FormatError("LZCOMP block larger than 16 MiB");
  const auto history = preload();
  Bytes window(history.begin(), history.end());
  window.insert(window.end(), data.begin(), data.end());
  const std::size_t start = history.size();

  // The distance range depends on the data size: 100 bytes needs 3 ranges, so the maximum distance
  // is 512 and dup2 is 280, as in Models.
  const int ranges = distance_ranges_for(data.size());
  const std::size_t max_distance =
      std::size_t{kMinDistance} + (std::size_t{1} << (kDistanceWidth * ranges)) - 1;
  MatchFinder finder(window, start, max_distance);
  std::vector<std::vector<Match>> matches(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) matches[i] = finder.find(start + i);

  std::vector<Token> tokens = greedy_parse(window, start, matches);
  // Each pass is priced from the previous pass even when that pass was larger; tokens keeps the
  // smallest output seen, with the greedy parse as the baseline.
  if (search == LzcompSearch::kOptimal) {
    const int dup2 = 256 + 8 * ranges;
    std::size_t best_size = emit(tokens, window, start, data.size()).size();
    std::vector<Token> last = tokens;
    for (int pass = 0; pass < kOptimalPasses; ++pass) {
      last = optimal_parse(window, start, matches, price(last, window, start, dup2));
      const std::size_t size = emit(last, window, start, data.size()).size();
      if (size < best_size) {
        best_size = size;
        tokens = last;
      }
    }
  }
  return emit(tokens, window, start, data.size());
}

}  // namespace tarnwick::fonts
