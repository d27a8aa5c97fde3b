// Boost.JSON's compiled part, built here once for every user of this library
// (the library is used header-only: no Boost library is linked).
#include <boost/json/src.hpp>
