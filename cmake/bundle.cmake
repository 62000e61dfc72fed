# The plug-in module and its bundle folder.
#
#   Linux:   <build>/sweepcomb.vst3/Contents/x86_64-linux/sweepcomb.so
#   Windows: <build>/sweepcomb.vst3/Contents/x86_64-win/sweepcomb.vst3
#   macOS:   <build>/sweepcomb.vst3/Contents/MacOS/sweepcomb
set(SWEEPCOMB_BUNDLE ${CMAKE_BINARY_DIR}/sweepcomb.vst3)

add_library(sweepcomb MODULE plugin/exports.cpp)
target_link_libraries(sweepcomb PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,sweepcomb_core>")
sweepcomb_module_flags(sweepcomb)
set_target_properties(sweepcomb PROPERTIES PREFIX "" OUTPUT_NAME sweepcomb)

if(WIN32)
  # The DLL carries the bundle's name; sweepcomb.def names the export
  # directory sweepcomb.vst3 and exports GetPluginFactory only (DllMain is
  # the image's entry, not an export). The GCC, C++ and thread runtimes are
  # linked in, so it imports from KERNEL32 and the C runtime only.
  set(SWEEPCOMB_BINARY_DIR ${SWEEPCOMB_BUNDLE}/Contents/x86_64-win)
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
  set(SWEEPCOMB_BINARY_DIR ${SWEEPCOMB_BUNDLE}/Contents/x86_64-linux)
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
