/*
 * Turns the command line into a ServerOptions, and works out the addresses and message counts the
 * network layer needs from it. parse_options stores proxy addresses in the one form normal_address
 * writes, and client_address compares peers and X-Forwarded-For entries with them in that same
 * form, so plain string equality is enough. reachable_addresses builds the links for a listening
 * address. The message allowance is a token bucket whose state the caller keeps: full_allowance
 * starts it and take_message updates it. No function here keeps state or reads a clock; the time
 * comes in as an argument.
 */
#include "server/net/options.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <type_traits>

namespace vaurel::server {

const char* const help_text =
    "Usage : vaurel-serveur --donnees DOSSIER [options]\n"
    "Serveur de parties du vaurel sur plusieurs appareils : sert les pages du jeu et les salles\n"
    "de jeu (WebSocket à l'adresse /jeu).\n"
    "\n"
    "  --donnees DOSSIER        dossier où les salles sont enregistrées (obligatoire sans --postgresql)\n"
    "  --postgresql CONNEXION   enregistre les salles dans une base PostgreSQL que plusieurs instances\n"
    "                           se partagent, derrière un mandataire qui envoie chaque salle à une\n"
    "                           instance (par exemple \"host=base.exemple.fr dbname=vaurel user=vaurel\" ;\n"
    "                           le mot de passe dans ~/.pgpass, jamais sur la ligne de commande)\n"
    "  --site DOSSIER           dossier des pages du jeu à servir (par défaut : aucune page)\n"
    "  --adresse ADRESSE        adresse d'écoute (par défaut 127.0.0.1 ; 0.0.0.0 pour le réseau local)\n"
    "  --port PORT              port d'écoute (par défaut 8080 ; 0 : un port libre)\n"
    "  --origine ORIGINE        autorise aussi les pages de cette origine (par exemple\n"
    "                           https://jeu.exemple.fr), option répétable\n"
    "  --connexions-par-adresse N  connexions simultanées par adresse (par défaut 16)\n"
    "  --salles-par-heure N     salles créées par adresse et par heure (par défaut 20)\n"
    "  --messages-par-seconde N messages par seconde et par connexion (par défaut 10)\n"
    "  --delai-inactivite S     secondes sans réponse aux pings avant de fermer (par défaut 60)\n"
    "  --mandataire ADRESSE     adresse d'un mandataire (proxy) de confiance : pour ses connexions,\n"
    "                           les limites par adresse comptent l'adresse du client donnée par\n"
    "                           l'en-tête X-Forwarded-For ; option répétable\n"
    "  --calcul N               fils de calcul des coups de l'ordinateur expert (par défaut :\n"
    "                           le nombre de cœurs moins un, au moins 1)\n"
    "  --attente-calcul S       au-delà de cette attente estimée des calculs de l'expert, en\n"
    "                           secondes, une salle où il joue est refusée (par défaut 10)\n"
    "  --help                   affiche cette aide\n";

namespace {

// The address in its one written form (an IPv4 address mapped into IPv6 written as IPv4), or nothing.
std::optional<std::string> normal_address(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // With an error code passed in, a malformed address is reported through ec instead of thrown,
  // which matters because the text may come from a request header.
  boost::system::error_code ec;
  const boost::asio::ip::address a = boost::asio::ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  // A socket that accepts both families can show an IPv4 peer in its mapped IPv6 form; without
  // this step it would match neither the proxy list nor its own IPv4 form.
  if (a.is_v6() && a.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a.to_v6()).to_string();
  }
  return a.to_string();
}

// Compares text only, so both sides must already have been through normal_address.
bool trusted(const std::string& address, const std::vector<std::string>& proxies) {
  for (const std::string& p : proxies) {
    if (p == address) return true;
  }
  return false;
}

// The whole text must be a decimal number: "80x" stops at the x and is refused. errno is cleared
// first because strtol sets it on overflow but never resets it. value may be overwritten even when
// the result is false.
bool read_int(const char* text, long low, long high, long& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && *end == '\0' && value >= low && value <= high;
}

}  // namespace

