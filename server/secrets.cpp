/*
 * Turns random bytes into the hexadecimal tokens, watch codes and seeds used by the server, and
 * turns tokens into hashes that can be stored and compared. The drawing functions take their
 * randomness from the source passed in, so the system's generator and a seeded one are
 * interchangeable. Hexadecimal text read back goes through one strict decoder, which refuses a
 * wrong length or a stray character.
 */
#include "server/secrets.h"

#include <sodium.h>

#include <memory>
#include <stdexcept>

#include "model/random.h"

namespace vaurel::server {

namespace {

constexpr std::size_t token_bytes = 16;

bool from_hex(std::string_view hex, unsigned char* out, std::size_t size) {
  if (hex.size() != 2 * size) return false;
  std::size_t written = 0;
  const char* end = nullptr;
  // Given an end pointer, sodium_hex2bin stops at a non-hexadecimal character and still returns 0,
  // so the byte count and the end position must be checked too.
  return sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &written, &end) == 0 && written == size &&
         end == hex.data() + hex.size();
}

std::string to_hex(const unsigned char* bytes, std::size_t size) {
  // One char more than the digits, for the null sodium_bin2hex writes: 16 bytes take 33, then
  // pop_back leaves 32.
  std::string hex(2 * size + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

}  // namespace

void start_secrets() {
  // Repeated calls are harmless: sodium_init returns 1 once initialised, and only a negative
  // result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium ne peut pas démarrer");
}

RandomSource system_random() {
  start_secrets();
  return {[](unsigned char* bytes, std::size_t size) { randombytes_buf(bytes, size); },
          [](std::uint32_t bound) { return randombytes_uniform(bound); }};
}

RandomSource seeded_random(std::uint64_t seed) {
  // Shared by both functions and by copies of the source, so all draws advance one sequence.
  const auto generator = std::make_shared<Random>(make_random(seed));
  return {[generator](unsigned char* bytes, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(next_u32(*generator));
          },
          [generator](std::uint32_t bound) {
            return static_cast<std::uint32_t>(draw_below(*generator, static_cast<int>(bound)));
          }};
}

std::string make_token(const RandomSource& random) {
  unsigned char bytes[token_bytes];
  random.fill(bytes, sizeof bytes);
  std::string token = to_hex(bytes, sizeof bytes);
  sodium_memzero(bytes, sizeof bytes);
  return token;
}

std::optional<TokenHash> hash_token(std::string_view token) {
  start_secrets();
  unsigned char bytes[token_bytes];
  // The decoded bytes are hashed, not the text, so upper-case digits give the same hash.
  if (!from_hex(token, bytes, sizeof bytes)) return std::nullopt;
  TokenHash hash{};
  crypto_generichash(hash.bytes.data(), hash.bytes.size(), bytes, sizeof bytes, nullptr, 0);
  sodium_memzero(bytes, sizeof bytes);
  return hash;
}

bool same_hash(const TokenHash& a, const TokenHash& b) {
  return sodium_memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size()) == 0;
}

std::string hash_to_hex(const TokenHash& hash) { return to_hex(hash.bytes.data(), hash.bytes.size()); }

std::optional<TokenHash> hash_from_hex(std::string_view hex) {
  TokenHash hash{};
  if (!from_hex(hex, hash.bytes.data(), hash.bytes.size())) return std::nullopt;
  return hash;
}

std::string make_watch_code(const RandomSource& random) {
  std::string code;
  for (std::size_t i = 0; i < watch_code_length; ++i) {
    code += watch_code_alphabet[random.below(static_cast<std::uint32_t>(watch_code_alphabet.size()))];
  }
  return code;
}

bool is_watch_code(std::string_view text) {
  if (text.size() != watch_code_length) return false;
  for (char c : text) {
    if (watch_code_alphabet.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::uint64_t make_seed(const RandomSource& random) {
  unsigned char bytes[sizeof(std::uint64_t)];
  random.fill(bytes, sizeof bytes);
  std::uint64_t seed = 0;
  // The first byte ends up highest: final bytes 1, 2 after six zeros give 258.
  for (unsigned char b : bytes) seed = seed << 8 | b;
  return seed;
}

}  // namespace vaurel::server
