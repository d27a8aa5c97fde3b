# What the live feed (feed/) builds with: Boost's Asio, Beast and JSON,
# headers only, from the system's packages. bwk_feed_libraries carries them
# to the targets that compile feed code. The Windows build reaches the same
# headers through a folder that holds only them, so that no other header of
# the build machine is found there.
find_package(Threads REQUIRED)
set(bwk_feed_header_hints /usr/include /usr/local/include)
find_path(BWK_BOOST_INCLUDE boost/beast.hpp HINTS ${bwk_feed_header_hints}
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(STRINGS ${BWK_BOOST_INCLUDE}/boost/version.hpp boost_version
  REGEX "^#define BOOST_VERSION [0-9]+")
string(REGEX REPLACE "^#define BOOST_VERSION " "" boost_version "${boost_version}")
if(boost_version LESS 108100)
  message(FATAL_ERROR "the live feed needs Boost 1.81 or later; found ${boost_version} "
    "(scripts/setup.sh installs it)")
endif()

# Boost's headers alone, for code that needs nothing else of the feed's
# libraries (the Stats API's reading in host/stats_api).
add_library(bwk_boost_headers INTERFACE)
add_library(bwk_feed_libraries INTERFACE)
target_link_libraries(bwk_feed_libraries INTERFACE bwk_boost_headers Threads::Threads)
target_compile_definitions(bwk_feed_libraries INTERFACE BOOST_ASIO_NO_DEPRECATED)
if(WIN32)
  set(boost_include ${CMAKE_BINARY_DIR}/boost-include)
  file(MAKE_DIRECTORY ${boost_include})
  file(CREATE_LINK ${BWK_BOOST_INCLUDE}/boost ${boost_include}/boost SYMBOLIC)
  target_include_directories(bwk_boost_headers SYSTEM INTERFACE ${boost_include})
  # Windows 10's socket interface; Asio's sockets live in ws2_32 and mswsock.
  target_compile_definitions(bwk_feed_libraries INTERFACE _WIN32_WINNT=0x0A00)
  target_link_libraries(bwk_feed_libraries INTERFACE ws2_32 mswsock)
else()
  target_include_directories(bwk_boost_headers SYSTEM INTERFACE ${BWK_BOOST_INCLUDE})
endif()

# bwk_embed_text(<file> <output .cpp> <function>): a source that defines
# std::string_view <function>() in brawlkeeper::feed returning the file's
# bytes, made again when the file changes.
function(bwk_embed_text input output function)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "(('[^']+',){16})" "\\1\n" bytes "${bytes}")
  file(CONFIGURE OUTPUT ${output} CONTENT "// Made by the build from ${function}'s file; edit that file instead.
#include <string_view>

namespace brawlkeeper::feed {
namespace {
const char kBytes[] = {
@bytes@
};
}  // namespace

std::string_view ${function}() {
    return {kBytes, @size@};
}

}  // namespace brawlkeeper::feed
" @ONLY)
endfunction()
