# Every library the engine links, found through Debian's packages
# (scripts/install-deps.sh installs them).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(nlohmann_json REQUIRED)
# The widget kit's video player decodes through GStreamer; without it the
# player builds as one that plays nothing (and says so).
pkg_check_modules(GSTREAMER gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
# Only the game calls Box2D.
find_package(box2d REQUIRED)

# recastnavigation ships no pkg-config file on Debian.
find_path(RECAST_INCLUDE_DIR DetourNavMesh.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
find_library(DETOUR_TILECACHE_LIBRARY DetourTileCache REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
# The navigation mesh's debug drawing (same Debian package).
find_library(RECAST_DEBUGUTILS_LIBRARY DebugUtils REQUIRED)
add_library(recast INTERFACE)
target_include_directories(recast INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recast INTERFACE ${RECAST_DEBUGUTILS_LIBRARY} ${DETOUR_CROWD_LIBRARY}
                      ${DETOUR_TILECACHE_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})

set(TERN_DEPENDENCIES
  PkgConfig::ZLIB PkgConfig::MINIZIP PkgConfig::PLIST PkgConfig::XXHASH
  PkgConfig::SDL2 PkgConfig::EGL PkgConfig::GLES2
  PkgConfig::PNG PkgConfig::JPEG PkgConfig::TIFF PkgConfig::WEBP
  PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::OPENAL PkgConfig::MPG123 PkgConfig::CURL
  nlohmann_json::nlohmann_json
  recast)
# The web view shows pages through WebKitGTK; without it the web view builds
# as one that shows nothing.
pkg_check_modules(WEBKIT webkit2gtk-4.0)
# Only the player's and the web view's own files see GStreamer's headers (the rest of the engine
# keeps its compile flags); the libraries are linked by path.
if(GSTREAMER_FOUND)
  list(APPEND TERN_DEPENDENCIES ${GSTREAMER_LINK_LIBRARIES})
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tern/ui/VideoPlayerLinux.cpp PROPERTIES
    COMPILE_DEFINITIONS TERN_HAVE_GSTREAMER=1
    INCLUDE_DIRECTORIES "${GSTREAMER_INCLUDE_DIRS}")
endif()
if(WEBKIT_FOUND)
  list(APPEND TERN_DEPENDENCIES ${WEBKIT_LINK_LIBRARIES})
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tern/ui/WebViewLinux.cpp PROPERTIES
    COMPILE_DEFINITIONS TERN_HAVE_WEBKIT=1
    INCLUDE_DIRECTORIES "${WEBKIT_INCLUDE_DIRS}")
endif()
