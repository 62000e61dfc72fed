# The plug-in modules and their bundle folders: the mono module and, beside
# it, the stereo one, each its own bundle.
#
#   Linux:   <build>/<name>.vst3/Contents/<arch>-linux/<name>.so
#   Windows: <build>/<name>.vst3/Contents/x86_64-win/<name>.vst3
#   macOS:   <build>/<name>.vst3/Contents/MacOS/<name> (every slice in one file)
#
# <name> is sweepcomb or sweepcomb-stereo; <arch> is the target's `uname -m`
# (x86_64, aarch64), which is the folder a Linux host looks in; one bundle
# may hold several such folders side by side.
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

# sweepcomb_bundle(TARGET NAME CORE IDENTIFIER): the module TARGET, built from
# plugin/exports.cpp and the whole of the library CORE (with what it takes
# of sweepcomb_vst3 and sweepcomb_dsp), as the bundle <build>/NAME.vst3;
# sets <TARGET>_BUNDLE to its folder.
function(sweepcomb_bundle target name core identifier)
  set(bundle ${CMAKE_BINARY_DIR}/${name}.vst3)
  add_library(${target} MODULE ${PROJECT_SOURCE_DIR}/plugin/exports.cpp)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${core}>")
  sweepcomb_module_flags(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name})

  if(WIN32)
    # The DLL carries the bundle's name; its .def file names the export
    # directory <name>.vst3 and exports GetPluginFactory only (DllMain is
    # the image's entry, not an export). The GCC, C++ and thread runtimes are
    # linked in, so it imports from KERNEL32 and the C runtime only.
    set(binary_dir ${bundle}/Contents/${SWEEPCOMB_ARCH_FOLDER})
    set_target_properties(${target} PROPERTIES SUFFIX ".vst3")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/${name}.def)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  elseif(APPLE)
    # A Mach-O bundle (MODULE) under the name that CFBundleExecutable in
    # Info.plist gives: hosts load the folder as a bundle and find the binary
    # through the plist. Only the symbols in sweepcomb.exp are exported
    # (GetPluginFactory, bundleEntry, bundleExit, TCharToD).
    set(binary_dir ${bundle}/Contents/MacOS)
    set_target_properties(${target} PROPERTIES SUFFIX "")
    target_link_options(${target} PRIVATE
      -Wl,-exported_symbols_list,${PROJECT_SOURCE_DIR}/cmake/sweepcomb.exp)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/sweepcomb.exp)
    set(SWEEPCOMB_BUNDLE_EXECUTABLE ${name})
    set(SWEEPCOMB_BUNDLE_IDENTIFIER ${identifier})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/Info.plist.in ${bundle}/Contents/Info.plist @ONLY)
    # Package type and signature, 8 bytes, no newline.
    file(WRITE ${bundle}/Contents/PkgInfo "BNDL????")
  else()
    set(binary_dir ${bundle}/Contents/${SWEEPCOMB_ARCH_FOLDER})
    set_target_properties(${target} PROPERTIES SUFFIX ".so")
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/sweepcomb.map
      -Wl,-z,defs -Wl,--as-needed)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/sweepcomb.map)
  endif()

  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${binary_dir}
    RUNTIME_OUTPUT_DIRECTORY ${binary_dir})
  file(MAKE_DIRECTORY ${bundle}/Contents/Resources)
  set(${target}_BUNDLE ${bundle} PARENT_SCOPE)
endfunction()

sweepcomb_bundle(sweepcomb sweepcomb sweepcomb_core com.vormaxel.sweepcomb)
set(SWEEPCOMB_BUNDLE ${sweepcomb_BUNDLE})

# The stereo module's exports.cpp hands out its own factory.
sweepcomb_bundle(sweepcomb_stereo sweepcomb-stereo sweepcomb_stereo_core com.vormaxel.sweepcomb-stereo)
target_compile_definitions(sweepcomb_stereo PRIVATE SWEEPCOMB_STEREO_MODULE)
set(SWEEPCOMB_STEREO_BUNDLE ${sweepcomb_stereo_BUNDLE})
