# The plug-in module and its bundle folder.
#
#   Linux:   <build>/sweepcomb.vst3/Contents/<arch>-linux/sweepcomb.so
#   Windows: <build>/sweepcomb.vst3/Contents/x86_64-win/sweepcomb.vst3
#   macOS:   <build>/sweepcomb.vst3/Contents/MacOS/sweepcomb (every slice in one file)
#
# <arch> is the target's `uname -m` (x86_64, aarch64), which is the folder a
# Linux host looks in; one bundle may hold several such folders side by side.
set(SWEEPCOMB_BUNDLE ${CMAKE_BINARY_DIR}/sweepcomb.vst3)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm64|ARM64)$")
  set(sweepcomb_machine aarch64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(AMD64|amd64)$")
  set(sweepcomb_machine x86_64)
else()
  set(sweepcomb_machine ${CMAKE_SYSTEM_PROCESSOR})
endif()
if(WIN32)
  # Windows names its folders by its own architecture names.
  if(sweepcomb_machine STREQUAL "aarch64")
    set(SWEEPCOMB_ARCH_FOLDER arm64-win)
  else()
    set(SWEEPCOMB_ARCH_FOLDER ${sweepcomb_machine}-win)
  endif()
elseif(APPLE)
  set(SWEEPCOMB_ARCH_FOLDER MacOS)
else()
  set(SWEEPCOMB_ARCH_FOLDER ${sweepcomb_machine}-linux)
endif()

add_library(sweepcomb MODULE plugin/exports.cpp)
target_link_libraries(sweepcomb PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,sweepcomb_core>")
sweepcomb_module_flags(sweepcomb)
set_target_properties(sweepcomb PROPERTIES PREFIX "" OUTPUT_NAME sweepcomb)

if(WIN32)
  # The DLL carries the bundle's name; sweepcomb.def names the export
  # directory sweepcomb.vst3 and exports GetPluginFactory only (DllMain is
  # the image's entry, not an export). The GCC, C++ and thread runtimes are
  # linked in, so it imports from KERNEL32 and the C runtime only.
  set(SWEEPCOMB_BINARY_DIR ${SWEEPCOMB_BUNDLE}/Contents/${SWEEPCOMB_ARCH_FOLDER})
  set_target_properties(sweepcomb PROPERTIES SUFFIX ".vst3")
  target_sources(sweepcomb PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sweepcomb.def)
  target_link_options(sweepcomb PRIVATE -static -static-libgcc -static-libstdc++)
elseif(APPLE)
  # A Mach-O bundle (MODULE) under the name that CFBundleExecutable in
  # Info.plist gives: hosts load the folder as a bundle and find the binary
  # through the plist. Only the symbols in sweepcomb.exp are exported
  # (GetPluginFactory, bundleEntry, bundleExit, TCharToD).
  set(SWEEPCOMB_BINARY_DIR ${SWEEPCOMB_BUNDLE}/Contents/MacOS)
  set_target_properties(sweepcomb PROPERTIES SUFFIX "")
  target_link_options(sweepcomb PRIVATE
    -Wl,-exported_symbols_list,${PROJECT_SOURCE_DIR}/cmake/sweepcomb.exp)
  set_property(TARGET sweepcomb APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/sweepcomb.exp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Info.plist.in ${SWEEPCOMB_BUNDLE}/Contents/Info.plist @ONLY)
  # Package type and signature, 8 bytes, no newline.
  file(WRITE ${SWEEPCOMB_BUNDLE}/Contents/PkgInfo "BNDL????")
else()
  set(SWEEPCOMB_BINARY_DIR ${SWEEPCOMB_BUNDLE}/Contents/${SWEEPCOMB_ARCH_FOLDER})
  set_target_properties(sweepcomb PROPERTIES SUFFIX ".so")
  target_link_options(sweepcomb PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/sweepcomb.map
    -Wl,-z,defs -Wl,--as-needed)
  set_property(TARGET sweepcomb APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/sweepcomb.map)
endif()

set_target_properties(sweepcomb PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${SWEEPCOMB_BINARY_DIR}
  RUNTIME_OUTPUT_DIRECTORY ${SWEEPCOMB_BINARY_DIR})
file(MAKE_DIRECTORY ${SWEEPCOMB_BUNDLE}/Contents/Resources)