// Options apply in order: a repeated one replaces the earlier value, except origins and proxies,
// which add up. On an error, the options already read stay in o.
std::optional<std::string> parse_options(int argc, char** argv, ServerOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Null for the last argument: text options then fall through to the final error, and numeric
    // ones are refused by read_int.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long n = 0;
    // Steps over the value only once it is accepted. The cast checks nothing, so the bounds given
    // must fit the field's type, as 65535 does for the 16-bit port.
    auto number = [&](long low, long high, auto& field) {
      if (!read_int(value, low, high, n)) return false;
      field = static_cast<std::remove_reference_t<decltype(field)>>(n);
      ++i;
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--donnees" && value) {
      o.data_folder = value;
      ++i;
    } else if (arg == "--postgresql" && value) {
      o.postgresql = value;
      ++i;
    } else if (arg == "--site" && value) {
      o.site_folder = value;
      ++i;
    } else if (arg == "--adresse" && value) {
      o.address = value;
      ++i;
    } else if (arg == "--origine" && value) {
      o.origins.emplace_back(value);
      ++i;
    } else if (arg == "--mandataire" && value) {
      const std::optional<std::string> proxy = normal_address(value);
      if (!proxy) return "adresse de mandataire invalide : " + std::string(value);
      o.proxies.push_back(*proxy);
      ++i;
    } else if (arg == "--port") {
      if (!number(0, 65535, o.port)) return "port invalide";
    } else if (arg == "--connexions-par-adresse") {
      if (!number(1, 1000000, o.connections_per_address)) return "nombre de connexions invalide";
    } else if (arg == "--salles-par-heure") {
      if (!number(1, 1000000, o.rooms_per_hour)) return "nombre de salles invalide";
    } else if (arg == "--messages-par-seconde") {
      if (!number(1, 100000, o.messages_per_second)) return "nombre de messages invalide";
    } else if (arg == "--delai-inactivite") {
      if (!number(2, 3600, o.idle_seconds)) return "délai invalide";
    } else if (arg == "--calcul") {
      // Zero is refused here, so the automatic count is had only by leaving the option out.
      if (!number(1, 1024, o.thinkers)) return "nombre de fils de calcul invalide";
    } else if (arg == "--attente-calcul") {
      if (!number(1, 86400, o.thinking_limit_seconds)) return "attente de calcul invalide";
    } else {
      return "option inconnue ou incomplète : " + std::string(arg);
    }
  }
  // Checked after the loop so that the order of options doesn't matter; a request for help needs
  // no store.
  if (!o.help && o.data_folder.empty() && o.postgresql.empty()) return "indiquez le dossier des données avec --donnees";
  return std::nullopt;
}

std::vector<std::string> reachable_addresses(std::string_view listening, std::uint16_t port,
                                             const std::vector<std::string>& interfaces) {
  boost::system::error_code ec;
  const boost::asio::ip::address listened = boost::asio::ip::make_address(std::string(listening), ec);
  if (ec || listened.is_loopback()) return {};
  const auto url = [port](const boost::asio::ip::address& a) {
    // An IPv6 address is full of colons, so a URL needs brackets to tell it from the port.
    const std::string host = a.is_v6() ? "[" + a.to_string() + "]" : a.to_string();
    return "http://" + host + ":" + std::to_string(port) + "/";
  };
  if (!listened.is_unspecified()) return {url(listened)};
  std::vector<std::string> out;
  for (const std::string& text : interfaces) {
    const boost::asio::ip::address a = boost::asio::ip::make_address(text, ec);
    if (ec || a.is_loopback() || a.is_unspecified()) continue;
    if (a.is_v4() && (a.to_v4().to_uint() >> 16U) == 0xA9FEU) continue;  // 169.254.0.0/16
    // A link-local IPv6 address has meaning only on its own link and needs a zone to be used, so
    // it makes no usable link.
    if (a.is_v6() && a.to_v6().is_link_local()) continue;
    out.push_back(url(a));
  }
  return out;
}

// Walks the header from right to left, since each proxy appends the peer it saw. With P and Q
// trusted, peer P and header "A, B, Q": Q is trusted, B is not, so B is returned and A, which the
// client could have written itself, is never read.
std::string client_address(std::string_view peer, std::string_view forwarded_for,
                           const std::vector<std::string>& proxies) {
  // A peer that doesn't parse is kept as given, so it is still counted under something.
  std::string client = normal_address(peer).value_or(std::string(peer));
  while (trusted(client, proxies) && !forwarded_for.empty()) {
    const std::size_t comma = forwarded_for.rfind(',');
    const std::string_view entry =
        comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1);
    // Each round shortens the header, so the loop ends; if every entry is a trusted proxy, the
    // left-most one is returned.
    forwarded_for = comma == std::string_view::npos ? std::string_view() : forwarded_for.substr(0, comma);
    const std::optional<std::string> address = normal_address(entry);
    if (!address) break;
    client = *address;
  }
  return client;
}

MessageAllowance full_allowance(int rate, double now) { return MessageAllowance{2.0 * rate, now}; }

// At rate 8, an empty allowance holds 0.5 after 0.0625 s and refuses; after another 0.0625 s it
// holds 1.0 and accepts.
bool take_message(MessageAllowance& allowance, int rate, double now) {
  allowance.tokens = std::min(2.0 * rate, allowance.tokens + rate * (now - allowance.at));
  // Moved forward on a refusal too, since the elapsed time has just been credited; otherwise the
  // next call would count it again.
  allowance.at = now;
  if (allowance.tokens < 1.0) return false;
  allowance.tokens -= 1.0;
  return true;
}

}  // namespace vaurel::server
