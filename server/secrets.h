// Seat tokens, their stored hashes, the rooms' watch codes and seeds: drawn from the random source the
// hub is given, the system's in the server, a seeded one of the game's generator in tests (so that a
// failing test replays from its printed seed). Never from a room's own generator, which its seed replays.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vaurel::server {

// Only the hash of a token is kept: a copy of the store lets nobody into a seat. Two hashes are compared
// with same_hash alone, in constant time, never with ==, whose time would tell how much of a guessed
// token's hash is right.
struct TokenHash {
  std::array<unsigned char, 32> bytes{};
  friend bool operator==(const TokenHash&, const TokenHash&) = delete;
};

// Fails (throws) when the library cannot reach the system's random source.
void start_secrets();

// Where secrets are drawn from: bytes, and a whole number uniform below a bound (at least 1).
struct RandomSource {
  std::function<void(unsigned char* bytes, std::size_t size)> fill;
  std::function<std::uint32_t(std::uint32_t bound)> below;
};
// The system's random source, through libsodium: what the server draws its secrets from.
RandomSource system_random();
// The game's generator from a seed: the same seed draws the same secrets, for tests only.
RandomSource seeded_random(std::uint64_t seed);

// 128 random bits, as 32 lower-case hexadecimal digits.
std::string make_token(const RandomSource& random = system_random());
// Nothing for text that is not exactly 32 hexadecimal digits.
std::optional<TokenHash> hash_token(std::string_view token);
// In constant time, so that the time of a refusal tells nothing of the stored hash.
bool same_hash(const TokenHash& a, const TokenHash& b);

std::string hash_to_hex(const TokenHash& hash);
std::optional<TokenHash> hash_from_hex(std::string_view hex);

// The letters and digits of watch codes: none that reads like another (0 O, 1 I L).
inline constexpr std::string_view watch_code_alphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr std::size_t watch_code_length = 8;
std::string make_watch_code(const RandomSource& random = system_random());
bool is_watch_code(std::string_view text);

std::uint64_t make_seed(const RandomSource& random = system_random());

}  // namespace vaurel::server
