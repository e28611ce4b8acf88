#include "kestrel/random.hpp"

#include <random>

namespace kestrel {

namespace {

std::mt19937_64& Source() {
  static std::mt19937_64 source{std::random_device{}()};
  return source;
}

}  // namespace

double RandomNumber(double from, double to) {
  if (!(to > from)) return from;
  const double drawn = std::uniform_real_distribution<double>(from, to)(Source());
  return drawn < to ? drawn : from;  // the distribution may round up to `to` itself
}

}  // namespace kestrel
