// Boost.JSON's compiled part, built once into the plugin (which uses the
// library header-only and links no Boost library). The plugin is a library
// of its own, so it does not share the copy the programs beside it build;
// like all its code, this copy is hidden from the host.
#include <boost/json/src.hpp>
