# The document opener and the native-extension layer it calls, added to skarnel_core.
#
# SKARNEL_FILE_LOADER chooses the variant that skarnel_core (and so the app) contains. The other
# variant is built as well, as the library skarnel_fileloader_<variant> (its one source over
# skarnel_core), and linked only into the unit and hostile-server tests whose name has
# "_<variant>" in it (tst_fileloader_android*, tst_hostile_documents_android, ...), so that one ordinary build compiles and tests both variants.
# Each variant source includes its own moc output, which keeps FileLoaderController's meta-object
# out of skarnel_core's moc compilation unit, and the test's own library comes before skarnel_core
# on its link line, so that test binary holds that variant and only it.

set(_skarnel_ext ${CMAKE_CURRENT_LIST_DIR})
set(_skarnel_loader_variants default android)
if(NOT SKARNEL_FILE_LOADER IN_LIST _skarnel_loader_variants)
  message(FATAL_ERROR "SKARNEL_FILE_LOADER must be one of: ${_skarnel_loader_variants}")
endif()

# FileLoaderController.h is found by AUTOMOC through the variant's include of its moc file; listed
# as a source as well, it would be expected in the moc compilation unit too, whose description of
# the types (qt_extract_metatypes) then misses a file.
target_sources(skarnel_core PRIVATE
  ${_skarnel_ext}/${SKARNEL_FILE_LOADER}/FileLoaderController.cpp
  ${_skarnel_ext}/NativeExtension.h ${_skarnel_ext}/NativeExtension.cpp
  ${_skarnel_ext}/NativeExtensionContext.h ${_skarnel_ext}/NativeExtensionContext.cpp
  ${_skarnel_ext}/DesktopFileViewerExtension.h ${_skarnel_ext}/DesktopFileViewerExtension.cpp
  ${_skarnel_ext}/DesktopShareExtension.h ${_skarnel_ext}/DesktopShareExtension.cpp
  ${_skarnel_ext}/PageLinkSharer.h ${_skarnel_ext}/PageLinkSharer.cpp)
if(ANDROID)
  # The JNI half of "dk.skarnel.fileloader"; its Java class lives in android/src.
  target_sources(skarnel_core PRIVATE ${_skarnel_ext}/android/NativeExtensionJni.cpp)
endif()

# The executable and the unit tests exist only once src/ and tests/ have been read: finish at the
# end of the top directory.
function(_skarnel_finish_file_loader other)
  if(ANDROID)
    if(TARGET skarnel)
      set_property(TARGET skarnel PROPERTY QT_ANDROID_PACKAGE_SOURCE_DIR ${PROJECT_SOURCE_DIR}/android)
    endif()
    return()
  endif()
  if(NOT other)
    return()
  endif()
  foreach(_dir unit hostile)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/tests/${_dir}/CMakeLists.txt)
      continue()
    endif()
    get_property(_tests DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_name IN LISTS _tests)
      if(_name MATCHES "^tst_.*_${other}(_|$)")
        target_link_libraries(${_name} PRIVATE skarnel_fileloader_${other})
      endif()
    endforeach()
  endforeach()
endfunction()

set(_skarnel_other_loader "")
if(NOT ANDROID)
  foreach(_variant IN LISTS _skarnel_loader_variants)
    if(NOT _variant STREQUAL SKARNEL_FILE_LOADER)
      add_library(skarnel_fileloader_${_variant} STATIC
        ${_skarnel_ext}/FileLoaderController.h ${_skarnel_ext}/${_variant}/FileLoaderController.cpp)
      target_link_libraries(skarnel_fileloader_${_variant} PUBLIC skarnel_core)
      set(_skarnel_other_loader ${_variant})
    endif()
  endforeach()
endif()
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _skarnel_finish_file_loader [[${_skarnel_other_loader}]])")
