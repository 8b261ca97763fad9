// Boost.JSON's sources, compiled once here: Debian ships the headers without the compiled library.
#include <boost/json/src.hpp>
