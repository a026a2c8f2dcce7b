# How the sources are compiled: small files in batches (unity build) and the
# heavy library headers precompiled once per kind of target, so that Qt,
# nlohmann-json and the standard library are parsed a few times per build
# instead of once per file.

option(VANTREL_UNITY "Compile the sources of a target in batches" ON)
if(VANTREL_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(VANTREL_UNITY_BATCH 24 CACHE STRING "Source files compiled together in one batch")
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VANTREL_UNITY_BATCH})
endif()
option(VANTREL_PCH "Precompile the Qt, JSON and standard library headers" ON)

# ccache caches a compile that uses a precompiled header only when gcc names
# the header in its preprocessed output, or when clang leaves the build time
# out of the header (the fuzz build).
if(CCACHE_PROGRAM AND VANTREL_PCH)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()

# vantrel_light_checks(<target> [options...]): in the sanitized build <target>
# carries AddressSanitizer only, with the extra compile options given (-O0 for
# code whose speed no test depends on). Call it before vantrel_precompile, so
# the precompiled header is made with the same flags.
function(vantrel_light_checks target)
  if(NOT VANTREL_SANITIZE)
    return()
  endif()
  get_target_property(options ${target} COMPILE_OPTIONS)
  list(REMOVE_ITEM options -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  list(APPEND options -fsanitize=address ${ARGN})
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()

# vantrel_plain_directory(): in the sanitized build, the targets of the
# calling folder are compiled without the sanitizers' instrumentation (they
# are still linked with their run-time, so the product code they drive
# stays checked), unoptimised and without line tables: test and benchmark
# bodies, whose own code finds nothing in the product and whose compile
# time the instrumentation and the optimiser doubled.
macro(vantrel_plain_directory)
  if(VANTREL_SANITIZE)
    get_directory_property(plain_compile_options COMPILE_OPTIONS)
    list(REMOVE_ITEM plain_compile_options -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    list(APPEND plain_compile_options -O0 -g0)
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${plain_compile_options}")
  endif()
endmacro()

set(VANTREL_PCH_CORE
  <QtGlobal> <QObject> <QString> <QStringList> <QList> <QHash> <QSet> <QByteArray>
  <QVariant> <QDateTime> <QUrl> <QDebug> <QPointer> <QTimer> <QFile> <QDir> <QImage>
  <nlohmann/json.hpp>
  <algorithm> <array> <functional> <memory> <optional> <string> <string_view> <utility> <vector>)
set(VANTREL_PCH_WIDGETS
  <QApplication> <QWidget> <QPainter> <QPainterPath> <QColor> <QLabel> <QPushButton>
  <QVBoxLayout> <QHBoxLayout> <QMouseEvent>)
set(VANTREL_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h> <QTest> <QSignalSpy> <QTemporaryDir>)

# vantrel_precompile(<target> <header list>...): gives <target> its own
# precompiled header made of the named lists.
function(vantrel_precompile target)
  if(NOT VANTREL_PCH)
    return()
  endif()
  set(headers)
  foreach(list IN LISTS ARGN)
    list(APPEND headers ${${list}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# vantrel_reuse_precompiled(<target> <owner>): <target> uses the header
# precompiled for <owner>; both must be compiled with the same flags.
function(vantrel_reuse_precompiled target owner)
  if(VANTREL_PCH)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# vantrel_moc_without_includes(): every target below the top folder runs moc
# through cmake/moc_without_includes.sh (see there why). Called once, after
# the last target.
function(vantrel_moc_without_includes)
  if(NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(real Qt6::moc IMPORTED_LOCATION)
  if(NOT real)
    return()
  endif()
  set(VANTREL_REAL_MOC "${real}")
  set(wrapper "${CMAKE_BINARY_DIR}/moc_without_includes.sh")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/moc_without_includes.sh.in" "${wrapper}" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                  WORLD_EXECUTE)
  set(folders "${PROJECT_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
      endif()
    endforeach()
    get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
  endwhile()
endfunction()
