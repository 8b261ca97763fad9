// Seat tokens, their stored hashes, the rooms' watch codes and seeds: all drawn from the system's
// random source, never from the game's generator, which a seed replays.
#pragma once

#include <array>
#include <cstdint>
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

// 128 random bits, as 32 lower-case hexadecimal digits.
std::string make_token();
// Nothing for text that is not exactly 32 hexadecimal digits.
std::optional<TokenHash> hash_token(std::string_view token);
// In constant time, so that the time of a refusal tells nothing of the stored hash.
bool same_hash(const TokenHash& a, const TokenHash& b);

std::string hash_to_hex(const TokenHash& hash);
std::optional<TokenHash> hash_from_hex(std::string_view hex);

// The letters and digits of watch codes: none that reads like another (0 O, 1 I L).
inline constexpr std::string_view watch_code_alphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr std::size_t watch_code_length = 8;
std::string make_watch_code();
bool is_watch_code(std::string_view text);

std::uint64_t make_seed();

}  // namespace vaurel::server
