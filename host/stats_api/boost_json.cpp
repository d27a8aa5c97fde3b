// Boost.JSON's compiled part, built here once for the programs and tests
// beside the plugin (the library is used header-only: no Boost library is
// linked).
#include <boost/json/src.hpp>
